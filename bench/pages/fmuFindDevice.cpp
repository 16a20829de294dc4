/*
 * Asks the driver to search for a device and reports the outcome in the memo. The search runs
 * inside RunOperation when the button is clicked. On success it prints the COM number and the baud
 * rate the driver ended up with.
 */
#include "fmuFindDevice.h"

#include "ComPort.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmFindDevice::TfmFindDevice(QWidget *parent) : TPage(parent), Memo(CreateMemo(this, QStringLiteral("Memo")))
{
    setObjectName(QStringLiteral("fmFindDevice"));
    setWindowTitle(GetRes("Поиск устройства"));
    QVBoxLayout *column = MemoWithButtons(this, Memo);
    btnFindDevice = CreateButton(this, QStringLiteral("btnFindDevice"), GetRes("Поиск"), QStringLiteral("FindDevice"));
    column->addWidget(btnFindDevice);
    column->addStretch(1);
    connect(btnFindDevice, &QPushButton::clicked, this, [this] { RunOperation([this] { btnFindDeviceClick(); }); });
}

void TfmFindDevice::btnFindDeviceClick()
{
    TDriver &d = Driver();
    Memo->clear();
    // Any non-zero code from FindDevice counts as not found. ComNumber and BaudRate are read only
    // after a zero result.
    if (d.FindDevice() != 0) {
        Memo->appendPlainText(GetRes("Устройство не найдено."));
        return;
    }
    Memo->appendPlainText(GetRes("Устройство найдено."));
    Memo->appendPlainText(GetRes("Порт: COM%1, Скорость: %2").arg(d.ComNumber()).arg(IntToBaudRate(d.BaudRate())));
}
