/*
 * Builds the fiscal storage status page: two number edits (request type and document number), a
 * memo, and a two-column grid of buttons. Each button runs one driver request inside RunOperation
 * and writes the answer into the memo through FLines. Most handlers clear FLines, run the request,
 * then add labelled lines from the driver's properties. Some check ResultCode instead of calling
 * Check and add nothing on a non-zero code. The free functions format values for those lines (hex,
 * unsigned, bit lists) and limit number edits to digits and the full stop. OKPKeysAccessBytes
 * supplies the access bytes for the key update commands.
 */
#include "fmuFN.h"

#include "BinUtils.h"
#include "CodePages.h"
#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "PrinterTypes.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "fmuReasonCodes.h"
#include "fmuReports.h"
#include "fmuMain.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegistry.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Discards every typed character but digits, backspace, tab and the full stop.
class TNumberKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Only a printable first character is tested, so keys that give empty or control text, such as
    // backspace and tab, pass on. Returning true swallows the key.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint()) {
                const QChar c = text.at(0);
                if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The limit of a number edit: only the digits and the full stop, and no
// more than Limit characters typed. A longer text that the page put there
// stays, and can be shortened.
class TTypingLimit : public QValidator {
public:
    // FLast follows every change of the text, including those the page makes, so validate can tell
    // an untouched or shortened text from a longer one.
    TTypingLimit(QLineEdit *edit, int limit) : QValidator(edit), FLimit(limit), FLast(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { FLast = text; });
    }

    void SetLimit(int limit) { FLimit = limit; }

    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
                return Invalid;
        // Example with limit 3: typing onto "123" gives "1234", which is over the limit, differs
        // from the last text and is not shorter, so it is refused. If the page had set "12345",
        // deleting down to "1234" is shorter and passes. An empty text is always within the limit.
        if (input.size() <= FLimit || input == FLast || input.size() < FLast.size())
            return Acceptable;
        // Intermediate is never returned; every input is either Acceptable or Invalid.
        return Invalid;
    }

private:
    int FLimit;
    QString FLast;
};

void AddBits(TMemoLines &lines, int value, const QList<QString> &names)
{
    // The name at index i labels bit i. Bits beyond the last name are not shown.
    for (int bit = 0; bit < names.size(); ++bit)
        lines.AddBool(QStringLiteral("  ") + names[bit], TestBit(value, bit));
}

QList<QString> Texts(std::initializer_list<const char *> texts)
{
    QList<QString> list;
    for (const char *text : texts)
        list.append(GetRes(text));
    return list;
}


} // namespace

// The filter is parented to the edit, so it is deleted along with it.
void InstallNumberKeyFilter(QLineEdit *edit)
{
    edit->installEventFilter(new TNumberKeyFilter(edit));
}

void SetNumberTypingLimit(QLineEdit *edit, int limit)
{
    // validator() returns a const pointer, hence the const_cast. An existing TTypingLimit only
    // gets the new limit, so repeated calls do not pile up validators; any other validator is
    // replaced.
    if (auto *validator = dynamic_cast<TTypingLimit *>(const_cast<QValidator *>(edit->validator())))
        validator->SetLimit(limit);
    else
        edit->setValidator(new TTypingLimit(edit, limit));
}

int EditInt(const QLineEdit *edit)
{
    return StrToInt(edit->text());
}

qint64 EditInt64(const QLineEdit *edit)
{
    bool ok = false;
    // Leading and trailing blanks are trimmed before parsing. The error shows the text as typed.
    const qint64 value = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" не является целым числом").arg(edit->text()));
    return value;
}

QString HexForm(int value, const QString &text)
{
    // The cast to uint shows a negative value in two's complement, and the result is padded to at
    // least two digits. Examples: 10 gives "0Ah, " followed by the text; -1 gives "FFFFFFFFh, ".
    return QString::number(uint(value), 16).toUpper().rightJustified(2, QLatin1Char('0')) + QStringLiteral("h, ")
           + text;
}

QString HexForm(int value)
{
    return HexForm(value, QString::number(value));
}

QString DateTimeText(const TDateTime &date, const TDateTime &time)
{
    // Date and time are merged into one TDateTime by adding their day counts, then formatted.
    return MemoValueText(QVariant::fromValue(TDateTime{date.days + time.days}));
}

QString UnsignedText(int value)
{
    // Example: -1 gives 4294967295.
    return QString::number(quint32(value));
}

void AddTaxSystem(TMemoLines &lines, int value)
{
    lines.AddLine(GetRes("Код сист. налогообложения"), value);
    // Each name's index is its bit in Value, starting from bit 0.
    AddBits(lines, value, Texts({"ОСН", "УСН доход", "УСН доход минус расход", "ЕНВД", "ЕСХН", "Патент"}));
}

QList<QString> WorkModeBitNames()
{
    // The order of the names is the bit order used by AddWorkMode.
    return Texts({"Шифрование", "Автономный режим", "Автоматический режим", "Применение в сфере услуг",
                  "Режим БСО", "Применение в Интернет", "ККТ в общественном питании",
                  "Оптовая торговля с организациями и ИП"});
}

QList<QString> WorkModeExBitNames()
{
    return Texts({"Продажа подакцизного товара", "Признак проведения азартных игр", "Признак проведения лотереи",
                  "Признак установки принтера в автомате", "Признак торговли маркиров. товарами (1.2)",
                  "Признак ломбардной деятельности (1.2)", "Признак страховой деятельности (1.2)",
                  "ККТ с торговым автоматом (1.2)"});
}

void AddWorkMode(TMemoLines &lines, int value, int bitCount)
{
    lines.AddLine(GetRes("Режим работы"), value);
    // Only the first BitCount names are used; AddDocumentData passes 6 for the work mode and 4 for
    // the extended flags.
    AddBits(lines, value, WorkModeBitNames().mid(0, bitCount));
}

void AddWorkModeEx(TMemoLines &lines, int value, int bitCount)
{
    lines.AddLine(GetRes("Расширенные признаки работы ККТ"), value);
    AddBits(lines, value, WorkModeExBitNames().mid(0, bitCount));
}

void AddRegistrationReasonCodeEx(TMemoLines &lines, quint32 value)
{
    lines.AddLine(GetRes("Код причины изменения сведений о ККТ"), QString::number(value));
    // Only set bits get a line, each shown as true.
    for (const TReasonCode &reason : ReasonCodes())
        if ((value >> reason.bit) & 1u)
            lines.AddBool(QStringLiteral("  ") + reason.text, true);
}

QByteArray OKPKeysAccessBytes()
{
    static const QByteArray factory = QByteArray::fromHex("5C7E39A6");
    TRegistry reg;
    // The factory bytes are used when the parameter key cannot be opened, when the value is
    // absent, or when it does not decode to exactly 4 bytes.
    if (!reg.OpenKeyReadOnly(TfmMain::ParamKey()) || !reg.ValueExists(QStringLiteral("OKPKeysAccess")))
        return factory;
    const QByteArray bytes = HexToBytes(reg.ReadString(QStringLiteral("OKPKeysAccess")));
    return bytes.size() == 4 ? bytes : factory;
}

TfmFN::TfmFN(QWidget *parent) : TPage(parent), FLines(nullptr, FNMemoWidths)
{
    setObjectName(QStringLiteral("fmFN"));
    setWindowTitle(GetRes("Состояние ФН"));

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QHBoxLayout;
    edtRequestType = new QLineEdit(QStringLiteral("0"), this);
    edtRequestType->setObjectName(QStringLiteral("edtRequestType"));
    edtRequestType->setToolTip(QStringLiteral("RequestType"));
    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setToolTip(QStringLiteral("DocumentNumber"));
    // Typed input in both edits is limited to digits and the full stop.
    for (QLineEdit *edit : {edtRequestType, edtDocumentNumber})
        InstallNumberKeyFilter(edit);
    fields->addWidget(new QLabel(GetRes("Код запроса:"), this));
    fields->addWidget(edtRequestType);
    fields->addWidget(new QLabel(GetRes("№ документа:"), this));
    fields->addWidget(edtDocumentNumber);
    fields->addStretch();
    layout->addLayout(fields);
    // The memo takes the height of the page, the buttons stand beside it.
    auto *lower = new QHBoxLayout;
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    lower->addWidget(Memo, 1);
    auto *buttonColumn = new QVBoxLayout;
    auto *buttons = new QGridLayout;
    buttonColumn->addLayout(buttons);
    buttonColumn->addStretch(1);
    lower->addLayout(buttonColumn);
    layout->addLayout(lower, 1);
    // FLines is bound to the memo only here, once Memo exists. It was built in the initializer
    // list with no memo.
    FLines = TMemoLines(Memo, FNMemoWidths);

    // Each entry gives the button's object name, caption, hint and handler. A null hint shows the
    // firmware requirement text, and an empty one passes an empty hint.
    const struct {
        const char *name, *caption, *hint;
        void (TfmFN::*handler)();
    } defs[] = {
        {"btnGetStatus", "Запрос статуса ФН", "FNGetStatus", &TfmFN::btnGetStatusClick},
        {"btnGetSerial", "Запрос номера ФН", "FNGetSerial", &TfmFN::btnGetSerialClick},
        {"btnGetExpirationTime", "Запрос срока действ. ФН", "FNGetExpirationTime", &TfmFN::btnGetExpirationTimeClick},
        {"btnGetVersion", "Запрос версии ФН", "FNGetVersion", &TfmFN::btnGetVersionClick},
        {"btnGetImplementation", "Запрос исполнения ФН", "FNGetImplementation", &TfmFN::btnGetImplementationClick},
        {"btnGetDocumentSize", "Запрос размера док-та в ФН", "FNGetDocumentSize", &TfmFN::btnGetDocumentSizeClick},
        {"btnGetOSUSupportStatus", "Запрос статуса поддержки ОСУ", "FNGetOSUSupportStatus",
         &TfmFN::btnGetOSUSupportStatusClick},
        {"btnGetFreeMemoryResource", "Запр. ресурса своб. памяти ФН", "FNGetFreeMemoryResource",
         &TfmFN::btnGetFreeMemoryResourceClick},
        {"btnCountersSync", "Синхр регистры со счетч. ФН", "FNCountersSync", &TfmFN::btnCountersSyncClick},
        {"btnOpenSession", "Открыть смену в ФН", "FNOpenSession", &TfmFN::btnOpenSessionClick},
        {"btnBeginOpenSession", "Начать откр. смены в ФН", "FNBeginOpenSession", &TfmFN::btnBeginOpenSessionClick},
        {"btnBeginCloseSession", "Начать закр. смены в ФН", "FNBeginCloseSession", &TfmFN::btnBeginCloseSessionClick},
        {"btnCloseSession", "Закрыть смену в ФН", "FNCloseSession", &TfmFN::btnCloseSessionClick},
        {"btnBeginCalculationStateReport", "Начать отчет о сост. расчетов", "FNBeginCalculationStateReport",
         &TfmFN::btnBeginCalculationStateReportClick},
        {"btnBuildCalculationStateReport", "Сформ. отчет о сост. расчетов", "FNBuildCalculationStateReport",
         &TfmFN::btnBuildCalculationStateReportClick},
        {"btnGetCurrentSessionParams", "Параметры текущей смены", "FNGetCurrentSessionParams",
         &TfmFN::btnGetCurrentSessionParamsClick},
        {"btnCancelDocument", "Отменить документ в ФН", "FNCancelDocument", &TfmFN::btnCancelDocumentClick},
        {"btnBeginCloseFiscalMode", "Начать закр. фиск. режима", "FNBeginCloseFiscalMode",
         &TfmFN::btnBeginCloseFiscalModeClick},
        {"btnCloseFiscalMode", "Закрыть фиск. режим", "FNCloseFiscalMode", &TfmFN::btnCloseFiscalModeClick},
        {"btnFindDocument", "Найти фиск. документ", "FNFindDocument", &TfmFN::btnFindDocumentClick},
        {"btnReadFiscalBarcode", "Прочитать QR чека", "FNReadFiscalBarcode", &TfmFN::btnReadFiscalBarcodeClick},
        {"btnResetState", "Сбросить состояние ФН", "FNResetState", &TfmFN::btnResetStateClick},
        {"btnUpdateOKPKeys", "Обновление ключей ОКП", nullptr, &TfmFN::btnUpdateOKPKeysClick},
        {"btnSave", "Сохранить...", "", &TfmFN::btnSaveClick},
    };
    int index = 0;
    for (const auto &def : defs) {
        // A null hint falls back to the localized firmware requirement text. Every other hint is
        // used as written, without GetRes.
        const QString hint = def.hint ? QString::fromUtf8(def.hint) : GetRes("Требуется прошивка 13.02.23 и новее");
        QPushButton *button = AddButton(def.name, def.caption, hint, def.handler);
        // Buttons go two per row, in the order of defs. Index 5 goes to row 2, column 1, and the
        // 24 entries fill 12 rows.
        buttons->addWidget(button, index / 2, index % 2);
        ++index;
    }
}

// Connects clicked straight to the member handler. The handler itself decides whether to run
// through RunOperation or Guarded.
QPushButton *TfmFN::AddButton(const char *name, const char *caption, const QString &hint, void (TfmFN::*handler)())
{
    QPushButton *button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), hint);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TfmFN::btnGetStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNGetStatus());
        // Bits 0 to 3 of the life state each get a line below with their phase name.
        const int life = d.FNLifeState();
        FLines.AddSeparator();
        FLines.AddLine(GetRes("Состояние фазы жизни"), HexForm(life));
        FLines.AddSeparator();
        const char *phases[] = {"Проведена настройка ФН", "Открыт фискальный режим", "Закрыт фискальный режим",
                                "Закончена передача фискальных данных в ОФД"};
        for (int bit = 0; bit < 4; ++bit)
            FLines.AddLine(QStringLiteral("  ") + GetRes(phases[bit]), FlagText(TestBit(life, bit)));
        FLines.AddSeparator();
        const int current = d.FNCurrentDocument();
        // The current document code is shown in hex, with the name from FNStatusDocumentTypeToStr.
        FLines.AddLine(GetRes("Текущий документ"), HexForm(current, FNStatusDocumentTypeToStr(current)));
        const int data = d.FNDocumentData();
        // Data 0 and 1 have their own texts. Any other value is shown as unknown, still with its
        // hex form.
        FLines.AddLine(GetRes("Данные документа"),
                       HexForm(data, data == 0   ? GetRes("Нет данных документа")
                                     : data == 1 ? GetRes("Получены данные документа")
                                                 : GetRes("Неизвестное значение")));
        const int session = d.FNSessionState();
        FLines.AddLine(GetRes("Состояние смены"),
                       HexForm(session, session == 0   ? GetRes("Смена закрыта")
                                        : session == 1 ? GetRes("Смена открыта")
                                                       : GetRes("Неизвестное значение")));
        FLines.AddLine(GetRes("Флаги предупреждения"), HexForm(d.FNWarningFlags()));
        FLines.AddLine(GetRes("Дата и время ФН"), DateTimeText(d.Date(), d.Time()));
        FLines.AddLine(GetRes("Номер ФН"), d.SerialNumber());
        // Document numbers are shown unsigned, so values with the top bit set do not appear
        // negative.
        FLines.AddLine(GetRes("Номер последнего ФД"), UnsignedText(d.DocumentNumber()));
    });
}

void TfmFN::btnGetSerialClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNGetSerial());
        FLines.AddLine(GetRes("Номер ФН"), d.SerialNumber());
    });
}

void TfmFN::btnGetExpirationTimeClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNGetExpirationTime());
        FLines.AddLine(GetRes("Срок действия ФН"), QVariant::fromValue(d.Date()));
        FLines.AddLine(GetRes("Кол-во оставшихся отчетов о перерегистрации"), d.FreeRegistration());
        FLines.AddLine(GetRes("Выполнено отчетов о перерегистрации"), d.RegistrationNumber());
    });
}

void TfmFN::btnGetVersionClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNGetVersion());
        FLines.AddLine(GetRes("Версия ПО ФН"), d.FNSoftVersion());
        const int type = d.FNSoftType();
        // 0 and 1 are the debug and serial builds; other values are shown as unknown.
        FLines.AddLine(GetRes("Тип ПО ФН"), HexForm(type, type == 0   ? GetRes("Отладочная версия")
                                                          : type == 1 ? GetRes("Серийная версия")
                                                                      : GetRes("Неизвестное значение")));
    });
}

void TfmFN::btnGetImplementationClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        // The result code is read instead of calling Check, so a failing request leaves the memo
        // empty.
        d.FNGetImplementation();
        if (d.ResultCode() == 0)
            FLines.AddLine(GetRes("Исполнение ФН:"), d.FNImplementation());
    });
}

void TfmFN::btnGetDocumentSizeClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.FNGetDocumentSize();
        if (d.ResultCode() != 0)
            return;
        FLines.AddLine(GetRes("Размер текущего документа для ОФД, байт"), d.DocumentSize());
        FLines.AddLine(GetRes("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт"),
                       d.NotificationSize());
    });
}

void TfmFN::btnGetOSUSupportStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.FNGetOSUSupportStatus();
        if (d.ResultCode() != 0)
            return;
        const int status = d.FNOSUSupportStatus();
        // Only 0, 1 and 255 have texts. The line shows the number and then the text, for example
        // "255, " followed by the not-supported text.
        const QString text = status == 0     ? GetRes("ФН поддерживает ОСУ, функция не активна")
                             : status == 1   ? GetRes("ФН поддерживает ОСУ, функция активна")
                             : status == 255 ? GetRes("ФН не поддерживает ОСУ")
                                             : GetRes("Неизвестный код ответа");
        FLines.AddLine(GetRes("Статус поддержки ОСУ:"), QStringLiteral("%1, %2").arg(status).arg(text));
    });
}

void TfmFN::btnGetFreeMemoryResourceClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.FNGetFreeMemoryResource();
        if (d.ResultCode() != 0)
            return;
        // Both resources are shown unsigned: a document count for the five-year data and kilobytes
        // for the thirty-day data.
        FLines.AddLine(GetRes("Ресурс данных 5 летнего хранения"),
                       UnsignedText(d.FN5YearResource()) + QLatin1Char(' ') + GetRes("документов"));
        FLines.AddLine(GetRes("Ресурс данных 30 дневного хранения"),
                       UnsignedText(d.FN30DayResource()) + QLatin1Char(' ') + GetRes("Кб"));
        const int percentage = d.FNMarkingFillPercentage();
        // A negative percentage adds no line.
        if (percentage >= 0)
            FLines.AddLine(GetRes("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
                           QString::number(percentage) + QStringLiteral(" %"));
    });
}

void TfmFN::btnCountersSyncClick()
{
    RunOperation([] { Driver().FNCountersSync(); });
}

void TfmFN::btnOpenSessionClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.OpenSession());
        // The short status request follows the opened session, and the key update result and
        // status are then read from the driver. The combined text is split so that each line goes
        // into the memo separately.
        d.Check(d.GetShortECRStatus());
        FLines.Add(GetRes("Состояние обновления ключей:"));
        for (const QString &line : GetUpdateKeysResult(d.UpdateKeysResultCode(), d.UpdateKeysStatus())
                                       .split(QLatin1Char('\n')))
            FLines.Add(line);
    });
}

void TfmFN::btnBeginOpenSessionClick()
{
    RunOperation([this] {
        FLines.Clear();
        Driver().Check(Driver().FNBeginOpenSession());
    });
}

void TfmFN::btnBeginCloseSessionClick()
{
    RunOperation([this] {
        FLines.Clear();
        Driver().Check(Driver().FNBeginCloseSession());
    });
}

void TfmFN::btnCloseSessionClick()
{
    RunOperation([this] {
        FLines.Clear();
        // Closing the session is done through PrintReportWithCleaning.
        Driver().Check(Driver().PrintReportWithCleaning());
    });
}

void TfmFN::btnBeginCalculationStateReportClick()
{
    RunOperation([this] {
        FLines.Clear();
        Driver().Check(Driver().FNBeginCalculationStateReport());
    });
}

void TfmFN::btnBuildCalculationStateReportClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNBuildCalculationStateReport());
        // The number, sign and count are shown unsigned; the date is that of the first unconfirmed
        // document.
        FLines.AddLine(GetRes("Номер ФД"), UnsignedText(d.DocumentNumber()));
        FLines.AddLine(GetRes("Фискальный признак"), UnsignedText(d.FiscalSign()));
        FLines.AddLine(GetRes("Кол-во неподтвержденных документов"), UnsignedText(d.DocumentCount()));
        FLines.AddLine(GetRes("Дата первого неподтвержденного документа"), DateTimeText(d.Date(), d.Time()));
    });
}

void TfmFN::btnGetCurrentSessionParamsClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNGetCurrentSessionParams());
        FLines.AddLine(GetRes("Номер смены"), d.SessionNumber());
        FLines.AddLine(GetRes("Состояние смены"), d.FNSessionState());
        FLines.AddLine(GetRes("Номер чека"), d.ReceiptNumber());
    });
}

void TfmFN::btnCancelDocumentClick()
{
    RunOperation([this] {
        FLines.Clear();
        Driver().Check(Driver().FNCancelDocument());
    });
}

void TfmFN::btnBeginCloseFiscalModeClick()
{
    RunOperation([this] {
        FLines.Clear();
        Driver().Check(Driver().FNBeginCloseFiscalMode());
    });
}

void TfmFN::btnCloseFiscalModeClick()
{
    // The confirmation comes first. Any answer other than OK returns before the device is touched.
    const TPromptButton answer = Prompter().Message(
        this, TPromptKind::Warning, GetRes("Закрытие фискального режима?"),
        GetRes("Вы уверены, что хотите произвести закрытие фискального режима?") + QLatin1Char('\n')
            + GetRes("Данное действие необратимо."),
        {TPromptButton::Ok, TPromptButton::Cancel});
    if (answer != TPromptButton::Ok)
        return;
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.Check(d.FNCloseFiscalMode());
        FLines.AddLine(GetRes("Номер ФД"), UnsignedText(d.DocumentNumber()));
        FLines.AddLine(GetRes("Фискальный признак"), UnsignedText(d.FiscalSign()));
    });
}

void TfmFN::AddDocumentData(int documentType)
{
    TDriver &d = Driver();
    // Head and registration are shared by several document types in the switch below. They read
    // the driver's properties at the moment they are called.
    const auto head = [&] {
        FLines.AddLine(GetRes("Дата"), DateTimeText(d.Date(), d.Time()));
        FLines.AddLine(GetRes("Номер ФД"), UnsignedText(d.DocumentNumber()));
        FLines.AddLine(GetRes("Фискальный признак"), UnsignedText(d.FiscalSign()));
    };
    const auto registration = [&] {
        FLines.AddLine(GetRes("ИНН"), d.INN());
        FLines.AddLine(GetRes("ИНН ОФД"), d.INNOFD());
        FLines.AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber());
        AddTaxSystem(FLines, d.TaxType());
        AddWorkMode(FLines, d.WorkMode(), 6);
        AddWorkModeEx(FLines, d.WorkModeEx(), 4);
    };
    // Types 1 and 11 show the registration data, with 11 adding the reason codes. Types 2 and 5
    // show the session number; 3, 4 and 31 the operation; 6 the INN and registration number; 21
    // the unconfirmed documents. Any other type adds nothing after the caller's two lines.
    switch (documentType) {
    case 1:
        head();
        registration();
        break;
    case 2:
    case 5:
        head();
        FLines.AddLine(GetRes("Номер смены"), d.SessionNumber());
        break;
    case 3:
    case 4:
    case 31:
        head();
        FLines.AddLine(GetRes("Тип операции"), d.OperationType());
        // Summ1's raw value is divided by 10000 and shown with two decimals, so raw 1234500 shows
        // as 123.45.
        FLines.AddLine(GetRes("Сумма операции"), QString::number(double(d.Summ1().raw) / 10000.0, 'f', 2));
        break;
    case 6:
        head();
        FLines.AddLine(GetRes("ИНН"), d.INN());
        FLines.AddLine(GetRes("Рег. номер ККТ"), d.KKTRegistrationNumber());
        break;
    case 11:
        head();
        registration();
        FLines.AddLine(GetRes("Код причины перерегистрации"), d.RegistrationReasonCode());
        // The extended code is read as unsigned so that bit 31 can be tested against the reason
        // list.
        AddRegistrationReasonCodeEx(FLines, quint32(d.RegistrationReasonCodeEx()));
        break;
    case 21:
        head();
        FLines.AddLine(GetRes("Кол-во неподтвержд. документов"), d.DocumentCount());
        // This date comes from Date2 and Time2, separate from the document date shown in the head.
        FLines.AddLine(GetRes("Дата 1-го неподтвержд. документа"), DateTimeText(d.Date2(), d.Time2()));
        break;
    default:
        break;
    }
}

void TfmFN::btnFindDocumentClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        // The number typed in the document edit selects the document to find.
        d.setDocumentNumber(EditInt(edtDocumentNumber));
        d.Check(d.FNFindDocument());
        const int type = d.DocumentType();
        // The type is shown with its text, and it then decides which extra lines AddDocumentData
        // adds.
        FLines.AddLine(GetRes("Тип фиск. документа"), QStringLiteral("%1, %2").arg(type).arg(FNFindDocumentTypeToStr(type)));
        FLines.AddLine(GetRes("Получена ли квитанция из ОФД"), FlagText(d.OFDTicketReceived()));
        AddDocumentData(type);
    });
}

void TfmFN::btnReadFiscalBarcodeClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.setDocumentNumber(EditInt(edtDocumentNumber));
        d.Check(d.FNReadFiscalBarcode());
        // The barcode text replaces the whole memo instead of going through FLines.
        Memo->setPlainText(d.BarCode());
    });
}

void TfmFN::btnResetStateClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        d.setRequestType(EditInt(edtRequestType));
        d.Check(d.FNResetState());
    });
}

void TfmFN::btnUpdateOKPKeysClick()
{
    RunOperation([this] {
        FLines.Clear();
        QByteArray answer;
        // The access bytes follow the two command bytes, as for the raw FEE2 command of the
        // extended service page.
        Driver().Check(Driver().SendCommand(QByteArray::fromHex("FEE1") + OKPKeysAccessBytes(), answer));
        // The answer repeats the command and the result code before its data.
        const QByteArray data = answer.mid(3);
        // An answer of three bytes or fewer has no data and adds nothing.
        if (data.isEmpty())
            return;
        FLines.Add(GetRes("Результат обновления ключей ОКП: "));
        // The first data byte is the result. Values 0 to 2 give the count of updated keys, 0xFE
        // and 0xFF have their own texts, and anything else is shown as unknown.
        switch (quint8(data.at(0))) {
        case 0: FLines.Add(GetRes("Успешно. 0 ключей обновлено")); break;
        case 1: FLines.Add(GetRes("Успешно. 1 ключ обновлен")); break;
        case 2: FLines.Add(GetRes("Успешно. 2 ключа обновлено")); break;
        case 0xFE:
            FLines.Add(GetRes("Ошибка. См. напечатанное."));
            FLines.Add(GetRes(" Либо не поддерживается данной прошивкой,"));
            FLines.Add(GetRes(" либо ключи уже обновлены"));
            break;
        case 0xFF: FLines.Add(GetRes("Нет связи с сервером ОКП")); break;
        default: FLines.Add(GetRes("Неизвестный ответ")); break;
        }
    });
}

void TfmFN::btnSaveClick()
{
    Guarded([this] {
        const QString name = Prompter().SaveFileName(this, GetRes("Сохранить..."), QString(),
                                                     QStringLiteral("*.txt;;*.*"));
        // An empty name means the dialog was cancelled, and nothing is written.
        if (name.isEmpty())
            return;
        const QString fileName = WithDefaultExtension(name, QStringLiteral(".txt"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFileError(GetRes("Не удается создать файл \"%1\"").arg(fileName));
        // Each newline becomes CR LF, so two memo lines are saved as line, CR, LF, line. The text
        // is then encoded as Windows-1251.
        const QString text = Memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // A negative write result raises with the file's error text.
        if (file.write(StringToCp1251(text)) < 0)
            throw EFileError(file.errorString());
    }, this);
}
