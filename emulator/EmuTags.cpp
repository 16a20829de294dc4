// Fiscal storage tags kept on the open document: single tags, tags bound to
// the last operation, and STLV tags built from their children.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"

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
    case TagBitField:
        tag.value = qulonglong(quint32(intValue));
        return emu::ResOk;
    case TagVLN: {
        const QString text = call.Str(Prop::TagValueVLN).trimmed();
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

QByteArray TagRequest(TEmuCall &call)
{
    return emu::LittleEndian(quint64(call.Int(Prop::TagNumber)), 2)
           + QByteArray(1, char(call.Int(Prop::TagType) & 0xFF));
}

int SendTag(TEmuCall &call, bool operation)
{
    TEmuTag tag;
    if (const int code = TagFromProps(call, tag))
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
    if (const int code = TagFromProps(call, tag))
        return code;
    s.stlv.children.append(tag);
    return emu::ResOk;
}

int SendSTLV(TEmuCall &call, bool operation)
{
    TEmuState &s = call.State();
    if (!s.stlvOpen || s.stlv.number != call.Int(Prop::TagNumber))
        return emu::ResBadParameter;
    TEmuTag tag = s.stlv;
    tag.operation = operation;
    s.documentTags.append(tag);
    s.stlvOpen = false;
    s.stlv = TEmuTag();
    return emu::ResOk;
}

int FNSendSTLVTag(TEmuCall &call) { return SendSTLV(call, false); }
int FNSendSTLVTagOperation(TEmuCall &call) { return SendSTLV(call, true); }

// Adding to an STLV tag happens in the driver; sending goes to the device.
const TEmuMethodDef kMethods[] = {
    {Method::FNSendTag, 0xFE60, TEmuAccess::Operator, FNSendTag, TagRequest},
    {Method::FNSendTagOperation, 0xFE61, TEmuAccess::Operator, FNSendTagOperation, TagRequest},
    {Method::FNBeginSTLVTag, 0, TEmuAccess::None, FNBeginSTLVTag},
    {Method::FNAddTag, 0, TEmuAccess::None, FNAddTag},
    {Method::FNSendSTLVTag, 0xFE60, TEmuAccess::Operator, FNSendSTLVTag, TagRequest},
    {Method::FNSendSTLVTagOperation, 0xFE61, TEmuAccess::Operator, FNSendSTLVTagOperation, TagRequest},
};

} // namespace

std::span<const TEmuMethodDef> EmuTagMethods() { return kMethods; }
