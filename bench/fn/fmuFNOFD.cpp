/*
 * Builds the "ОФД" page. Each button runs a driver request inside RunOperation and writes the
 * result through FLines into the memo. A driver call that fills its properties must come before
 * the code that reads them: the exchange-status lines, for example, need FNGetInfoExchangeStatus
 * to have run first. The extended report adds the device's exchange log and network settings, read
 * from device tables, and the state of one system service. A replaceable query function gives that
 * service state, so tests can substitute it.
 */
#include "fmuFNOFD.h"

#include "BinUtils.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "ServiceManager.h"
#include "SysUtils.h"
#include "fmuFN.h"
#include "fmuFNData.h"
#include "untDriver.h"
#include "untKTNCodes.h"
#include "untPageLayout.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The default service-state source, used whenever no query function has been set.
TServiceState SystemServiceState(const QString &name)
{
    return {ServiceInstalled(name), ServiceRunning(name)};
}

// The query lives in a function-local static, built on first use. SetServiceStateQuery and
// AddExtendedReport share this one instance.
TServiceStateQuery &ServiceQuery()
{
    static TServiceStateQuery query;
    return query;
}

// The service whose state the extended report shows.
const QString kServiceName = QStringLiteral("Pelvane");

} // namespace

// With a zero flag the code is ignored and the result is "0, Нет ошибок". Otherwise the number is
// prefixed to the translated text. For example, flag 1 with code 5 gives "5, " plus the CRC text,
// and flag 1 with code 9 falls to the unknown-code text.
QString OFDErrorToStr(int flag, int code)
{
    if (flag == 0)
        return GetRes("0, Нет ошибок");
    const char *text = nullptr;
    switch (code) {
    case 1: text = "Неверный фискальный признак"; break;
    case 2: text = "Неверный формат квитанции"; break;
    case 3: text = "Неверный номер ФД"; break;
    case 4: text = "Неверный номер ФН"; break;
    case 5: text = "Неверный CRC"; break;
    case 6: text = "Неверный ИНН ОФД"; break;
    default: text = "Неизвестный код ошибки"; break;
    }
    return QString::number(code) + QStringLiteral(", ") + GetRes(text);
}

// std::exchange stores the new query and hands back the old one, so a caller can put it back
// later. Storing an empty function makes the emptiness test in AddExtendedReport fall back to
// SystemServiceState.
TServiceStateQuery SetServiceStateQuery(TServiceStateQuery query)
{
    return std::exchange(ServiceQuery(), std::move(query));
}

// FLines starts without a memo because Memo is created only later in the body. It is reassigned
// once the widget exists.
TfmFNOFD::TfmFNOFD(QWidget *parent) : TPage(parent), FLines(nullptr, FNMemoWidths)
{
    setObjectName(QStringLiteral("fmFNOFD"));
    setWindowTitle(GetRes("ОФД"));

    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setToolTip(QStringLiteral("DocumentNumber"));
    InstallNumberKeyFilter(edtDocumentNumber);
    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(GetRes("№ФД:"), this));
    fields->addWidget(edtDocumentNumber);
    fields->addStretch(1);

    Memo = CreateMemo(this, QStringLiteral("Memo"));
    FLines = TMemoLines(Memo, FNMemoWidths);
    auto *buttons = new QVBoxLayout;
    // One table row per button gives its object name, caption (translated by AddButton), hint text
    // and handler. The buttons appear in table order.
    const struct {
        const char *name, *caption, *hint;
        void (TfmFNOFD::*handler)();
    } defs[] = {
        {"btnGetInfoExchangeStatus", "Получить статус инф. обмена", "FNGetInfoExchangeStatus",
         &TfmFNOFD::btnGetInfoExchangeStatusClick},
        {"btnGetUnconfirmedDocCount", "Запрос кол-ва неподтвержденных ФД", "FNGetUnconfirmedDocCount",
         &TfmFNOFD::btnGetUnconfirmedDocCountClick},
        {"btnGetOFDTicketByDocNumber", "Получить квитанцию ОФД по номеру ФД", "FNGetOFDTicketByDocNumber",
         &TfmFNOFD::btnGetOFDTicketByDocNumberClick},
        {"btnPrintOperatorConfirm", "Распечатать подтв. оператора по номеру ФД", "FNPrintOperatorConfirm",
         &TfmFNOFD::btnPrintOperatorConfirmClick},
        {"btnGetKMServerExchangeStatus", "Получить сост. передачи уведомлений", "FNGetKMServerExchangeStatus",
         &TfmFNOFD::btnGetKMServerExchangeStatusClick},
        {"btnGetInfoExchangeStatusEx", "Получить статус инф. обмена (расш.)", "FNGetInfoExchangeStatus",
         &TfmFNOFD::btnGetInfoExchangeStatusExClick},
        {"btnPrint", "Печать", "PrintStringWithFont;\nFinishDocument;", &TfmFNOFD::btnPrintClick},
        {"btnSave", "Сохранить...", "", &TfmFNOFD::btnSaveClick},
    };
    // The trailing stretch keeps the buttons packed at the top of their column.
    for (const auto &def : defs)
        buttons->addWidget(AddButton(def.name, def.caption, QString::fromUtf8(def.hint), def.handler));
    buttons->addStretch(1);

    auto *lower = new QHBoxLayout;
    lower->addWidget(Memo, 1);
    lower->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(lower, 1);
}

// The handler is a member-function pointer, connected directly to clicked on this page.
QPushButton *TfmFNOFD::AddButton(const char *name, const char *caption, const QString &hint,
                                 void (TfmFNOFD::*handler)())
{
    QPushButton *button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), hint);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

// Reads only properties the driver already holds. The caller must run and Check
// FNGetInfoExchangeStatus first. The status prints in hex with an "h" suffix, so 5 becomes "5h"
// and bits 0 and 2 show as true.
void TfmFNOFD::AddInfoExchangeStatus()
{
    TDriver &d = Driver();
    const int status = d.InfoExchangeStatus();
    FLines.AddSeparator();
    FLines.AddLine(GetRes("Статус инф. обмена"), QString::number(uint(status), 16) + QLatin1Char('h'));
    FLines.AddSeparator();
    const char *bits[] = {"Транспортное соединение установлено", "Есть сообщение для передачи в ОФД",
                          "Ожидание ответного сообщения от ОФД", "Есть команда от ОФД",
                          "Изменились настройки соединения с ОФД", "Ожидание ответа на команду от ОФД"};
    // Bits 0 to 5 map one-to-one onto the six labels above. Higher bits of the status are not
    // shown.
    for (int bit = 0; bit < 6; ++bit)
        FLines.AddBool(GetRes(bits[bit]), TestBit(status, bit));
    FLines.AddSeparator();
    FLines.AddBool(GetRes("Состояние чтения сообщения"), d.MessageState() == 1);
    FLines.AddLine(GetRes("Количество сообщений для ОФД"), QString::number(d.MessageCount()));
    FLines.AddLine(GetRes("Номер документа для ОФД первого в очереди"), d.DocumentNumber());
    FLines.AddLine(GetRes("Дата и время документа для ОФД первого в очереди"), DateTimeText(d.Date(), d.Time()));
}

void TfmFNOFD::btnGetInfoExchangeStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        Check(Driver().FNGetInfoExchangeStatus());
        AddInfoExchangeStatus();
    });
}

void TfmFNOFD::btnGetUnconfirmedDocCountClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNGetUnconfirmedDocCount());
        FLines.AddLine(GetRes("Кол-во неподтвержденных документов"), d.DocumentCount());
    });
}

void TfmFNOFD::btnGetOFDTicketByDocNumberClick()
{
    RunOperation([this] {
        FLines.Clear();
        // The typed number is stored in the driver's DocumentNumber before the request, so that
        // the request asks for the ticket of that document.
        const int number = StrToInt(edtDocumentNumber->text().trimmed());
        TDriver &d = Driver();
        d.setDocumentNumber(number);
        Check(d.FNGetOFDTicketByDocNumber());
        FLines.AddSeparator();
        FLines.Add(GetRes("Квитанция"));
        FLines.AddSeparator();
        FLines.AddLine(GetRes("Дата и время"), DateTimeText(d.Date(), d.Time()));
        // The operator's fiscal sign is returned as a string. It is turned into bytes and then
        // into hex text for display.
        FLines.AddLine(GetRes("Фискальный признак ОФД"), StrToHex(StringToBytes(d.FiscalSignOFD())));
        // By now DocumentNumber holds the value returned with the ticket, not the one sent.
        FLines.AddLine(GetRes("Номер ФД"), UnsignedText(d.DocumentNumber()));
    });
}

void TfmFNOFD::btnPrintOperatorConfirmClick()
{
    RunOperation([this] {
        const int number = StrToInt(edtDocumentNumber->text().trimmed());
        TDriver &d = Driver();
        d.setDocumentNumber(number);
        d.FNPrintOperatorConfirm();
    });
}

void TfmFNOFD::btnGetKMServerExchangeStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNGetKMServerExchangeStatus());
        AddKMServerExchangeLines(FLines, d);
    });
}

// If CapCashCore is true, the report stops after the exchange status and reads no device tables.
void TfmFNOFD::AddExtendedReport()
{
    TDriver &d = Driver();
    Check(d.FNGetInfoExchangeStatus());
    AddInfoExchangeStatus();
    if (d.CapCashCore())
        return;
    FLines.AddSeparator();
    FLines.Add(GetRes(" Лог обмена с ОФД"));
    FLines.AddSeparator();
    // Row 1 of table 20 supplies the answer flag in field 6 and the code in field 7, which
    // OFDErrorToStr combines.
    FLines.Add(GetRes(" Код ответа ОФД: ") + OFDErrorToStr(d.ReadTableInt(20, 1, 6), d.ReadTableInt(20, 1, 7)));
    // Log fields 8 to 17 are read in order, and empty ones are skipped so that no blank lines
    // appear.
    for (int field = 8; field <= 17; ++field) {
        const QString line = d.ReadTableStr(20, 1, field);
        if (!line.isEmpty())
            FLines.AddMemoLine(line);
    }
    FLines.AddSeparator();
    FLines.Add(GetRes(" Параметры обмена с ОФД"));
    FLines.AddSeparator();
    FLines.Add(GetRes(" ИНН ОФД    : ") + d.ReadTableStr(18, 1, 12));
    FLines.Add(GetRes(" Сервер ОФД : ") + d.ReadTableStr(19, 1, 1));
    FLines.Add(GetRes(" Порт ОФД   : ") + QString::number(d.ReadTableInt(19, 1, 2)));
    FLines.Add(QString());
    const auto address = [&d](int firstField) {
        QStringList octets;
        for (int field = firstField; field < firstField + 4; ++field)
            octets.append(QString::number(d.ReadTableInt(16, 1, field)));
        return octets.join(QLatin1Char('.'));
    };
    // A nonzero field 1 is shown as a static address and zero as dynamic.
    FLines.Add(d.ReadTableInt(16, 1, 1) != 0 ? GetRes(" IP KKT     : Статический") : GetRes(" IP KKT     : Динамический"));
    FLines.Add(GetRes(" IP ККТ     : ") + address(3));
    FLines.Add(QString());
    FLines.Add(d.ReadTableInt(16, 1, 19) != 0 ? GetRes(" Socks5 клиент: Включен") : GetRes(" Socks5 клиент: Выключен"));
    FLines.Add(GetRes(" IP Socks5  : ") + address(20));
    FLines.Add(GetRes(" Порт Socks5: ") + QString::number(d.ReadTableInt(16, 1, 24)));
    FLines.Add(QString());
    // A query set through SetServiceStateQuery takes precedence. When it is empty, the system's
    // own service state is used.
    const TServiceState service = ServiceQuery() ? ServiceQuery()(kServiceName) : SystemServiceState(kServiceName);
    FLines.Add(QStringLiteral(" Pelvane    : ")
               + (!service.installed ? GetRes("Служба не установлена")
                  : service.running  ? GetRes("Служба запущена")
                                     : GetRes("Служба остановлена")));
}

void TfmFNOFD::btnGetInfoExchangeStatusExClick()
{
    RunOperation([this] {
        FLines.Clear();
        // Events are processed here so the cleared memo repaints before painting is suspended for
        // the long series of reads.
        QApplication::processEvents();
        // The memo paints once, at the end, whatever ends the report.
        Memo->setUpdatesEnabled(false);
        // Its destructor runs both on normal return and when Check throws, so painting is always
        // turned back on.
        struct TResume {
            QPlainTextEdit *memo;
            ~TResume() { memo->setUpdatesEnabled(true); }
        } resume{Memo};
        AddExtendedReport();
    });
}

void TfmFNOFD::btnPrintClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        // Prints the memo's current text, so it prints whatever the last report left there.
        d.PrintText(Memo->toPlainText(), 5);
        Check(d.FinishDocument());
    });
}

void TfmFNOFD::btnSaveClick()
{
    // Guarded is given this page. A cancelled dialog returns an empty name, which ends the handler
    // without writing.
    Guarded([this] {
        const QString name = Prompter().SaveFileName(this, GetRes("Сохранить..."), QString(),
                                                     QStringLiteral("*.txt;;*.*"));
        if (name.isEmpty())
            return;
        QString text = Memo->toPlainText();
        // Adds a final newline only when the text is non-empty and lacks one, so an empty memo is
        // saved as an empty file.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        SaveMemoText(WithDefaultExtension(name, QStringLiteral(".txt")), text);
    }, this);
}
