// Fiscal storage tags kept on the open document: single tags, tags bound to
// the last item of the open receipt, STLV tags built from their children and
// ready TLV data; every tag is checked against the tag dictionary.

#include "BinUtils.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuResultCodes.h"
#include "EmuTlv.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxTagNumber = 0xFFFF;
constexpr int kMaxTagLength = 0xFFFF;

bool FitsBytes(quint64 value, int bytes) { return bytes >= 8 || value < (quint64(1) << (8 * bytes)); }

// The tag described by TagNumber, TagType and the value property of the type.
int TagFromProps(TEmuCall &call, TEmuTag &tag)
{
    tag.number = call.Int(Prop::TagNumber);
    tag.type = call.Int(Prop::TagType);
    if (tag.number < 1 || tag.number > kMaxTagNumber)
        return emu::ResBadParameter;
    const int intValue = call.Int(Prop::TagValueInt);
    switch (tag.type) {
    case TagByte:
    case TagUInt16:
        if (intValue < 0 || intValue > (tag.type == TagByte ? 0xFF : 0xFFFF))
            return emu::ResBadParameter;
        tag.value = qulonglong(intValue);
        return emu::ResOk;
    case TagUInt32:
        tag.value = qulonglong(quint32(intValue));
        return emu::ResOk;
    case TagBitField: {
        // The bytes of TagValueBin when given, else the number.
        const QByteArray bin = StringToBytes(call.Str(Prop::TagValueBin));
        tag.value = bin.isEmpty() ? qulonglong(quint32(intValue)) : qulonglong(emu::FromLittleEndian(bin, 0, 8));
        return emu::ResOk;
    }
    case emu::TagByteArray:
        tag.value = StringToBytes(call.Str(Prop::TagValueBin));
        return emu::ResOk;
    case emu::TagFVLNCode: {
        const double value = call.Get(Prop::TagValueFVLND).toDouble();
        if (!(value >= 0) || value > 1e15)
            return emu::ResBadParameter;
        QString text = QString::number(value, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        tag.value = text;
        return emu::ResOk;
    }
    case TagVLN: {
        // The value property set last of the two: the decimal text of
        // TagValueVLN, or the bytes of TagValueBin (least significant first).
        QString text = call.Str(Prop::TagValueVLN).trimmed();
        if (call.Props().SetOrder(Prop::TagValueBin) > call.Props().SetOrder(Prop::TagValueVLN)) {
            const QByteArray bin = StringToBytes(call.Str(Prop::TagValueBin));
            if (bin.isEmpty() || bin.size() > 8)
                return emu::ResBadParameter;
            text = QString::number(emu::FromLittleEndian(bin, 0, int(bin.size())));
        }
        bool ok = false;
        const quint64 value = text.toULongLong(&ok);
        const int length = call.Int(Prop::TagValueLength);
        if (!ok || length < 0 || length > 8 || (length > 0 && !FitsBytes(value, length)))
            return emu::ResBadParameter;
        tag.value = QString::number(value);
        return emu::ResOk;
    }
    case TagFVLN: {
        static const QRegularExpression number(QStringLiteral("^\\d{1,19}(\\.\\d{1,8})?$"));
        const QString text = call.Str(Prop::TagValueVLN).trimmed();
        if (!number.match(text).hasMatch())
            return emu::ResBadParameter;
        tag.value = text;
        return emu::ResOk;
    }
    case TagTime:
        tag.value = call.Get(Prop::TagValueDateTime);
        return emu::ResOk;
    case TagString: {
        const QString text = call.Str(Prop::TagValueStr);
        if (emu::ToDeviceText(text).size() > kMaxTagLength)
            return emu::ResBadParameter;
        tag.value = text;
        return emu::ResOk;
    }
    default:   // STLV tags are built with FNBeginSTLVTag
        return emu::ResBadParameter;
    }
}

// The tag of the properties, checked against the dictionary.
int CheckedTagFromProps(TEmuCall &call, TEmuTag &tag)
{
    if (const int code = TagFromProps(call, tag))
        return code;
    return emu::CheckTag(tag);
}

// A tag bound to an item needs one in the open receipt.
int CanBindToItem(TEmuCall &call)
{
    return call.State().receiptItems.isEmpty() ? emu::ResWrongMode : emu::ResOk;
}

// Tags go to the document open in the fiscal storage; with none open the
// storage refuses them.
int DocumentOpen(TEmuCall &call)
{
    return emu::FsDocumentOpen(emu::FsCallState(call)) ? int(emu::ResOk) : int(emu::FsWrongState);
}

QByteArray TagRequest(TEmuCall &call)
{
    return emu::LittleEndian(quint64(call.Int(Prop::TagNumber)), 2)
           + QByteArray(1, char(call.Int(Prop::TagType) & 0xFF));
}

int SendTag(TEmuCall &call, bool operation)
{
    TEmuTag tag;
    if (const int code = CheckedTagFromProps(call, tag))
        return code;
    if (const int code = DocumentOpen(call))
        return code;
    if (operation)
        if (const int code = CanBindToItem(call))
            return code;
    tag.operation = operation;
    call.State().documentTags.append(tag);
    return emu::ResOk;
}

int FNSendTag(TEmuCall &call) { return SendTag(call, false); }
int FNSendTagOperation(TEmuCall &call) { return SendTag(call, true); }

int FNBeginSTLVTag(TEmuCall &call)
{
    const int number = call.Int(Prop::TagNumber);
    if (number < 1 || number > kMaxTagNumber)
        return emu::ResBadParameter;
    TEmuState &s = call.State();
    s.stlv = TEmuTag{number, TagSTLV, QVariant(), false, {}};
    s.stlvOpen = true;
    return emu::ResOk;
}

// Adds a tag to the STLV tag being built.
int FNAddTag(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (!s.stlvOpen)
        return emu::ResBadParameter;
    TEmuTag tag;
    if (const int code = CheckedTagFromProps(call, tag))
        return code;
    s.stlv.children.append(tag);
    return emu::ResOk;
}

int SendSTLV(TEmuCall &call, bool operation)
{
    TEmuState &s = call.State();
    if (!s.stlvOpen || s.stlv.number != call.Int(Prop::TagNumber))
        return emu::ResBadParameter;
    if (const int code = emu::CheckTag(s.stlv))
        return code;
    if (const int code = DocumentOpen(call))
        return code;
    if (operation)
        if (const int code = CanBindToItem(call))
            return code;
    TEmuTag tag = s.stlv;
    tag.operation = operation;
    s.documentTags.append(tag);
    s.stlvOpen = false;
    s.stlv = TEmuTag();
    return emu::ResOk;
}

int FNSendSTLVTag(TEmuCall &call) { return SendSTLV(call, false); }
int FNSendSTLVTagOperation(TEmuCall &call) { return SendSTLV(call, true); }

// Ready TLV data (TLVData, one character a byte): refused whole when it
// does not decode or a tag fails the dictionary.
int SendTLV(TEmuCall &call, bool operation)
{
    const std::optional<QList<TEmuTag>> tags = emu::DecodeTags(StringToBytes(call.Str(Prop::TLVData)));
    if (!tags || tags->isEmpty())
        return emu::ResBadParameter;
    for (const TEmuTag &tag : *tags)
        if (const int code = emu::CheckTag(tag))
            return code;
    if (const int code = DocumentOpen(call))
        return code;
    if (operation)
        if (const int code = CanBindToItem(call))
            return code;
    for (TEmuTag tag : *tags) {
        tag.operation = operation;
        call.State().documentTags.append(tag);
    }
    return emu::ResOk;
}

int FNSendTLV(TEmuCall &call) { return SendTLV(call, false); }
int FNSendTLVOperation(TEmuCall &call) { return SendTLV(call, true); }

QByteArray TLVRequest(TEmuCall &call) { return StringToBytes(call.Str(Prop::TLVData)); }

// The tag of the properties as TLV in TLVData and as hexadecimal text in
// TLVDataHex; the STLV being built when TagNumber names it.
int GetTagAsTLV(TEmuCall &call)
{
    const TEmuState &s = call.State();
    TEmuTag tag;
    if (s.stlvOpen && s.stlv.number == call.Int(Prop::TagNumber))
        tag = s.stlv;
    else if (const int code = CheckedTagFromProps(call, tag))
        return code;
    const QByteArray tlv = emu::EncodeTag(tag);
    call.Set(Prop::TLVData, BytesToString(tlv));
    call.Set(Prop::TLVDataHex, StrToHex(tlv).remove(QLatin1Char(' ')));
    return emu::ResOk;
}

// The dictionary's name, type and maximum length of TagNumber.
int FNGetTagDescription(TEmuCall &call)
{
    const emu::TTagInfo *info = emu::FindTagInfo(call.Int(Prop::TagNumber));
    if (!info)
        return emu::ResBadParameter;
    call.Set(Prop::TagDescription, QString::fromUtf8(info->name));
    call.Set(Prop::TagType, info->type);
    call.Set(Prop::TagValueLength, info->maxLength);
    return emu::ResOk;
}

// Adding to an STLV tag happens in the driver; sending goes to the device.
const TEmuMethodDef kMethods[] = {
    {Method::FNSendTag, 0xFE60, TEmuAccess::Operator, FNSendTag, TagRequest},
    {Method::FNSendTagOperation, 0xFE61, TEmuAccess::Operator, FNSendTagOperation, TagRequest},
    {Method::FNBeginSTLVTag, 0, TEmuAccess::None, FNBeginSTLVTag},
    {Method::FNAddTag, 0, TEmuAccess::None, FNAddTag},
    {Method::FNSendSTLVTag, 0xFE60, TEmuAccess::Operator, FNSendSTLVTag, TagRequest},
    {Method::FNSendSTLVTagOperation, 0xFE61, TEmuAccess::Operator, FNSendSTLVTagOperation, TagRequest},
    {Method::FNSendTLV, 0xFF0C, TEmuAccess::Operator, FNSendTLV, TLVRequest},
    {Method::FNSendTLVOperation, 0xFF4D, TEmuAccess::Operator, FNSendTLVOperation, TLVRequest},
    {Method::GetTagAsTLV, 0, TEmuAccess::None, GetTagAsTLV},
    {Method::FNGetTagDescription, 0, TEmuAccess::None, FNGetTagDescription, nullptr, false},
};

} // namespace

std::span<const TEmuMethodDef> EmuTagMethods() { return kMethods; }
