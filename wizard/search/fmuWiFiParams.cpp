/*
 * Reads the device's WiFi name and password, its DHCP choice, the static address fields and the
 * port into the edits when the page appears. On Next it writes them back and moves to the ОФД
 * exchange state page. The address and port widgets come from TNetParamsPage. This page adds the
 * SSID and password rows, and unmasks the password while that edit has focus.
 */
#include "fmuWiFiParams.h"

#include "Errors.h"
#include "Prompter.h"
#include "fmuOFDExchangeState.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Pelvane;

TfmWiFiParams::TfmWiFiParams(QWidget *parent)
    : TNetParamsPage(QStringLiteral("Настройки подключения WiFi"), QStringLiteral("Введите настройки сети и нажмите \"Далее\""),
                     true, parent)
{
    edtWiFiSSID = new QLineEdit(this);
    edtWiFiSSID->setObjectName(QStringLiteral("edtWiFiSSID"));
    edtWiFiSSID->setMaxLength(32);
    edtWiFiSSID->setMinimumWidth(220);
    edtWiFiPass = new QLineEdit(this);
    edtWiFiPass->setObjectName(QStringLiteral("edtWiFiPass"));
    edtWiFiPass->setMaxLength(64);
    edtWiFiPass->setMinimumWidth(220);
    // Masked while it is not being edited.
    edtWiFiPass->setEchoMode(QLineEdit::Password);
    edtWiFiPass->installEventFilter(this);
    AddRow(new QLabel(QStringLiteral("Точка доступа WiFI:"), this), edtWiFiSSID);
    AddRow(new QLabel(QStringLiteral("Пароль WiFi:"), this), edtWiFiPass);
    AddRow(nullptr, chkDHCP);
    // A static configuration needs the device's own address: it is shown
    // and asked for like the others.
    AddRow(lblStatic, ipStatic);
    AddRow(lblMask, ipMask);
    AddRow(lblGateway, ipGateway);
    AddRow(lblDNS, ipDNS);
    AddRow(lblTCPPort, edtTCPPort);
}

bool TfmWiFiParams::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtWiFiPass) {
        if (event->type() == QEvent::FocusIn)
            edtWiFiPass->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::FocusOut)
            edtWiFiPass->setEchoMode(QLineEdit::Password);
    }
    // No event is consumed here; the base filter still sees every event, the password's included.
    return TNetParamsPage::eventFilter(watched, event);
}

void TfmWiFiParams::PageShown()
{
    RunAndDisconnect([this] {
        edtWiFiSSID->setText(ReadTableStr(21, 1, 7));
        edtWiFiPass->setText(ReadTableStr(21, 1, 8));
        // A stored 0 checks DHCP. Next writes 0 back for DHCP and 1 for a static setup, to the
        // same cell.
        chkDHCP->setChecked(ReadTableInt(22, 1, 1) == 0);
        UpdateDHCP();
        ipStatic->setText(ReadTableStr(22, 1, 2));
        ipMask->setText(ReadTableStr(22, 1, 3));
        ipGateway->setText(ReadTableStr(22, 1, 4));
        ipDNS->setText(ReadTableStr(22, 1, 5));
        ReadPort();
    });
}

void TfmWiFiParams::Next()
{
    // Nothing is written before the settings are complete.
    if (edtWiFiSSID->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("Введите значение \"Точка доступа WiFI\"!"));
    // The static fields are validated only when DHCP is off. With DHCP they may hold anything.
    if (!chkDHCP->isChecked())
        CheckStaticAddress();
    // Read outside the run, so the lambda gets a plain number rather than the edit.
    const int port = Port();
    RunAndDisconnect([this, port] {
        WriteLinkKind(true);
        WriteTableStr(21, 1, 7, edtWiFiSSID->text());
        WriteTableStr(21, 1, 8, edtWiFiPass->text());
        // With DHCP only the mode cell is written. The static values already stored on the device
        // stay as they were.
        if (chkDHCP->isChecked()) {
            WriteTableInt(22, 1, 1, 0);
        } else {
            WriteTableInt(22, 1, 1, 1);
            WriteTableStr(22, 1, 2, ipStatic->text().trimmed());
            WriteTableStr(22, 1, 3, ipMask->text().trimmed());
            WriteTableStr(22, 1, 4, ipGateway->text().trimmed());
            WriteTableStr(22, 1, 5, ipDNS->text().trimmed());
        }
        // Written in every case, after the address settings, together with the port read before
        // the run.
        WriteTableInt(21, 1, 9, 0);
        WriteTableInt(21, 1, 4, port);
        // The device checks its link itself; the exchange state tells.
        Controller().NextPageClass = PageClass<TfmOFDExchangeState>();
    });
    // Shown after RunAndDisconnect returns, with the driver's connection already closed.
    ShowInfo(QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""), this);
}
