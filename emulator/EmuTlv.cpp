/*
 * Turns lists of fiscal tags into TLV bytes and back, using the kTags dictionary for each known
 * number's type and maximum length. Encoding goes from EncodeTags through EncodeTag to
 * TagValueBytes, which recurses through EncodeTags for STLV children. Decoding goes from
 * DecodeTags into DecodeList and DecodeValue, which call each other one nesting level deeper for
 * every STLV. CheckTag validates a tag tree before it is sent, measuring each value by encoding it
 * with TagValueBytes. The dictionary is the only state, and it is shared and read-only.
 */
#include "EmuTlv.h"

#include "CodePages.h"
#include "EmuBytes.h"
#include "EmuResultCodes.h"
#include "untUtil.h"

#include <iterator>

namespace emu {

namespace {

// The tag dictionary. Numbers not listed here decode as byte arrays and always pass CheckTag. The
// last column limits the encoded value, not the whole TLV.
const TTagInfo kTags[] = {
    {1005, "адрес оператора перевода", TagString, 256},
    {1008, "телефон или электронный адрес покупателя", TagString, 64},
    {1012, "дата, время", TagTime, 4},
    {1013, "заводской номер ККТ", TagString, 20},
    {1016, "ИНН оператора перевода", TagString, 12},
    {1017, "ИНН ОФД", TagString, 12},
    {1018, "ИНН пользователя", TagString, 12},
    {1020, "сумма расчета, указанного в чеке (БСО)", TagVLN, 6},
    {1023, "количество предмета расчета", TagFVLNCode, 8},
    {1026, "наименование оператора перевода", TagString, 64},
    {1030, "наименование предмета расчета", TagString, 128},
    {1037, "регистрационный номер ККТ", TagString, 20},
    {1038, "номер смены", TagUInt32, 4},
    {1040, "номер ФД", TagUInt32, 4},
    {1041, "номер ФН", TagString, 16},
    {1044, "операция платежного агента", TagString, 24},
    {1054, "признак расчета", TagByte, 1},
    {1057, "признак агента", TagByte, 1},
    {1062, "системы налогообложения", TagByte, 1},
    {1073, "телефон платежного агента", TagString, 19},
    {1074, "телефон оператора по приему платежей", TagString, 19},
    {1075, "телефон оператора перевода", TagString, 19},
    {1077, "ФП документа", TagUInt32, 4},
    {1079, "цена за единицу предмета расчета", TagVLN, 6},
    {1082, "сумма по чеку безналичными", TagVLN, 6},
    {1084, "дополнительный реквизит пользователя", TagSTLV, 328},
    {1085, "наименование дополнительного реквизита пользователя", TagString, 64},
    {1086, "значение дополнительного реквизита пользователя", TagString, 256},
    {1097, "количество непереданных ФД", TagUInt32, 4},
    {1098, "дата первого из непереданных ФД", TagTime, 4},
    {1101, "код причины перерегистрации", TagByte, 1},
    {1117, "адрес электронной почты отправителя чека", TagString, 64},
    {1162, "код товара", TagByteArray, 32},
    {1171, "телефон поставщика", TagString, 19},
    {1173, "тип коррекции", TagByte, 1},
    {1178, "дата совершения корректируемого расчета", TagTime, 4},
    {1179, "номер предписания налогового органа", TagString, 32},
    {1205, "коды причин изменения сведений о ККТ", TagUInt32, 4},
    {1212, "признак предмета расчета", TagByte, 1},
    {1214, "признак способа расчета", TagByte, 1},
    {1222, "признак агента по предмету расчета", TagByte, 1},
    {1223, "данные агента", TagSTLV, 512},
    {1224, "данные поставщика", TagSTLV, 512},
    {1225, "наименование поставщика", TagString, 256},
    {1226, "ИНН поставщика", TagString, 12},
    {1227, "покупатель (клиент)", TagString, 256},
    {1228, "ИНН покупателя (клиента)", TagString, 12},
    {1235, "сведения об оплате в безналичном порядке", TagSTLV, 1024},
    {1236, "признак способа оплаты в безналичном порядке", TagByte, 1},
    {1237, "идентификаторы безналичной оплаты", TagString, 256},
    {1238, "дополнительные сведения о безналичной оплате", TagString, 256},
    {1243, "дата рождения покупателя (клиента)", TagString, 10},
    {1244, "гражданство", TagString, 3},
    {1245, "код вида документа, удостоверяющего личность", TagString, 2},
    {1246, "данные документа, удостоверяющего личность", TagString, 64},
    {1254, "адрес покупателя (клиента)", TagString, 256},
    {1256, "сведения о покупателе (клиенте)", TagSTLV, 1024},
    {1260, "отраслевой реквизит предмета расчета", TagSTLV, 512},
    {1261, "отраслевой реквизит чека", TagSTLV, 512},
    {1262, "идентификатор ФОИВ", TagString, 3},
    {1263, "дата документа основания", TagString, 10},
    {1264, "номер документа основания", TagString, 32},
    {1265, "значение отраслевого реквизита", TagString, 256},
    {1270, "операционный реквизит чека", TagSTLV, 144},
    {1271, "идентификатор операции", TagByte, 1},
    {1272, "данные операции", TagString, 64},
    {1273, "дата, время операции", TagTime, 4},
    {1290, "признаки условий применения ККТ", TagUInt32, 4},
    {1291, "дробное количество маркированного товара", TagSTLV, 48},
    {1293, "числитель", TagVLN, 8},
    {1294, "знаменатель", TagVLN, 8},
    {2108, "мера количества предмета расчета", TagByte, 1},
};

bool IsFVLN(int type) { return type == TagFVLN || type == TagFVLNCode; }

// Returns the byte width of the fixed-length types and -1 for the rest. Callers act only on a
// positive result.
int FixedSize(int type)
{
    switch (type) {
    case TagByte: return 1;
    case TagUInt16: return 2;
    case TagUInt32: return 4;
    case TagTime: return 4;
    default: return -1;
    }
}

// The fewest bytes that hold the number (at least one).
QByteArray MinimalLittleEndian(quint64 value)
{
    // Widens from one byte while higher bytes remain non-zero. For 0x1234, size 1 leaves 0x12
    // above, size 2 leaves 0, so the result is the two bytes 34 12. Zero still takes one byte.
    int size = 1;
    while (size < 8 && (value >> (8 * size)) != 0)
        ++size;
    return LittleEndian(value, size);
}

QByteArray FVLNBytes(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Counts the digits after the point. For "12.345", point is 2, so places = 6 - 2 - 1 = 3, and
    // digits becomes "12345", encoded as 03 39 30.
    const int places = point < 0 ? 0 : int(text.size() - point - 1);
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    return QByteArray(1, char(places)) + MinimalLittleEndian(digits.toULongLong());
}

QString FVLNText(const QByteArray &value)
{
    // Byte 0 holds the decimal places and the rest holds the digits. DecodeValue only calls this
    // with at least two bytes.
    const int places = quint8(value.at(0));
    QString digits = QString::number(FromLittleEndian(value, 1, int(value.size() - 1)));
    if (places == 0)
        return digits;
    // Padding to places + 1 keeps at least one digit before the point. Bytes 02 05 give "5",
    // padded to "005", which yields "0.05".
    digits = digits.rightJustified(places + 1, QLatin1Char('0'));
    return digits.left(digits.size() - places) + QLatin1Char('.') + digits.right(places);
}

// Reads from the last byte down, shifting each into place. The bytes 34 12 give 0x1234. Callers
// keep the view to at most 8 bytes so no byte is shifted out.
quint64 ReadLittleEndian(QByteArrayView bytes)
{
    quint64 value = 0;
    for (qsizetype i = bytes.size(); i-- > 0;)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// Forward declaration, because DecodeList and DecodeValue call each other for nested STLV tags.
bool DecodeList(QByteArrayView data, int depth, QList<TEmuTag> &tags);

// One value into the tag: known tags by their dictionary type, STLV tags
// into their children while the nesting allows another level.
bool DecodeValue(int number, QByteArrayView value, int depth, TEmuTag &tag)
{
    const TTagInfo *info = FindTagInfo(number);
    tag.number = number;
    // An unknown number falls back to a byte array, so any value length is accepted for it.
    tag.type = info ? info->type : TagByteArray;
    const int fixed = FixedSize(tag.type);
    if (fixed > 0 && value.size() != fixed)
        return false;
    // VLN takes 1 to 8 bytes. FVLN takes 2 to 9 bytes, that is, the places byte plus up to 8 digit
    // bytes.
    if ((tag.type == TagVLN && (value.isEmpty() || value.size() > 8))
        || (IsFVLN(tag.type) && (value.size() < 2 || value.size() > 9)))
        return false;
    switch (tag.type) {
    case TagByte: case TagUInt16: case TagUInt32: case TagBitField:
        if (value.size() > 8)
            return false;
        // Integer values are stored as qulonglong, and TagValueBytes reads them back with
        // toULongLong.
        tag.value = qulonglong(ReadLittleEndian(value));
        return true;
    case TagVLN:
        // A VLN is kept as decimal text, which TagValueBytes parses back.
        tag.value = QString::number(ReadLittleEndian(value));
        return true;
    case TagTime:
        tag.value = QVariant::fromValue(UnixToDateTime(qint64(ReadLittleEndian(value))));
        return true;
    case TagString:
        tag.value = Cp866ToString(value.toByteArray());
        return true;
    case TagSTLV:
        // Top-level tags have depth 0 and each STLV's children have depth + 1. An STLV met at
        // depth kMaxStlvDepth fails the whole decode.
        return depth < kMaxStlvDepth && DecodeList(value, depth + 1, tag.children);
    default:
        if (IsFVLN(tag.type))
            tag.value = FVLNText(value.toByteArray());
        else
            tag.value = value.toByteArray();
        return true;
    }
}

// The TLVs of data, each decoded in place: no level copies its value.
bool DecodeList(QByteArrayView data, int depth, QList<TEmuTag> &tags)
{
    qsizetype at = 0;
    while (at < data.size()) {
        // Every TLV needs a 4-byte header: the number, then the length, each as 16 bits
        // little-endian.
        if (data.size() - at < 4)
            return false;
        const int number = int(ReadLittleEndian(data.sliced(at, 2)));
        const qsizetype length = qsizetype(ReadLittleEndian(data.sliced(at + 2, 2)));
        // Tag number 0 is refused, as is a length running past the data's end. The bytes 1E 04 01
        // 00 01 give tag 1054, length 1, value 1, and the next TLV starts 5 bytes on.
        if (number == 0 || data.size() - at - 4 < length)
            return false;
        // The new list element is filled in place. Once a tag fails, the whole list is discarded
        // by DecodeTags, so its half-filled entry is never seen.
        if (!DecodeValue(number, data.sliced(at + 4, length), depth, tags.emplace_back()))
            return false;
        at += 4 + length;
    }
    return true;
}

} // namespace

// Linear search that returns the first entry with the number.
const TTagInfo *FindTagInfo(int number)
{
    for (const TTagInfo &info : kTags)
        if (info.number == number)
            return &info;
    return nullptr;
}

int CheckTag(const TEmuTag &tag)
{
    // Children are checked first, depth-first, and the first failing code is returned unchanged.
    for (const TEmuTag &child : tag.children)
        if (const int code = CheckTag(child))
            return code;
    const TTagInfo *info = FindTagInfo(tag.number);
    if (!info)
        return ResOk;
    // The two FVLN variants count as the same type.
    const bool sameType = info->type == tag.type || (IsFVLN(info->type) && IsFVLN(tag.type));
    // The length is that of the encoded value, so for an STLV it includes its children's headers.
    if (!sameType || TagValueBytes(tag).size() > info->maxLength)
        return ResBadParameter;
    return ResOk;
}

QByteArray TagValueBytes(const TEmuTag &tag)
{
    switch (tag.type) {
    case TagByte: case TagUInt16: case TagUInt32:
        // Byte, UInt16 and UInt32 always take their full fixed width, even for small values.
        return LittleEndian(tag.value.toULongLong(), FixedSize(tag.type));
    case TagBitField:
        return MinimalLittleEndian(tag.value.toULongLong());
    case TagVLN:
        return MinimalLittleEndian(tag.value.toString().toULongLong());
    case TagTime:
        return LittleEndian(quint64(DateTimeToUnix(tag.value.value<TDateTime>())), 4);
    case TagString:
        return StringToCp866(tag.value.toString());
    case TagSTLV:
        return EncodeTags(tag.children);
    default:
        if (IsFVLN(tag.type))
            return FVLNBytes(tag.value.toString());
        return tag.value.toByteArray();
    }
}

// The value length is written in two bytes, after the number.
QByteArray EncodeTag(const TEmuTag &tag)
{
    const QByteArray value = TagValueBytes(tag);
    return LittleEndian(quint64(tag.number), 2) + LittleEndian(quint64(value.size()), 2) + value;
}

QByteArray EncodeTags(const QList<TEmuTag> &tags)
{
    // An empty list encodes to an empty array.
    QByteArray data;
    for (const TEmuTag &tag : tags)
        data += EncodeTag(tag);
    return data;
}

std::optional<QList<TEmuTag>> DecodeTags(const QByteArray &data)
{
    QList<TEmuTag> tags;
    // Any failure anywhere in the tree yields nullopt rather than a partial list. Empty data
    // yields an empty list.
    if (!DecodeList(data, 0, tags))
        return std::nullopt;
    return tags;
}

} // namespace emu
