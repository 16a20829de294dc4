/*
 * Wraps the driver control for the test shell. Every backend access goes through
 * TOperationBackend, which holds a recursive lock and counts calls. TDriver builds multi-step
 * routines (model parameters, table cells, tags, printing, raw commands) on the TZentor
 * properties, each holding that lock for its whole sequence, and Check turns non-zero result codes
 * into the silent abort. One process-wide instance is created lazily under its own mutex and
 * handed out by shared pointer, and TDriverOperation holds the operation lock, and optionally that
 * pointer, for a scope.
 */
#include "untDriver.h"

#include "BinUtils.h"
#include "DriverClock.h"
#include "Errors.h"
#include "LangUtils.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>

namespace {

// The control instance of a TDriver: every access runs under the operation
// lock, so a call from another thread never meets the control half-way through
// one. The lock is recursive: inside an operation this costs no waiting.
class TOperationBackend : public IZentorBackend {
public:
    explicit TOperationBackend(std::shared_ptr<IZentorBackend> inner) : FInner(std::move(inner)) {}

    QVariant Get(Prop id) override
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        return FInner->Get(id);
    }
    void Set(Prop id, const QVariant &value) override
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        FInner->Set(id, value);
        // Setting Connected connects or disconnects as the methods do.
        if (id == Prop::Connected)
            ++FCalls;
    }
    int Call(Method id) override
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        ++FCalls;
        return FInner->Call(id);
    }

    std::recursive_mutex &Lock() { return FLock; }
    quint64 CallCount() const { return FCalls; }

private:
    std::shared_ptr<IZentorBackend> FInner;
    std::recursive_mutex FLock;
    // Atomic, so CallCount reads it from any thread without taking the lock.
    std::atomic<quint64> FCalls{0};
};

std::shared_ptr<IZentorBackend> WithOperationLock(std::shared_ptr<IZentorBackend> backend)
{
    // An empty backend stays empty: TZentor raises the automation error for it.
    if (!backend)
        return nullptr;
    return std::make_shared<TOperationBackend>(std::move(backend));
}

// Printer busy: the chunk is sent again after a short wait.
constexpr int BusyCodes[] = {80, 75};
// Five attempts in all: after five busy results the last code goes to Check and aborts.
constexpr int PrintAttempts = 5;
constexpr int BusyWaitMs = 50;
// Characters per line when the device reports no usable font metrics.
constexpr int DefaultLineWidth = 40;

// The tag types of the tag routines.
constexpr int TagTypeByte = 0;
constexpr int TagTypeVLN = 3;
constexpr int TagTypeTime = 6;
constexpr int TagTypeString = 7;

// Lines of a text as a string list splits them: at CR LF, LF or CR; a line
// break at the end opens no further line, and an empty text has no lines.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b"; "\r\r" gives two empty lines,
    // since a CR is joined only with a directly following LF.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines << text.mid(start, end - start);
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

std::mutex instanceMutex;
std::shared_ptr<TDriver> instance;

} // namespace

TDriver::TDriver() : TDriver(CreateZentorBackend()) {}

// The backend is wrapped before TZentor sees it, so for a non-empty backend Backend() is the
// TOperationBackend that OperationLock and CallCount cast to.
TDriver::TDriver(std::shared_ptr<IZentorBackend> backend) : TZentor(WithOperationLock(std::move(backend))) {}

std::recursive_mutex &TDriver::OperationLock() const
{
    return static_cast<TOperationBackend &>(*Backend()).Lock();
}

quint64 TDriver::CallCount() const
{
    return static_cast<const TOperationBackend &>(*Backend()).CallCount();
}

void TDriver::Check(int resultCode)
{
    if (resultCode != 0)
        throw EAbort();
}

QVariant TDriver::ReadModelParam(int paramId)
{
    // Selecting the number and reading the value form one locked sequence, so no other thread can
    // select another parameter between them.
    const auto op = Lock();
    setModelParamNumber(paramId);
    Check(ReadModelParamValue());
    return ModelParamValue();
}

int TDriver::ReadIntParam(int paramId)
{
    const QString text = ReadModelParam(paramId).toString();
    bool ok = false;
    // Text that does not convert to a base-10 int, an empty value included, raises EConvertError
    // naming the text.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является целым числом").arg(text));
    return value;
}

bool TDriver::ReadBoolParam(int paramId)
{
    const QVariant value = ReadModelParam(paramId);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // A number or text equals true when it converts to a true Boolean.
    try {
        // ZCoerce decides which text or number counts as true; a value it cannot convert
        // (EOleError) reads as false, while a failed read still aborts through Check.
        return ZCoerce(ZType::WordBool, value, PropName(Prop::ModelParamValue)).toBool();
    } catch (const EOleError &) {
        return false;
    }
}

int TDriver::CorrectTableNumber(int number)
{
    // Only tables 18 and 19 are remapped, to the number held in model parameter 72 or 73
    // respectively; every other number passes through.
    if (number != 18 && number != 19)
        return number;
    return ZCoerce(ZType::Integer, ReadModelParam(number == 18 ? 72 : 73), PropName(Prop::ModelParamValue))
        .toInt();
}

// Table reads address the cell row first, then table, then field.
void TDriver::SelectCell(int table, int row, int field)
{
    setRowNumber(row);
    setTableNumber(table);
    setFieldNumber(field);
}

int TDriver::ReadTableInt(int table, int row, int field)
{
    const auto op = Lock();
    // The table number is corrected before the cell is selected; CorrectTableNumber takes the same
    // lock again, which the recursive mutex allows.
    SelectCell(CorrectTableNumber(table), row, field);
    Check(ReadTable());
    return ValueOfFieldInteger();
}

QString TDriver::ReadTableStr(int table, int row, int field)
{
    const auto op = Lock();
    SelectCell(CorrectTableNumber(table), row, field);
    Check(ReadTable());
    // The control hands out Unicode text: no code page conversion here.
    return ValueOfFieldString();
}

int TDriver::ReadTableDef(int table, int row, int field, int defaultValue)
{
    const auto op = Lock();
    // Unlike ReadTableInt, the table number is used as given, and any non-zero read code returns
    // defaultValue instead of aborting.
    SelectCell(table, row, field);
    if (ReadTable() != 0)
        return defaultValue;
    return ValueOfFieldInteger();
}

void TDriver::WriteTableInt(int table, int row, int field, int value)
{
    const auto op = Lock();
    setTableNumber(table);
    setRowNumber(row);
    setFieldNumber(field);
    setValueOfFieldInteger(value);
    Check(WriteTable());
}

template <typename SetValue>
void TDriver::SendTag(int tag, int tagType, SetValue setValue, Method method)
{
    const auto op = Lock();
    setTagNumber(tag);
    setTagType(tagType);
    // setValue runs after tag number and type are set; the method goes through Backend(), so it is
    // locked and counted like any other call.
    setValue();
    Check(Backend()->Call(method));
}

void TDriver::SendStrTag(int tag, const QString &value, Method method)
{
    SendTag(tag, TagTypeString, [&] { setTagValueStr(value); }, method);
}

void TDriver::SendTimeTag(int tag, const TDateTime &value, Method method)
{
    SendTag(tag, TagTypeTime, [&] { setTagValueDateTime(value); }, method);
}

void TDriver::AddTagByte(int tag, quint8 value)
{
    SendTag(tag, TagTypeByte, [&] { setTagValueInt(value); }, Method::FNAddTag);
}

void TDriver::AddTagVLN(int tag, const QString &value)
{
    SendTag(tag, TagTypeVLN, [&] { setTagValueVLN(value); }, Method::FNAddTag);
}

void TDriver::AddTagStr(int tag, const QString &value) { SendStrTag(tag, value, Method::FNAddTag); }
void TDriver::SendTagStr(int tag, const QString &value) { SendStrTag(tag, value, Method::FNSendTag); }
void TDriver::SendTagStrOperation(int tag, const QString &value) { SendStrTag(tag, value, Method::FNSendTagOperation); }
void TDriver::AddTagUnixTime(int tag, const TDateTime &value) { SendTimeTag(tag, value, Method::FNAddTag); }
void TDriver::SendTagUnixTime(int tag, const TDateTime &value) { SendTimeTag(tag, value, Method::FNSendTag); }
void TDriver::SendTagUnixTimeOperation(int tag, const TDateTime &value)
{
    SendTimeTag(tag, value, Method::FNSendTagOperation);
}

void TDriver::SendSTLV(int tag, Method method)
{
    const auto op = Lock();
    setTagNumber(tag);
    // Only the tag number is set; STLV calls carry no type or value.
    Check(Backend()->Call(method));
}

void TDriver::BeginSTLVTag(int tag) { SendSTLV(tag, Method::FNBeginSTLVTag); }
void TDriver::SendSTLVTag(int tag) { SendSTLV(tag, Method::FNSendSTLVTag); }
void TDriver::SendSTLVTagOperation(int tag) { SendSTLV(tag, Method::FNSendSTLVTagOperation); }

QString TDriver::AmountToStr(const Currency &amount)
{
    const bool pointPosition = PointPosition();
    // raw is the amount in ten-thousandths: dividing by 10000 gives whole units, dividing by 100
    // gives hundredths.
    const bool negative = amount.raw < 0;
    // The magnitude in unsigned arithmetic, so that the smallest value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(amount.raw) : quint64(amount.raw);
    if (!pointPosition) {
        // Without a decimal point the fraction is dropped: raw -99999 (-9.9999) gives "-9", and
        // -9999 gives "0" with no sign.
        const quint64 units = magnitude / 10000;                 // truncated toward zero
        return (negative && units ? QStringLiteral("-") : QString()) + QString::number(units);
    }
    // Two decimals, the half cent rounded away from zero.
    const quint64 cents = (magnitude + 50) / 100;
    return (negative && cents ? QStringLiteral("-") : QString()) + QString::number(cents / 100)
           + QLocale().decimalPoint() + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

int TDriver::GetPrintStringWidth(int font)
{
    const auto op = Lock();
    const int password = Password();
    int width = 0;
    try {
        // Metrics are read under the system administrator password; the caller's password is
        // restored on success and on any exception.
        setPassword(SysAdminPassword());
        setFontType(font);
        Check(GetFontMetrics());
        const int charWidth = CharWidth();
        // A character width of 0 falls back to 40 characters. Otherwise a print width of 576 with
        // 12-pixel characters gives 48.
        width = charWidth == 0 ? DefaultLineWidth : PrintWidth() / charWidth;
    } catch (...) {
        setPassword(password);
        throw;
    }
    setPassword(password);
    return width;
}

void TDriver::PrintText(const QString &text, int font)
{
    const auto op = Lock();
    // Font 0 hands the whole text to the device's own wrapping, with no retry on busy.
    if (font == 0) {
        setStringForPrinting(text);
        Check(PrintStringWithWrap());
        return;
    }
    int width = GetPrintStringWidth(font);
    // A width below 1 falls back to 40, so each chunk takes at least one character and the loop
    // ends.
    if (width < 1)
        width = DefaultLineWidth;
    for (QString line : SplitLines(text)) {
        // do-while, so an empty line is still printed once as an empty string; a 100-character
        // line at width 40 goes out as 40, 40 and 20 characters.
        do {
            setStringForPrinting(line.left(width));
            int result = 0;
            for (int attempt = 0; attempt < PrintAttempts; ++attempt) {
                setFontType(font);
                result = PrintStringWithFont();
                // Any code other than 80 or 75, success included, ends the retries.
                if (std::find(std::begin(BusyCodes), std::end(BusyCodes), result) == std::end(BusyCodes))
                    break;
                DriverSleep(BusyWaitMs);
            }
            Check(result);
            line.remove(0, width);
        } while (!line.isEmpty());
    }
}

int TDriver::SendCommand(const QByteArray &bytes)
{
    const auto op = Lock();
    // The result code is returned unchecked, leaving a device error to the caller.
    setBinaryConversion(1);
    setTransferBytes(StrToHex(bytes));
    return ExchangeBytes();
}

int TDriver::SendCommand(const QByteArray &bytes, QByteArray &response)
{
    const auto op = Lock();
    // The outer lock keeps the reply read through TransferBytes from being replaced by another
    // thread's exchange.
    const int result = SendCommand(bytes);
    response = HexToStr(TransferBytes());
    return result;
}

int TDriver::GetModelID() { return ReadIntParam(32); }
int TDriver::FSTableNumber() { return ReadIntParam(72); }

bool TDriver::IsModelType2()
{
    static constexpr std::array<int, 20> models = {16, 19, 20, 21, 27, 28, 29, 30, 32, 33,
                                                   34, 35, 36, 38, 39, 40, 41, 42, 45, 46};
    const int id = GetModelID();
    // True when the model id (parameter 32) is one of these 20 ids; a failed read aborts rather
    // than returning false.
    return std::find(models.begin(), models.end(), id) != models.end();
}

// Each accessor queries the device anew. CapEJournal and GetCapEJournal read the same parameter
// 34.
bool TDriver::CapJrnSensor() { return ReadBoolParam(1); }
bool TDriver::CapJrnOpticalSensor() { return ReadBoolParam(2); }
bool TDriver::CapJrnLeverSensor() { return ReadBoolParam(3); }
bool TDriver::CapRecSensor() { return ReadBoolParam(4); }
bool TDriver::CapRecOpticalSensor() { return ReadBoolParam(5); }
bool TDriver::CapRecLeverSensor() { return ReadBoolParam(6); }
bool TDriver::CapSlpDocumentHiSensor() { return ReadBoolParam(7); }
bool TDriver::CapSlpDocumentLoSensor() { return ReadBoolParam(8); }
bool TDriver::CapCoverSensor() { return ReadBoolParam(9); }
bool TDriver::CapEKLZOverflowSensor() { return ReadBoolParam(10); }
bool TDriver::CapTaxCalc() { return ReadBoolParam(11); }
int TDriver::TaxCalcField() { return ReadIntParam(12); }
bool TDriver::CapCashDrawerAsPresenter() { return ReadBoolParam(13); }
bool TDriver::CapCashDrawerSensor() { return ReadBoolParam(14); }
bool TDriver::CapPrsPaperInSensor() { return ReadBoolParam(15); }
bool TDriver::CapPrsPaperOutSensor() { return ReadBoolParam(16); }
bool TDriver::CapPresenter() { return ReadBoolParam(17); }
bool TDriver::CapPresenterCommands() { return ReadBoolParam(18); }
bool TDriver::CapBillAcceptor() { return ReadBoolParam(19); }
bool TDriver::CapSlip() { return ReadBoolParam(20); }
bool TDriver::CapNonfiscalDocument() { return ReadBoolParam(21); }
bool TDriver::CapJournal() { return ReadBoolParam(22); }
bool TDriver::CapTaxKeyboard() { return ReadBoolParam(23); }
int TDriver::Font1Width() { return ReadIntParam(24); }
int TDriver::Font2Width() { return ReadIntParam(25); }
bool TDriver::SwapLineBytes() { return ReadBoolParam(26); }
int TDriver::FirstDrawLine() { return ReadIntParam(27); }
bool TDriver::CapCashCore() { return ReadBoolParam(28); }
int TDriver::InnDigitCount() { return ReadIntParam(29); }
int TDriver::RnmDigitCount() { return ReadIntParam(30); }
bool TDriver::CapEJournal() { return ReadBoolParam(34); }
bool TDriver::GetCapEJournal() { return ReadBoolParam(34); }
bool TDriver::CapCutterPresent() { return ReadBoolParam(35); }
int TDriver::DefaultTaxPassword() { return ReadIntParam(36); }
int TDriver::DefaultSysPassword() { return ReadIntParam(37); }
int TDriver::LongRnmDigitCount() { return ReadIntParam(38); }
int TDriver::LongSerialDigitCount() { return ReadIntParam(39); }
bool TDriver::CapTaxPasswordLock() { return ReadBoolParam(40); }
bool TDriver::CapInnLeadingZeros() { return ReadBoolParam(41); }
bool TDriver::CapRnmLeadingZeros() { return ReadBoolParam(42); }
bool TDriver::CapAltProtocol() { return ReadBoolParam(44); }
bool TDriver::CapWrapNonFiscalString() { return ReadBoolParam(45); }
bool TDriver::CapWrapWithFontNonFiscapString() { return ReadBoolParam(46); }
bool TDriver::CapWrapFiscalString() { return ReadBoolParam(47); }
bool TDriver::CapWrapWithFontFiscalString() { return ReadBoolParam(48); }
bool TDriver::CapChiefCashier() { return ReadBoolParam(49); }
bool TDriver::CapLastPrintResult() { return ReadBoolParam(50); }
bool TDriver::CapLoadBlockGraphics() { return ReadBoolParam(51); }
bool TDriver::CapErrorDescription() { return ReadBoolParam(52); }
int TDriver::MaxCmdLength() { return ReadIntParam(53); }
bool TDriver::CapPrintFlagsGraphics() { return ReadBoolParam(54); }
int TDriver::MaxLineWidth() { return ReadIntParam(55); }
bool TDriver::CapSKNO() { return ReadBoolParam(57); }
bool TDriver::CapFN() { return ReadBoolParam(71); }

// The process-wide instance.

std::shared_ptr<TDriver> DriverRef()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    // If construction throws an Exception, its message gets the creation prefix and instance stays
    // empty, so the next call tries again.
    if (!instance) {
        try {
            instance = std::make_shared<TDriver>();
        } catch (Exception &e) {
            e.SetMessage(GetRes("Ошибка создания объекта драйвера: ") + e.Message());
            throw;
        }
    }
    return instance;
}

TDriver &Driver() { return *DriverRef(); }

bool DriverExists()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    return instance != nullptr;
}

void FreeDriver()
{
    std::shared_ptr<TDriver> released;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        // The swap happens under the mutex. Because released goes out of scope at the end of the
        // function, the control is destroyed outside instanceMutex.
        released.swap(instance);
    }
    // The control goes here unless a worker still holds it; then with its last reference.
}

TDriverOperation::TDriverOperation(std::shared_ptr<TDriver> driver)
    : FKeep(std::move(driver)), FDriver(FKeep.get()), FLock(FDriver->OperationLock())
{
}

// This form keeps no reference, so the caller must keep the driver alive for the scope.
TDriverOperation::TDriverOperation(TDriver &driver) : FDriver(&driver), FLock(driver.OperationLock()) {}
