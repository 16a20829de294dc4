/*
 * Lets the user type or scan the device's factory serial number and writes it only while the
 * device still reports an all-zero one. On showing, SerialIsSet reads the current number; when one
 * is set, the field is locked and shows it. An Enter press in the field passes through the event
 * filter, which cuts a scanned label down to its number. Next writes the number when none is set,
 * then goes to the X5 parameters page in X5 mode or to client-type selection otherwise.
 */
#include "fmuEnterSerial.h"

#include "Prompter.h"
#include "fmuKKTParamsX5.h"
#include "fmuSelectClientType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Pelvane;

QString ScannerField(const QString &text)
{
    // E.g. "A;B;123;X" splits into four parts and gives "123", while "A;B" has only two parts and
    // is returned whole, separator included.
    const QStringList parts = text.split(QLatin1Char(';'));
    return parts.size() > 2 ? parts.at(2) : text;
}

bool AllZeros(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

TfmEnterSerial::TfmEnterSerial(QWidget *parent) : TParamPage(QStringLiteral("Введите заводской номер"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    edtSerial = new QLineEdit(this);
    edtSerial->setObjectName(QStringLiteral("edtSerial"));
    edtSerial->setMaxLength(20);
    edtSerial->setMinimumWidth(220);
    // Digits, and the separators of a scanned label until Enter picks the number.
    edtSerial->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9;]*")), edtSerial));
    // The page watches the field's key presses itself so that Enter can be handled in eventFilter.
    edtSerial->installEventFilter(this);
    form->addRow(QStringLiteral("Заводской номер:"), edtSerial);
    column->addLayout(form);
    lblSerialEntered = new QLabel(QStringLiteral("Заводской номер уже введен. Нажмите \"Далее\""), this);
    lblSerialEntered->setObjectName(QStringLiteral("lblSerialEntered"));
    lblSerialEntered->hide();
    column->addSpacing(12);
    column->addWidget(lblSerialEntered);
    column->addStretch(1);
}

bool TfmEnterSerial::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSerial && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtSerial->setText(ScannerField(edtSerial->text()));
            edtSerial->setCursorPosition(int(edtSerial->text().size()));
            // Returning true consumes the Enter press, so it goes no further than the field.
            return true;
        }
    }
    // All other events and widgets go to the base filter unchanged.
    return TParamPage::eventFilter(watched, event);
}

bool TfmEnterSerial::SerialIsSet(QString &serial)
{
    // serial is captured by reference so the value read inside the driver call reaches the caller.
    RunAndDisconnect([&serial] {
        DriverCheck(Driver().ReadSerialNumber());
        serial = Driver().SerialNumber();
    });
    // An empty serial counts as not set, since AllZeros is true for it.
    return !AllZeros(serial);
}

void TfmEnterSerial::PageShown()
{
    QString serial;
    const bool set = SerialIsSet(serial);
    lblSerialEntered->setVisible(set);
    // A set number can't be changed here: the field is disabled and drawn with the button
    // background.
    edtSerial->setEnabled(!set);
    edtSerial->setBackgroundRole(set ? QPalette::Button : QPalette::Base);
    edtSerial->setText(set ? serial : QString());
}

void TfmEnterSerial::WriteSerial()
{
    // An empty field writes nothing; Next still moves on to the following page.
    if (edtSerial->text().isEmpty())
        return;
    // The scanner cut is applied again in case Enter was never pressed after a scan.
    const QString serial = ScannerField(edtSerial->text());
    RunAndDisconnect([this, &serial] {
        TZentor &driver = Driver();
        // The number is read again at write time, so a number set since the page was shown is
        // reported rather than overwritten.
        DriverCheck(driver.ReadSerialNumber());
        if (AllZeros(driver.SerialNumber())) {
            driver.setSerialNumber(serial);
            DriverCheck(driver.SetSerialNumber());
            ShowInfo(QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство"), this);
        } else {
            Prompter().Message(this, TPromptKind::Error, QStringLiteral("Внимание"),
                               QStringLiteral("Заводской номер уже введен!\r\n") + driver.SerialNumber());
        }
    });
}

void TfmEnterSerial::Next()
{
    QString serial;
    // WriteSerial runs only when the device has no number; otherwise Next just moves on.
    if (!SerialIsSet(serial))
        WriteSerial();
    Controller().NextPageClass =
        Controller().X5Mode ? PageClass<TfmKKTParamsX5>() : PageClass<TfmSelectClientType>();
}
