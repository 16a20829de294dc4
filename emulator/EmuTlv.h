#pragma once
// The fiscal data formats of the tags: the dictionary of known tags (number,
// name, type, maximum length), the checks of a tag sent, and one TLV encoder
// and decoder shared by the single sends, the STLV structures and the TLV
// text the driver hands out.
//
// Format: the tag number and the value's length each in 16 bits, least
// significant byte first, then the value. Byte/UInt16/UInt32: fixed length;
// VLN: as many bytes as the number needs; FVLN: one byte of decimal places,
// then the digits as VLN; UnixTime: 4 bytes of seconds; strings in code page
// 866; STLV: the TLV of its children; bit fields and byte arrays as they are.

#include "EmuDevice.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace emu {

// Tag types beyond those of TEmuTagType: the FVLN code the driver takes in
// TagType, and a plain byte array.
enum : int { TagFVLNCode = 11, TagByteArray = 9 };

struct TTagInfo {
    int number;
    const char *name;
    int type;          // a TEmuTagType value (FVLN as TagFVLNCode)
    int maxLength;     // of the encoded value, in bytes
};

// The dictionary entry of a tag number, or null when the tag is unknown.
const TTagInfo *FindTagInfo(int number);

// ResOk, or ResBadParameter when a known tag comes with another type or a
// value longer than its maximum (children of an STLV included).
int CheckTag(const TEmuTag &tag);

// The value's bytes and the whole TLV of a tag.
QByteArray TagValueBytes(const TEmuTag &tag);
QByteArray EncodeTag(const TEmuTag &tag);
QByteArray EncodeTags(const QList<TEmuTag> &tags);

// STLV tags nest this many levels at most; deeper data is refused.
constexpr int kMaxStlvDepth = 4;

// Decodes a list of TLVs: known tags by their dictionary type (STLV tags
// into their children), unknown ones as byte arrays. Nothing when the
// lengths do not add up, a value does not fit its type or STLV tags nest
// deeper than kMaxStlvDepth.
std::optional<QList<TEmuTag>> DecodeTags(const QByteArray &data);

} // namespace emu
