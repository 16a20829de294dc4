/*
 * A page that opens a TCP or UDP listener on a chosen port and shows what arrives. Both servers
 * are made with the page; each OnData signal reads the socket and passes the text to ServerData,
 * which decodes it from CP866 or CP1251, appends it to the memo when shown and adds its line count
 * to FLineCount. Opening resets the count and restarts the chosen server; closing stops both.
 * Saving writes the memo in CP1251 with CR LF line ends.
 */
#include "fmuCashControl.h"

#include "CodePages.h"
#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "WSockets.h"
#include "untPageLayout.h"
#include "untTextPrint.h"
#include "untUtil.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTextCursor>
#include <QUdpSocket>
#include <QVBoxLayout>

TfmCashControl::TfmCashControl(QWidget *parent)
    : TPage(parent), FTCPServer(new TTCPServer(this)), FUDPServer(new TUDPServer(this))
{
    setObjectName(QStringLiteral("fmCashControl"));
    setWindowTitle(GetRes("CashControl"));
    TTextForm form(this);
    QWidget *c = form.Content();
    auto *protocol = new QWidget(c);
    protocol->setProperty("layoutOnly", true);
    auto *protocolLayout = new QHBoxLayout(protocol);
    protocolLayout->setContentsMargins(0, 0, 0, 0);
    rbTCP = new QRadioButton(GetRes("TCP"), protocol);
    rbTCP->setObjectName(QStringLiteral("rbTCP"));
    rbTCP->setChecked(true);
    rbUDP = new QRadioButton(GetRes("UDP"), protocol);
    rbUDP->setObjectName(QStringLiteral("rbUDP"));
    protocolLayout->addWidget(rbTCP);
    protocolLayout->addWidget(rbUDP);
    protocolLayout->addStretch(1);
    form.Row(GetRes("Протокол:"), protocol);
    // The port text is checked as a number only when the port is opened.
    edtPort = CreateLineEdit(c, "edtPort", QStringLiteral("4000"), nullptr, 100);
    form.Row(GetRes("Порт:"), edtPort);
    chbShowData = CreateCheckBox(c, "chbShowData", "Отображать данные", true);
    form.Wide(chbShowData);
    chbCP866 = CreateCheckBox(c, "chbCP866", "Кодировка CP866", true);
    form.Wide(chbCP866);
    lblLineCount = new QLabel(QStringLiteral("0"), c);
    lblLineCount->setObjectName(QStringLiteral("lblLineCount"));
    form.Row(GetRes("Количество пакетов: "), lblLineCount);
    Memo = CreateMemo(this, QStringLiteral("Memo"));

    auto *buttons = new QVBoxLayout;
    btnOpenPort = CreateButton(this, QStringLiteral("btnOpenPort"), GetRes("Открыть порт"));
    btnClosePort = CreateButton(this, QStringLiteral("btnClosePort"), GetRes("Закрыть порт"));
    // Only one of open and close is enabled at a time, starting with open.
    btnClosePort->setEnabled(false);
    btnClear = CreateButton(this, QStringLiteral("btnClear"), GetRes("Очистить"));
    btnSaveData = CreateButton(this, QStringLiteral("btnSaveData"), GetRes("Сохранить"));
    for (QPushButton *b : {btnOpenPort, btnClosePort, btnClear, btnSaveData})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons, Memo);

    // No driver call here: the handlers run guarded, without the operation
    // bracket.
    connect(btnOpenPort, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenPortClick(); }, this); });
    connect(btnClosePort, &QPushButton::clicked, this, [this] { Guarded([this] { btnClosePortClick(); }, this); });
    // Clearing the memo does not reset the packet count.
    connect(btnClear, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);
    connect(btnSaveData, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveDataClick(); }, this); });
    connect(FTCPServer, &TTCPServer::OnData, this,
            [this](TTCPServer *server, QTcpSocket *socket) { ServerData(server->Read(socket)); });
    connect(FUDPServer, &TUDPServer::OnData, this, [this](TUDPServer *server, QUdpSocket *socket) {
        TSockAddrIn sender;
        ServerData(server->Read(socket, sender));
    });
}

int TfmCashControl::LineCount(const QString &text)
{
    int lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\r' && ch != u'\n')
            continue;
        if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        ++lines;
        // start marks where the text after the last break begins.
        start = i + 1;
    }
    // Example: "a\r\nb" gives one break plus the tail "b", so 2; "a\n" gives 1, as nothing follows
    // the break.
    return lines + (start < text.size() ? 1 : 0);
}

QString TfmCashControl::GetLineData(const QByteArray &data) const
{
    // With CP866 on, the bytes are first recoded to CP1251; every result is then decoded as
    // CP1251.
    return Cp1251ToString(chbCP866->isChecked() ? Str866To1251(data) : data);
}

void TfmCashControl::ServerData(const QString &data)
{
    if (data.isEmpty())
        return;
    // toLatin1 turns the one-character-per-byte string back into the raw bytes.
    const QString text = GetLineData(data.toLatin1());
    if (chbShowData->isChecked()) {
        // Appended at the end of the text, without rebuilding it.
        QTextCursor cursor(Memo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    // Lines are counted per packet, so one line split across two packets counts twice.
    FLineCount += LineCount(text);
    lblLineCount->setText(QString::number(FLineCount));
}

void TfmCashControl::btnOpenPortClick()
{
    bool ok = false;
    const int port = edtPort->text().trimmed().toInt(&ok);
    // Rejects text that is not a whole number and numbers outside 1 to 65535; the message quotes
    // the text as typed.
    if (!ok || port < 1 || port > 65535)
        throw Exception(GetRes("Неверный номер порта: \"%1\". Допустимы числа от 1 до 65535").arg(edtPort->text()));
    FLineCount = 0;
    // Both servers share TCustomWSocket, so one path opens either.
    TCustomWSocket *server = rbTCP->isChecked() ? static_cast<TCustomWSocket *>(FTCPServer) : FUDPServer;
    // Closed before the port is changed, then opened on the new one.
    server->Close();
    server->SetPort(QString::number(port));
    server->Open();
    btnOpenPort->setEnabled(false);
    btnClosePort->setEnabled(true);
    btnClosePort->setFocus();
}

void TfmCashControl::btnClosePortClick()
{
    FTCPServer->Close();
    // Both are closed, whichever one was opened.
    FUDPServer->Close();
    btnClosePort->setEnabled(false);
    btnOpenPort->setEnabled(true);
    btnOpenPort->setFocus();
}

void TfmCashControl::btnSaveDataClick()
{
    QString fileName = Prompter().SaveFileName(this, GetRes("Сохранить"), QStringLiteral("CashControl.txt"),
                                               GetRes("Текстовый файл (*.txt)"));
    // An empty name saves nothing.
    if (fileName.isEmpty())
        return;
    fileName = WithDefaultExtension(fileName, QStringLiteral(".txt"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(GetRes("Не удалось открыть файл \"%1\"").arg(fileName));
    QByteArray data;
    const QString text = Memo->toPlainText();
    // An empty memo writes an empty file; otherwise each line, the last included, ends with CR LF,
    // so "a\nb" becomes "a\r\nb\r\n".
    if (!text.isEmpty())
        for (const QString &line : text.split(QLatin1Char('\n')))
            data += StringToCp1251(line) + "\r\n";
    // A short write is treated as a failure.
    if (file.write(data) != data.size())
        throw EFileError(GetRes("Не удалось записать файл \"%1\"").arg(fileName));
}
