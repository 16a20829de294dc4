// Firmware area: firmware files, the background transfer of an update, the
// boot loader, and what the status reports of the firmware.

#include "EmuFirmware.h"

#include "DriverClock.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuLink.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <array>

namespace {

// Routes each user-facing message of this file through the application's translators under the
// "Emulator" context.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// ParseFirmwareFile refuses anything shorter than this, and the payload always starts at this
// offset, right after the header CRC.
constexpr int kHeaderSize = 32;
// Written at offset 4. On parsing, any other value reads as a damaged header, the same as a bad
// header CRC.
constexpr int kFormat = 1;
// The version field is exactly this wide in the file. A saved softVersion longer than this is
// refused by FirmwareFromJson.
constexpr int kVersionSize = 8;
// A firmware file the driver reads at most.
constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;
const QByteArray kMagic = QByteArrayLiteral("ZFWI");

// The mode the status reports while the device waits in its boot loader.
constexpr int kLoaderMode = 0;

// The version that ReadLoaderVersion reports for each model. An enum value not listed here falls
// through to an empty string.
QString LoaderVersionOf(TEmuModel model)
{
    switch (model) {
    case TEmuModel::Classic: return QStringLiteral("2.1");
    case TEmuModel::CashCore: return QStringLiteral("3.4");
    case TEmuModel::FiscalMemory: return QStringLiteral("1.7");
    }
    return QString();
}

} // namespace

namespace emu {

// The 256-entry table is built once, by the lambda on the first call, and the language makes that
// initialization thread-safe. Each byte then indexes the table with the low byte of crc xor byte.
// Empty input returns 0, because the start value and the final xor cancel.
quint32 Crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The header is built field by field in offset order: 4 magic, 2 format, 2 model, 8 version, 2
// year, 1 month, 1 day, 4 size and 4 payload CRC, which makes 28 bytes. The header CRC then brings
// it to 32. Moving or adding a field shifts every offset that ParseFirmwareFile reads.
QByteArray MakeFirmwareFile(const TEmuFirmwareImage &image)
{
    QByteArray header = kMagic;
    header += LittleEndian(kFormat, 2);
    header += LittleEndian(quint64(image.modelId), 2);
    // A 10-character version keeps its first 8 characters. A 3-character one gets 5 zero bytes.
    // Either way the field is exactly 8 bytes.
    header += image.version.toLatin1().left(kVersionSize).leftJustified(kVersionSize, '\0');
    header += LittleEndian(quint64(image.date.year()), 2);
    header += char(image.date.month());
    header += char(image.date.day());
    header += LittleEndian(quint64(image.payload.size()), 4);
    header += LittleEndian(Crc32(image.payload), 4);
    // The CRC is taken over the header as built so far, bytes 0..27, so it must be the last field
    // appended.
    header += LittleEndian(Crc32(header), 4);
    return header + image.payload;
}

// Checks run cheapest first: size and magic, then header CRC and format, then the fields and the
// declared size, and last the CRC over the whole payload. error is written only on failure.
std::optional<TEmuFirmwareImage> ParseFirmwareFile(const QByteArray &file, QString &error)
{
    if (file.size() < kHeaderSize || !file.startsWith(kMagic)) {
        error = T("не файл прошивки");
        return std::nullopt;
    }
    // The header CRC is checked before any field is trusted. A flipped bit in the model or size
    // field therefore reports a damaged header, not a wrong model.
    if (FromLittleEndian(file, 28, 4) != Crc32(file.left(28)) || FromLittleEndian(file, 4, 2) != kFormat) {
        error = T("заголовок поврежден");
        return std::nullopt;
    }
    TEmuFirmwareImage image;
    image.modelId = int(FromLittleEndian(file, 6, 2));
    const QByteArray version = file.mid(8, kVersionSize);
    // The version ends at the first zero byte, or takes all 8 bytes when there is none. For
    // example, "2.5" followed by five zeros gives "2.5".
    image.version = QString::fromLatin1(version.left(version.indexOf('\0') < 0 ? kVersionSize : version.indexOf('\0')));
    // The quint8 cast keeps month and day bytes above 127 from going negative. An impossible date
    // such as month 13 gives an invalid QDate, which is refused below.
    image.date = QDate(int(FromLittleEndian(file, 16, 2)), quint8(file[18]), quint8(file[19]));
    const quint64 size = FromLittleEndian(file, 20, 4);
    // The declared size must equal exactly the bytes after the header: a 1056-byte file needs size
    // 1024. Extra or missing bytes are refused, and so are an empty payload and an empty version.
    if (!image.date.isValid() || image.version.isEmpty() || size == 0 || size != quint64(file.size() - kHeaderSize)) {
        error = T("заголовок поврежден");
        return std::nullopt;
    }
    image.payload = file.mid(kHeaderSize);
    if (Crc32(image.payload) != FromLittleEndian(file, 24, 4)) {
        error = T("неверная контрольная сумма");
        return std::nullopt;
    }
    return image;
}

// An explicit port setting wins. Otherwise connection type 6 maps to TCP and every other value to
// RS-232.
int ReportedPort(const TEmuState &state, int connectionType)
{
    if (state.firmware.port != PortByConnection)
        return state.firmware.port;
    return connectionType == 6 ? PortTcp : PortRS232;
}

int ReportedPort(TEmuCall &call) { return ReportedPort(call.State(), call.Int(Prop::ConnectionType)); }

QString SoftVersion(const TEmuState &state)
{
    // An empty stored version means no update has written one, so the model's built-in version is
    // reported.
    return state.firmware.softVersion.isEmpty() ? ModelDef(state.model).softVersion : state.firmware.softVersion;
}

// Returns the last written program, or else an image that depends only on the model id. The same
// model therefore always yields the same 16 KiB.
QByteArray ProgramMemory(const TEmuState &state)
{
    if (!state.firmware.program.isEmpty())
        return state.firmware.program;
    // The factory image: 16 KiB drawn from the model's number.
    QByteArray image(16 * 1024, '\0');
    // Each loop step is an xorshift with shifts 13, 17 and 5, and the low byte of the state
    // becomes the next image byte.
    quint32 x = 0x9E3779B9u ^ quint32(ModelDef(state.model).id);
    for (char &byte : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = char(x & 0xFF);
    }
    return image;
}

// softVersion and program are written only when set. A device never updated saves without them and
// loads back with the model's version and factory image. The other four fields are always written.
QJsonObject FirmwareToJson(const TEmuFirmwareState &fw)
{
    QJsonObject o;
    if (!fw.softVersion.isEmpty())
        o.insert(QStringLiteral("softVersion"), fw.softVersion);
    if (!fw.program.isEmpty())
        o.insert(QStringLiteral("program"), QString::fromLatin1(fw.program.toBase64()));
    o.insert(QStringLiteral("loader"), fw.loader);
    o.insert(QStringLiteral("port"), fw.port);
    o.insert(QStringLiteral("fnVersion"), fw.fnVersion);
    o.insert(QStringLiteral("sdCard"), fw.sdCard);
    return o;
}

// fw is reset to defaults first, so any key missing from the object keeps a new device's value.
bool FirmwareFromJson(const QJsonObject &o, TEmuFirmwareState &fw, QString &error)
{
    fw = TEmuFirmwareState();
    fw.softVersion = o.value(QStringLiteral("softVersion")).toString();
    // A missing "program" key decodes to an empty array, which means the factory image. Malformed
    // Base64 fails the whole load.
    const auto program = QByteArray::fromBase64Encoding(o.value(QStringLiteral("program")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Ports outside PortByConnection..PortMainBoard are refused here rather than clamped, unlike
    // EmuApplyHardware.
    const int port = o.value(QStringLiteral("port")).toInt(PortByConnection);
    if (fw.softVersion.size() > kVersionSize || !program || program.decoded.size() > kMaxFileSize
        || port < PortByConnection || port > PortMainBoard) {
        error = QStringLiteral("firmware out of range");
        return false;
    }
    fw.program = program.decoded;
    fw.port = port;
    fw.loader = o.value(QStringLiteral("loader")).toBool();
    // A missing fnVersion keeps the default set by the reset above. Longer text is cut to 64
    // characters, the same limit EmuApplyHardware uses.
    fw.fnVersion = o.value(QStringLiteral("fnVersion")).toString(fw.fnVersion).left(64);
    fw.sdCard = o.value(QStringLiteral("sdCard")).toBool(true);
    return true;
}

} // namespace emu

// ---- The transfer -------------------------------------------------------

TEmuFirmwareTransfer::~TEmuFirmwareTransfer() { Shutdown(); }

// FLock is held across the Running check and the launch, so two callers cannot both start a
// thread. A finished thread is joined before FThread is reassigned, because assigning to a
// joinable std::thread terminates the program.
bool TEmuFirmwareTransfer::Start(std::shared_ptr<TEmuDevice> device, TEmuFirmwareImage image)
{
    std::lock_guard lock(FLock);
    if (FStatus.load() == Running)
        return false;
    // The last transfer has set its status: its thread has nothing left to do.
    if (FThread.joinable())
        FThread.join();
    // Percent, message and cancel flag are reset before FStatus becomes Running. Message therefore
    // never shows the previous transfer's text or percent.
    FCancel = false;
    FPercent = 0;
    FMessage.clear();
    FStatus = Running;
    // Device and image are moved into the thread. The shared_ptr keeps the device alive until Run
    // returns.
    FThread = std::thread(&TEmuFirmwareTransfer::Run, this, std::move(device), std::move(image));
    return true;
}

// Sets Failed without touching any thread. UpdateFirmware calls it only after its own check that
// no transfer is running.
void TEmuFirmwareTransfer::Refuse(const QString &message) { Finish(Failed, message); }

// Only raises the flag. Run sees it at the start of its next block, so a transfer already past its
// last block still completes.
void TEmuFirmwareTransfer::Cancel() { FCancel = true; }

// The thread is moved out under the lock and joined outside it, because Run's Finish takes FLock.
void TEmuFirmwareTransfer::Shutdown()
{
    std::thread thread;
    {
        std::lock_guard lock(FLock);
        FCancel = true;
        thread = std::move(FThread);
    }
    if (thread.joinable())
        thread.join();
}

// While a transfer runs, the text is built from the live percent. Otherwise it is the message
// Finish stored, which is empty before any transfer.
QString TEmuFirmwareTransfer::Message() const
{
    std::lock_guard lock(FLock);
    if (FStatus.load() == Running)
        return T("Передано %1%").arg(FPercent.load());
    return FMessage;
}

// The message is stored before the status changes. A reader that sees the new status then finds
// the matching text.
void TEmuFirmwareTransfer::Finish(int status, const QString &message)
{
    {
        std::lock_guard lock(FLock);
        FMessage = message;
    }
    FStatus = status;
}

// Each block only checks the cancel flag and the link, sleeps kBlockDelay and advances the
// percent. The image enters the state in one Modify after the last block. For example, 2500 bytes
// give 3 blocks and percents 33, 66 and 100.
void TEmuFirmwareTransfer::Run(std::shared_ptr<TEmuDevice> device, TEmuFirmwareImage image)
{
    const qsizetype size = image.payload.size();
    // Block count rounds up: 2048 bytes give 2 blocks, 2049 give 3.
    const qsizetype blocks = (size + kBlockSize - 1) / kBlockSize;
    for (qsizetype block = 0; block < blocks; ++block) {
        if (FCancel) {
            Finish(Cancelled, T("Обновление прошивки прервано"));
            return;
        }
        if (!device->Online()) {
            Finish(Failed, T("Ошибка: нет связи с ККТ"));
            return;
        }
        // The first block puts the device into its boot loader; it leaves it
        // only when a whole image has been written.
        if (block == 0 && !device->Modify([](TEmuState &s) {
                s.firmware.loader = true;
                s.fwRun.streamOpen = false;
            })) {
            Finish(Failed, T("Ошибка: нет связи с ККТ"));
            return;
        }
        DriverSleep(kBlockDelay);
        // The percent is set after the block's delay, so it reads 100 only once the last block has
        // waited. The status stays Running until Finish below.
        FPercent = int((block + 1) * 100 / blocks);
    }
    // On a lost link, loader stays true, so EmuRefusedInLoader keeps refusing most methods. On
    // success, version, program, loader flag and date change together in one Modify.
    const bool written = device->Online() && device->Modify([&image](TEmuState &s) {
        s.firmware.softVersion = image.version;
        s.firmware.program = image.payload;
        s.firmware.loader = false;
        s.softDate = image.date;
    });
    if (written)
        Finish(Done, T("Обновление прошивки завершено"));
    else
        Finish(Failed, T("Ошибка: нет связи с ККТ"));
}

// ---- Device and driver methods --------------------------------------------

bool EmuRefusedInLoader(TEmuCall &call, Method method, int &code)
{
    // Nothing is refused without a device, or when the state is not in the loader.
    if (!call.HasDevice() || !call.State().firmware.loader)
        return false;
    // Connect and ReadLoaderVersion behave as usual. The two status queries run and then get the
    // loader's mode. Every other method gets ResWrongMode.
    switch (method) {
    case Method::Connect:
    case Method::ReadLoaderVersion:
        return false;
    case Method::GetECRStatus:
    case Method::GetShortECRStatus: {
        // The loader answers the status with its own mode.
        code = FindEmuMethod(method)->run(call);
        call.Set(Prop::ECRMode, kLoaderMode);
        call.Set(Prop::ECRModeDescription, T("Режим загрузчика"));
        call.Set(Prop::ECRAdvancedMode, 0);
        return true;
    }
    default:
        code = emu::ResWrongMode;
        return true;
    }
}

// The three dialog fields are compared first, so an unchanged dialog makes no Modify call. The
// port is clamped and fnVersion cut to 64, the same bounds FirmwareFromJson keeps.
void EmuApplyHardware(TEmuDevice &device, const TEmuDialogData &data)
{
    TEmuFirmwareState fw = device.State().firmware;
    if (fw.port == data.reportedPort && fw.fnVersion == data.fnVersion && fw.sdCard == data.sdCard)
        return;
    device.Modify([&data](TEmuState &s) {
        s.firmware.port = qBound(int(PortByConnection), data.reportedPort, int(PortMainBoard));
        s.firmware.fnVersion = data.fnVersion.left(64);
        s.firmware.sdCard = data.sdCard;
    });
}

namespace {

// Checks run in order: busy, method, file, image, device, model, port. Every refusal after the
// busy check goes through Refuse, so UpdateFirmwareStatus reads Failed with a reason. A busy
// answer leaves the running transfer's status untouched.
int UpdateFirmware(TEmuCall &call)
{
    TEmuFirmwareTransfer &transfer = call.World().FirmwareTransfer();
    if (transfer.Status() == TEmuFirmwareTransfer::Running)
        return emu::ResPortBusy;
    const int method = call.Int(Prop::UpdateFirmwareMethod);
    if (method != 0 && method != 1) {
        transfer.Refuse(T("Неизвестный метод обновления прошивки"));
        return emu::ResBadProperty;
    }
    QFile file(call.Str(Prop::FileName));
    // A file larger than kMaxFileSize is refused before its contents are read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) {
        transfer.Refuse(T("Ошибка: не удалось прочитать файл прошивки"));
        return emu::ResFileError;
    }
    QString error;
    const auto image = emu::ParseFirmwareFile(file.readAll(), error);
    if (!image) {
        transfer.Refuse(T("Ошибка: неверный файл прошивки (%1)").arg(error));
        return emu::ResFileError;
    }
    const auto point = emu::EndpointOf(call.Props());
    const auto device = point ? emu::DeviceAt(call.World(), *point) : nullptr;
    if (!device || !emu::AnswersAt(*device, *point)) {
        transfer.Refuse(T("Ошибка: нет связи с ККТ"));
        return emu::ResNoLink;
    }
    int port = 0;
    int modelId = 0;
    {
        // Port and model are read under the device lock after RefreshLocked, so both come from one
        // state.
        std::lock_guard lock(device->Lock());
        device->RefreshLocked();
        port = emu::ReportedPort(device->StateLocked(), call.Int(Prop::ConnectionType));
        modelId = ModelDef(device->StateLocked().model).id;
    }
    if (image->modelId != modelId) {
        transfer.Refuse(T("Ошибка: файл прошивки для другой модели ККТ"));
        return emu::ResBadProperty;
    }
    // DFU needs the device's USB port; XMODEM a serial line (RS-232 or the
    // USB virtual COM port).
    const bool fits = method == 0 ? port == PortUsbVcom : (port == PortRS232 || port == PortUsbVcom);
    if (!fits) {
        transfer.Refuse(method == 0 ? T("Ошибка: прошивка по DFU возможна только при подключении по USB")
                                    : T("Ошибка: прошивка по XMODEM возможна только по последовательному порту"));
        return emu::ResBadProperty;
    }
    // Start can still fail if another transfer began since the busy check; that also answers
    // ResPortBusy.
    return transfer.Start(device, *image) ? emu::ResOk : emu::ResPortBusy;
}

// Answers ok whether or not a transfer runs. The outcome shows later as status Cancelled.
int CancelFirmwareUpdate(TEmuCall &call)
{
    call.World().FirmwareTransfer().Cancel();
    return emu::ResOk;
}

int ReadLoaderVersion(TEmuCall &call)
{
    call.Set(Prop::LoaderVersion, LoaderVersionOf(call.State().model));
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::UpdateFirmware, 0, TEmuAccess::None, UpdateFirmware, nullptr, false},
    {Method::CancelFirmwareUpdate, 0, TEmuAccess::None, CancelFirmwareUpdate, nullptr, false},
    {Method::ReadLoaderVersion, 0, TEmuAccess::None, ReadLoaderVersion},
};

} // namespace

// The array has static storage, so the span stays valid after the call.
std::span<const TEmuMethodDef> EmuFirmwareMethods() { return kMethods; }

// Returns true, with value set, only for the two update properties, and only once a transfer has
// started or been refused.
bool EmuFirmwareProp(TEmuWorld &world, Prop id, QVariant &value)
{
    // Before any update the properties hold what was set, like any other.
    if (world.FirmwareTransfer().Status() == TEmuFirmwareTransfer::None)
        return false;
    if (id == Prop::UpdateFirmwareStatus) {
        value = world.FirmwareTransfer().Status();
        return true;
    }
    if (id == Prop::UpdateFirmwareStatusMessage) {
        value = world.FirmwareTransfer().Message();
        return true;
    }
    return false;
}
