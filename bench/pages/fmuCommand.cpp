/*
 * Talks to the device through the driver's raw byte exchange and pings a network address through
 * the device. Send passes the typed hex text with BinaryConversion set to 1 and shows the text the
 * driver returns. The scan sends every one-byte code except kNeverSent and lists the codes
 * answered with kNotSupported. Ping hands the URL field to the driver and shows its result and
 * time. Each button runs its handler through RunOperation.
 */
#include "fmuCommand.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The short status request with the default operator password.
const QString kExampleCommand = QStringLiteral("20 1E 00 00 00");
// The ExchangeBytes result that the scan treats as "command not supported".
constexpr int kNotSupported = 55;
constexpr int kNeverSent = 0x16;   // resets the device's settings

// The tooltip is only set when one is given, so an empty string leaves the field without a
// tooltip.
QLineEdit *CreateEdit(QWidget *parent, const QString &name, bool readOnly, const QString &tooltip = QString())
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    if (!tooltip.isEmpty())
        edit->setToolTip(tooltip);
    return edit;
}

// Formats at least two lowercase hex digits: 10 gives "0a" and 255 gives "ff". The scan builds
// each one-byte frame with it.
QString Hex2(int value) { return QString::asprintf("%.2x", unsigned(value)); }

} // namespace

TfmCommand::TfmCommand(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmCommand"));
    setWindowTitle(GetRes("Команда"));

    edtTxData = CreateEdit(this, QStringLiteral("edtTxData"), false, QStringLiteral("TransferBytes"));
    edtTxData->setText(kExampleCommand);
    edtRxData = CreateEdit(this, QStringLiteral("edtRxData"), false, QStringLiteral("TransferBytes"));
    btnSend = CreateButton(this, QStringLiteral("btnSend"), GetRes("Передать"), QStringLiteral("TransferBytes"));
    btnUnsupportedCommands = CreateButton(this, QStringLiteral("btnUnsupportedCommands"),
                                          GetRes("Список неподдерживаемых команд"));
    edtURL = CreateEdit(this, QStringLiteral("edtURL"), false, QStringLiteral("URL"));
    edtPingResult = CreateEdit(this, QStringLiteral("edtPingResult"), true, QStringLiteral("PingResult"));
    edtPingTime = CreateEdit(this, QStringLiteral("edtPingTime"), true, QStringLiteral("PingTime"));
    btnPing = CreateButton(this, QStringLiteral("btnPing"), GetRes("Пинг"), QStringLiteral("Ping"));
    memOut = CreateMemo(this, QStringLiteral("memOut"));

    auto *content = new QWidget(this);
    auto *fields = new QFormLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addRow(new QLabel(GetRes("Команда, HEX:"), content), edtTxData);
    fields->addRow(new QLabel(GetRes("Ответ, HEX:"), content), edtRxData);
    fields->addRow(new QLabel(GetRes("URL:"), content), edtURL);
    fields->addRow(new QLabel(GetRes("Результат пинга:"), content), edtPingResult);
    fields->addRow(new QLabel(GetRes("Время пинга, мс:"), content), edtPingTime);
    // The three editable text fields are kept at least forty '0' characters wide.
    for (QLineEdit *edit : {edtTxData, edtRxData, edtURL})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnSend);
    buttons->addWidget(btnUnsupportedCommands);
    buttons->addSpacing(12);
    buttons->addWidget(btnPing);
    buttons->addStretch(1);
    FormWithButtons(this, content, buttons, memOut);

    connect(btnSend, &QPushButton::clicked, this, [this] { RunOperation([this] { btnSendClick(); }); });
    connect(btnUnsupportedCommands, &QPushButton::clicked, this,
            [this] { RunOperation([this] { btnUnsupportedCommandsClick(); }); });
    connect(btnPing, &QPushButton::clicked, this, [this] { RunOperation([this] { btnPingClick(); }); });
}

// The text goes to the driver as typed; the field shows what the driver
// leaves, also after a failure (the main window shows the failure).
void TfmCommand::btnSendClick()
{
    TDriver &d = Driver();
    d.setBinaryConversion(1);
    d.setTransferBytes(edtTxData->text());
    d.ExchangeBytes();
    edtRxData->setText(d.TransferBytes());
}

void TfmCommand::btnUnsupportedCommandsClick()
{
    TDriver &d = Driver();
    memOut->clear();
    memOut->appendPlainText(GetRes("Неподдерживаемые команды"));
    // Covers all 256 one-byte codes except kNeverSent. BinaryConversion is set again before each
    // frame, as Send does.
    for (int code = 0; code <= 0xFF; ++code) {
        if (code == kNeverSent)
            continue;
        d.setBinaryConversion(1);
        d.setTransferBytes(Hex2(code));
        const int result = d.ExchangeBytes();
        // A kNotSupported answer lists the code and the scan goes on. Any negative result prints
        // that result and ends the scan. Every other result, including success, passes silently.
        if (result == kNotSupported)
            memOut->appendPlainText(Hex2(code));
        if (result < 0) {
            memOut->appendPlainText(QStringLiteral("Error: ") + Hex2(result));
            break;
        }
        // Pending events are handled between frames, so the memo shows codes as they are found
        // while the scan runs on the GUI thread.
        QCoreApplication::processEvents();
    }
}

void TfmCommand::btnPingClick()
{
    TDriver &d = Driver();
    d.setURL(edtURL->text());
    Check(d.Ping());
    edtPingResult->setText(QString::number(d.PingResult()));
    // The ping time is shown as an unsigned 32-bit number.
    edtPingTime->setText(QString::number(quint32(d.PingTime())));
}
