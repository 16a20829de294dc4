// Memory dumps: the device sends one of its memories as a stream of 32-byte
// blocks (the last one may be shorter).

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFirmware.h"
#include "EmuResultCodes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

namespace {

// Translates in the "Emulator" context shared with the other emulator texts.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// Each GetData call hands out one block of this many bytes, and the block count DampRequest
// reports is in these units.
constexpr int kBlockSize = 32;

// Guards blockHook, which SetDumpBlockHook may replace while GetData runs.
std::mutex hookLock;
std::function<void(int)> blockHook;

// Filler for the images the emulator does not keep: the same bytes for the
// same seed and size.
QByteArray Pattern(quint32 seed, int size)
{
    QByteArray bytes(size, '\0');
    // A linear congruential step; forcing the low bit keeps the start odd and never zero, and each
    // byte is taken from bits 16 to 23 of the next state.
    quint32 x = seed | 1;
    for (char &byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = char((x >> 16) & 0xFF);
    }
    return bytes;
}

// The memory of the device code on this model, or nothing (51).
std::optional<QByteArray> Memory(TEmuCall &call, int code, QString &description)
{
    const TEmuState &s = call.State();
    // fm is true for models without fiscal storage, the ones that keep a fiscal memory instead.
    const bool fm = !call.Model().hasFiscalStorage;
    const bool core = call.Model().CashCore();
    switch (code) {
    case 1:
    case 2:
        if (!fm)
            return std::nullopt;
        // Both stores hold the same records.
        description = code == 1 ? T("Накопитель ФП1") : T("Накопитель ФП2");
        // The fiscal memory records go out as compact JSON rather than as a byte image.
        return QJsonDocument(emu::FiscalMemoryToJson(s.fm)).toJson(QJsonDocument::Compact);
    case 3: {
        // Seconds, minutes, hours, day, month, year (two digits) in BCD.
        description = T("Часы");
        const QDateTime now = call.DeviceNow();
        // Each value becomes two decimal digits in one byte, so 45 minutes gives 0x45; the six
        // bytes are padded with zeros to 16.
        const auto bcd = [](int v) { return char(((v / 10) << 4) | (v % 10)); };
        QByteArray clock;
        for (int v : {now.time().second(), now.time().minute(), now.time().hour(), now.date().day(),
                      now.date().month(), now.date().year() % 100})
            clock.append(bcd(v));
        return clock.leftJustified(16, '\0');
    }
    case 4: {
        description = T("Энергонезависимая память");
        QJsonObject tables;
        // Each table becomes a JSON array of its rows keyed by its table number, so the dump
        // follows every table write.
        for (auto it = s.tables.cbegin(); it != s.tables.cend(); ++it) {
            QJsonArray rows;
            for (const QVector<QVariant> &row : it.value())
                rows.append(QJsonArray::fromVariantList(QVariantList(row.cbegin(), row.cend())));
            tables.insert(QString::number(it.key()), rows);
        }
        return QJsonDocument(tables).toJson(QJsonDocument::Compact);
    }
    case 6:
        description = T("Память программ");
        return emu::ProgramMemory(s);
    case 7: {
        // Working values: mode, shift, last document, open receipt type.
        description = T("Оперативная память");
        // 1 + 1 + 4 + 4 + 1 = 11 little-endian bytes, padded with zeros to 1024, which makes 32
        // blocks.
        QByteArray ram = emu::LittleEndian(quint64(s.mode), 1) + emu::LittleEndian(quint64(s.advancedMode), 1)
                         + emu::LittleEndian(quint64(s.sessionNumber), 4)
                         + emu::LittleEndian(quint64(s.documentNumber), 4)
                         + emu::LittleEndian(quint64(s.receiptType), 1);
        return ram.leftJustified(1024, '\0');
    }
    case 8:
        if (!core)
            return std::nullopt;
        description = T("Образ файловой системы");
        // The cash core images are filler from a fixed seed per code, so repeated dumps of one
        // code give the same bytes.
        return Pattern(0x0808u, 8 * 1024);
    case 9:
        if (!core)
            return std::nullopt;
        description = T("Образ uLinux");
        return Pattern(0x0909u, 12 * 1024);
    case 10:
        if (!core)
            return std::nullopt;
        description = T("Исполняемый файл ПО");
        return Pattern(0x0A0Au, 6 * 1024);
    case 0x86:
        if (!core)
            return std::nullopt;
        description = T("Память программ КЯ");
        return emu::ProgramMemory(s);
    default:
        return std::nullopt;
    }
}

// Opens a stream of the chosen memory, replacing any stream already open, and reports how many
// blocks it holds.
int DampRequest(TEmuCall &call)
{
    const int code = call.Int(Prop::DeviceCode);
    QString description;
    const auto memory = Memory(call, code, description);
    if (!memory)
        return emu::ResBadParameter;
    TEmuFirmwareRun &run = call.State().fwRun;
    // An empty memory opens no stream, so a following GetData fails with ResWrongMode.
    run.streamOpen = !memory->isEmpty();
    run.streamDevice = code;
    run.streamDescription = description;
    run.streamData = *memory;
    run.streamNext = 0;
    call.Set(Prop::DeviceCodeDescription, description);
    // Rounds up: 1024 bytes give 32 blocks, the 16-byte clock gives 1.
    call.Set(Prop::DataBlockNumber, int((memory->size() + kBlockSize - 1) / kBlockSize));
    call.Answer(emu::LittleEndian(quint64(code), 1));
    return emu::ResOk;
}

int GetData(TEmuCall &call)
{
    TEmuFirmwareRun &run = call.State().fwRun;
    // Reading fails when no stream is open, whether it was never opened, was read to its end or
    // was interrupted.
    if (!run.streamOpen)
        return emu::ResWrongMode;
    // Blocks are numbered from 0; the last one is shorter when the size is not a multiple of 32.
    const QByteArray block = run.streamData.mid(qsizetype(run.streamNext) * kBlockSize, kBlockSize);
    // The hook is copied under the lock and called without it, with the number of the block about
    // to be returned.
    std::function<void(int)> hook;
    {
        std::lock_guard lock(hookLock);
        hook = blockHook;
    }
    if (hook)
        hook(run.streamNext);
    call.Set(Prop::DeviceCode, run.streamDevice);
    call.Set(Prop::DeviceCodeDescription, run.streamDescription);
    // Here DataBlockNumber is the index of this block, unlike the block count DampRequest stores
    // there.
    call.Set(Prop::DataBlockNumber, run.streamNext);
    // One character a byte, or hexadecimal text like TransferBytes.
    call.Set(Prop::DataBlock,
             call.Int(Prop::BinaryConversion) == 1 ? emu::ToHexText(block) : QString::fromLatin1(block));
    // The answer is the device code byte, the block number as two little-endian bytes, then the
    // block itself.
    call.Answer(emu::LittleEndian(quint64(run.streamDevice), 1) + emu::LittleEndian(quint64(run.streamNext), 2)
                + block);
    ++run.streamNext;
    // The stream ends with its last block.
    if (qsizetype(run.streamNext) * kBlockSize >= run.streamData.size()) {
        run.streamOpen = false;
        // Dropping the data frees the copy; for the 16-byte clock the stream closes right after
        // block 0.
        run.streamData.clear();
    }
    return emu::ResOk;
}

int InterruptDataStream(TEmuCall &call)
{
    TEmuFirmwareRun &run = call.State().fwRun;
    // Succeeds whether or not a stream is open.
    run.streamOpen = false;
    run.streamData.clear();
    return emu::ResOk;
}

// All three commands need the system administrator's password; only DampRequest sends request
// data, the device code as one byte.
const TEmuMethodDef kMethods[] = {
    {Method::DampRequest, 0x01, TEmuAccess::SysAdmin, DampRequest,
     [](TEmuCall &call) { return emu::LittleEndian(quint64(call.Int(Prop::DeviceCode)), 1); }},
    {Method::GetData, 0x02, TEmuAccess::SysAdmin, GetData},
    {Method::InterruptDataStream, 0x03, TEmuAccess::SysAdmin, InterruptDataStream},
};

} // namespace

std::span<const TEmuMethodDef> EmuDumpMethods() { return kMethods; }

// Returns the hook it replaced, so a caller can put it back; an empty function removes the hook.
std::function<void(int)> emu::SetDumpBlockHook(std::function<void(int)> hook)
{
    std::lock_guard lock(hookLock);
    std::swap(blockHook, hook);
    return hook;
}
