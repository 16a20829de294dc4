// The fiscal storage archive read into a file, as the driver does it: the
// control instance keeps the documents it read (FNBeginReadArchive empties
// the list, FNReadArchiveItem adds one) until FNSaveArchive writes them.
//
// FNArchiveType 0, a binary file of the emulator's own (integers least
// significant byte first):
//   "ZFNA", format 1 (2 bytes), the storage's serial number (16 bytes,
//   padded with blanks), the first and the last document number and the
//   number of documents (4 bytes each); then one record a document: number
//   (4), type (2), fiscal sign (4), TLV length (4) and the TLV, every tag as
//   FNReadFiscalDocumentTLV gives them in turn.
// FNArchiveType 1, UTF-8 text: each document as FNGetDocumentAsString gives
// it (with the tag numbers when ShowTagNumber was set as it was read), CR LF
// line ends, a blank line between documents.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuResultCodes.h"
#include "EmuTlv.h"

#include <QSaveFile>

namespace {

using namespace emu;

constexpr int kTagProductCode = 1162;
const QByteArray kMagic("ZFNA");
constexpr int kFormat = 1;
constexpr int kSerialSize = 16;

bool HasTag(const QList<TEmuTag> &tags, int number)
{
    for (const TEmuTag &tag : tags)
        if (tag.number == number || HasTag(tag.children, number))
            return true;
    return false;
}

int FNBeginReadArchive(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuArchiveReading &reading = call.Props().ArchiveReading();
    reading.items.clear();
    reading.fsSerial = FsSerial(FsCallState(call));
    return ResOk;
}

int FNReadArchiveItem(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    const TEmuState &s = FsCallState(call);
    const int number = call.Int(Prop::DocumentNumber);
    if (number < 1 || number > s.fs.archive.size())
        return FsNoData;
    const TEmuFsDocument &doc = s.fs.archive[number - 1];
    const QList<TEmuTag> tags = FsDocumentTags(s, doc);
    TEmuArchiveReading &reading = call.Props().ArchiveReading();
    reading.fsSerial = FsSerial(s);
    reading.items.append(TEmuArchiveItem{doc.number, doc.type, doc.fiscalSign, EncodeTags(tags),
                                         FsDocumentText(s, doc, call.Bool(Prop::ShowTagNumber)),
                                         HasTag(tags, kTagProductCode)});
    return ResOk;
}

QByteArray BinaryArchive(const TEmuArchiveReading &reading, const QList<const TEmuArchiveItem *> &items)
{
    QByteArray file = kMagic + LittleEndian(kFormat, 2)
                      + ToDeviceText(reading.fsSerial).left(kSerialSize).leftJustified(kSerialSize, ' ')
                      + LittleEndian(quint64(items.first()->number), 4) + LittleEndian(quint64(items.last()->number), 4)
                      + LittleEndian(quint64(items.size()), 4);
    for (const TEmuArchiveItem *item : items)
        file += LittleEndian(quint64(item->number), 4) + LittleEndian(quint64(item->type), 2)
                + LittleEndian(item->fiscalSign, 4) + LittleEndian(quint64(item->tlv.size()), 4) + item->tlv;
    return file;
}

QByteArray TextArchive(const QList<const TEmuArchiveItem *> &items)
{
    QStringList texts;
    for (const TEmuArchiveItem *item : items)
        texts.append(item->text);
    return texts.join(QStringLiteral("\r\n\r\n")).toUtf8() + "\r\n";
}

// Writes what the instance read: nothing read (or nothing left by
// MarkingOnly) answers 8 and writes no file; a file that cannot be
// written answers -3 and leaves an existing one as it was.
int FNSaveArchive(TEmuCall &call)
{
    const int type = call.Int(Prop::FNArchiveType);
    if (type != 0 && type != 1)
        return ResBadParameter;
    const TEmuArchiveReading &reading = call.Props().ArchiveReading();
    const bool markingOnly = call.Bool(Prop::MarkingOnly);
    QList<const TEmuArchiveItem *> items;
    for (const TEmuArchiveItem &item : reading.items)
        if (!markingOnly || item.productCode)
            items.append(&item);
    if (items.isEmpty())
        return FsNoData;
    const QString name = call.Str(Prop::FileName);
    if (name.isEmpty())
        return ResFileError;
    const QByteArray data = type == 0 ? BinaryArchive(reading, items) : TextArchive(items);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return ResFileError;
    return ResOk;
}

// The reading goes through the storage's document commands; saving is the
// driver's own work, without the device.
const TEmuMethodDef kMethods[] = {
    {Method::FNBeginReadArchive, 0, TEmuAccess::SysAdmin, FNBeginReadArchive},
    {Method::FNReadArchiveItem, 0, TEmuAccess::SysAdmin, FNReadArchiveItem},
    {Method::FNSaveArchive, 0, TEmuAccess::None, FNSaveArchive, nullptr, false},
};

} // namespace

std::span<const TEmuMethodDef> EmuArchiveMethods() { return kMethods; }
