// Marking codes on the fiscal storage: a code handed over is recognised and
// checked with the storage's key; the check request goes to the simulated
// marking system (online or offline, answering by the rules tests set); the
// checked code is accepted (its result kept for the receipt) or declined;
// the kept results are cleared; the work status reports all of it.

#include "BinUtils.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuNotifications.h"
#include "EmuResultCodes.h"
#include "EmuTlv.h"
#include "untGS1.h"

namespace {

using namespace emu;

// The kind of a marking code (MarkingType2) and the extended type of a GS1
// Data Matrix code (MarkingTypeEx).
enum : int {
    KindUnknown = 0, KindShort = 1, KindCheck88 = 2, KindNoKey44 = 3, KindCheck44 = 4,
    KindCheck4 = 5, KindNotChecked = 255,
};
enum : int { ExKM88 = 0, ExTobacco = 2, ExKM44 = 3, ExNoMarking = 255 };

// Bits of the check status (KMServerCheckingStatus) and of the local result.
enum : int {
    CheckedBit = 0x01, PositiveBit = 0x02, StatusCheckedBit = 0x04, StatusCorrectBit = 0x08,
    OfflineBit = 0x10,
};
// Local errors (CheckItemLocalError).
enum : int { LocalChecked = 0, LocalNotCheckable = 1, LocalNoCheckTags = 3 };
// Answer codes to the online check (KMServerErrorCode).
enum : int { AnswerOk = 0, AnswerWithReason = 32, AnswerNone = 255 };
// The work status (MCCheckStatus).
enum : int { McIdle = 1, McHandedOver = 2, McRequested = 3, McAnswered = 4 };
// The answer tag with the check result.
constexpr int kTagCheckResult = 2106;

struct TRecognised {
    int type = 0;
    int typeEx = 0;
    int kind = KindUnknown;
    int localResult = 0;
    int localError = LocalNotCheckable;
};

TRecognised Recognise(const QByteArray &code, const TEmuMarkingRules &rules)
{
    TRecognised r;
    const TGS1Result gs1 = parse_gs1(code);
    if (gs1.result != GS1Ok)
        return r;
    r.type = gs1.codeType;
    if (gs1.codeType != GS1TypeDataMatrix) {
        r.kind = KindNotChecked;
        return r;
    }
    if (gs1.shortCode) {
        r.kind = KindShort;
        r.typeEx = ExTobacco;
    } else if (gs1.ai92.pos >= 0 && gs1.ai92.length == 88) {
        r.kind = KindCheck88;
        r.typeEx = ExKM88;
    } else if (gs1.ai92.pos >= 0 && gs1.ai92.length == 44) {
        r.kind = gs1.ai91.pos >= 0 ? KindCheck44 : KindNoKey44;
        r.typeEx = ExKM44;
    } else if (gs1.ai93.pos >= 0 && gs1.ai93.length == 4) {
        r.kind = KindCheck4;
        r.typeEx = ExTobacco;
    } else {
        r.kind = KindNotChecked;
        r.typeEx = ExNoMarking;
        r.localError = LocalNoCheckTags;
        return r;
    }
    if (r.kind == KindCheck88 || r.kind == KindCheck44) {
        if (gs1.ai91.pos < 0) {
            r.localError = LocalNoCheckTags;
            return r;
        }
        r.localResult = CheckedBit | (rules.badCodes.contains(code) ? 0 : PositiveBit);
        r.localError = LocalChecked;
    }
    return r;
}

// Marking work needs a storage in fiscal mode and no open receipt of
// another kind of work; the code comes in BarCode (BarcodeHex sets it too).
int Prepare(TEmuCall &call, QByteArray &code)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    if (FsCallState(call).fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    code = StringToBytes(call.Str(Prop::BarCode));
    return code.isEmpty() ? int(FsBadParameter) : int(ResOk);
}

void PutRecognised(TEmuCall &call, const TRecognised &r)
{
    call.Set(Prop::MarkingType, r.type);
    call.Set(Prop::MarkingTypeEx, r.typeEx);
    call.Set(Prop::MarkingType2, r.kind);
    call.Set(Prop::CheckItemLocalResult, r.localResult);
    call.Set(Prop::CheckItemLocalError, r.localError);
}

int FNSendItemBarcode(TEmuCall &call)
{
    QByteArray code;
    if (const int res = Prepare(call, code))
        return res;
    TEmuMarkingState &m = call.State().marking;
    const TRecognised r = Recognise(code, m.rules);
    PutRecognised(call, r);
    call.Set(Prop::KMServerErrorCode, -1);
    call.Set(Prop::KMServerCheckingStatus, 0);
    m.checkStatus = McHandedOver;
    m.code = code;
    m.checkingStatus = r.localResult;
    m.itemStatus = 0;
    return ResOk;
}

int FNCheckItemBarcode(TEmuCall &call)
{
    QByteArray code;
    if (const int res = Prepare(call, code))
        return res;
    const int itemStatus = call.Int(Prop::ItemStatus);
    // The request carries the tags of a measured item (TLVDataHex).
    const QByteArray requestTags = HexToBytes(call.Str(Prop::TLVDataHex));
    if (itemStatus < 1 || itemStatus > 6 || !DecodeTags(requestTags))
        return FsBadParameter;
    TEmuMarkingState &m = call.State().marking;
    const TRecognised r = Recognise(code, m.rules);
    PutRecognised(call, r);
    m.code = code;
    m.itemStatus = itemStatus;
    m.requestTags = requestTags;
    call.Set(Prop::TLVDataHex, QString());
    if (!m.rules.serverOnline) {
        // The storage answers for the marking system, in autonomous mode.
        m.checkingStatus = r.localResult | OfflineBit;
        m.checkStatus = McRequested;
        call.Set(Prop::KMServerErrorCode, int(AnswerNone));
        call.Set(Prop::KMServerCheckingStatus, m.checkingStatus);
        return ResOk;
    }
    m.checkStatus = McAnswered;
    call.Set(Prop::KMServerErrorCode, m.rules.answerCode);
    if (m.rules.answerCode != AnswerOk) {
        m.checkingStatus = r.localResult;
        call.Set(Prop::KMServerCheckingStatus, m.rules.answerCode == AnswerWithReason ? m.rules.reason : 0);
        return ResOk;
    }
    m.checkingStatus = CheckedBit | StatusCheckedBit;
    if (!m.rules.badCodes.contains(code))
        m.checkingStatus |= PositiveBit;
    if (!m.rules.wrongStatus.contains(code))
        m.checkingStatus |= StatusCorrectBit;
    call.Set(Prop::KMServerCheckingStatus, m.checkingStatus);
    TEmuTag answer;
    answer.number = kTagCheckResult;
    answer.type = TagByte;
    answer.value = qulonglong(m.checkingStatus);
    call.Set(Prop::TLVDataHex, StrToHex(EncodeTag(answer)).remove(QLatin1Char(' ')));
    return ResOk;
}

// Accepting or declining needs a code whose check was requested.
int Decide(TEmuCall &call, bool accept)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuMarkingState &m = FsCallState(call).marking;
    if (m.checkStatus != McRequested && m.checkStatus != McAnswered)
        return FsWrongState;
    if (accept)
        m.saved.append({m.code, m.checkingStatus, m.itemStatus});
    call.Set(Prop::KMServerCheckingStatus, m.checkingStatus);
    m.checkStatus = McIdle;
    m.code.clear();
    return ResOk;
}

int FNAcceptMakringCode(TEmuCall &call) { return Decide(call, true); }
int FNDeclineMarkingCode(TEmuCall &call) { return Decide(call, false); }

int FNMarkingClearBuffer(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuMarkingState &m = FsCallState(call).marking;
    m.saved.clear();
    m.code.clear();
    m.checkStatus = McIdle;
    return ResOk;
}

int FNGetMarkingCodeWorkStatus(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    const TEmuState &s = FsCallState(call);
    const TEmuMarkingState &m = s.marking;
    const bool registered = s.fs.phase == TEmuFsPhase::Registered;
    call.Set(Prop::MCCheckStatus, registered ? m.checkStatus : 0);
    // A notification is being formed while the open receipt has marked items.
    const int bound = BoundCodeCount(s);
    call.Set(Prop::MCNotificationStatus, bound > 0 ? 1 : 0);
    // Bit 0: a code may be handed over and checked; bit 1: the checked code
    // may be accepted or declined.
    const bool decided = m.checkStatus == McRequested || m.checkStatus == McAnswered;
    call.Set(Prop::MCCommandFlags, (registered ? 1 : 0) | (registered && decided ? 2 : 0));
    call.Set(Prop::MCCheckResultSavedCount, int(m.saved.size()));
    call.Set(Prop::MCRealizationCount, bound);
    call.Set(Prop::MCStorageSize, NotificationFillClass(s.fs));
    call.Set(Prop::MessageCount, int(s.fs.notifications.size()));
    return ResOk;
}

// The product code of an FFD 1.05 item (tag 1162): the two bytes of the
// marking type, then the code. The digits of EAN-8, EAN-13, ITF-14 and the
// GTIN of a Data Matrix code go as a 6-byte number; the serial of a Data
// Matrix code and the other kinds as their characters. The tag belongs to
// the last item of the open receipt.
constexpr int kTagProductCode = 1162;
constexpr int kMaxProductCode = 32;

bool DigitsOnly(const QByteArray &text, int length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QByteArray NumberBytes(const QByteArray &digits)
{
    QByteArray bytes(6, '\0');
    quint64 value = digits.toULongLong();
    for (int i = 5; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

int FNSendItemCodeData(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    if (s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    if (s.mode != ModeDocumentOpen || s.receiptType == 0 || s.receiptItems.isEmpty())
        return ResWrongMode;
    const int type = call.Int(Prop::MarkingType);
    const QByteArray code = StringToBytes(call.Str(Prop::BarCode));
    QByteArray data;
    switch (type) {
    case 0x444D: { // GS1 Data Matrix: GTIN and serial
        const QByteArray gtin = call.Str(Prop::GTIN).toLatin1();
        const QByteArray serial = StringToBytes(call.Str(Prop::SerialNumber));
        if (!DigitsOnly(gtin, 14) || serial.isEmpty())
            return FsBadParameter;
        data = NumberBytes(gtin) + serial;
        break;
    }
    case 0x4508: case 0x450D: case 0x490E: { // EAN-8, EAN-13, ITF-14
        const int digits = type == 0x4508 ? 8 : type == 0x450D ? 13 : 14;
        if (!DigitsOnly(code, digits))
            return FsBadParameter;
        data = NumberBytes(code);
        break;
    }
    case 0x5246: // fur items
    case 0xC514: // EGAIS 2.0
    case 0xC51E: { // EGAIS 3.0
        const int length = type == 0x5246 ? 20 : type == 0xC514 ? 23 : 14;
        if (code.size() != length)
            return FsBadParameter;
        data = code;
        break;
    }
    case 0: // an unrecognised code: the bytes as they are
        if (code.isEmpty() || code.size() > kMaxProductCode - 2)
            return FsBadParameter;
        data = code;
        break;
    default:
        return FsBadParameter;
    }
    QByteArray value;
    value.append(char((type >> 8) & 0xFF)).append(char(type & 0xFF)).append(data);
    if (value.size() > kMaxProductCode)
        return FsBadParameter;
    TEmuTag tag{kTagProductCode, TagByteArray, value, true, {}};
    s.documentTags.append(tag);
    return ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::FNSendItemBarcode, 0, TEmuAccess::Operator, FNSendItemBarcode},
    {Method::FNCheckItemBarcode, 0, TEmuAccess::Operator, FNCheckItemBarcode},
    {Method::FNAcceptMakringCode, 0, TEmuAccess::Operator, FNAcceptMakringCode},
    {Method::FNDeclineMarkingCode, 0, TEmuAccess::Operator, FNDeclineMarkingCode},
    {Method::FNMarkingClearBuffer, 0, TEmuAccess::Operator, FNMarkingClearBuffer},
    {Method::FNGetMarkingCodeWorkStatus, 0, TEmuAccess::Operator, FNGetMarkingCodeWorkStatus},
    {Method::FNSendItemCodeData, 0, TEmuAccess::Operator, FNSendItemCodeData},
};

} // namespace

std::span<const TEmuMethodDef> EmuMarkingMethods() { return kMethods; }
