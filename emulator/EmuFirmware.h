#pragma once
// The firmware area of the emulated device: its firmware files, the transfer
// that writes one into a device in the background, the boot loader, and the
// SD card (formatted by the raw command FE 04).
//
// Firmware file (little-endian), 32 bytes of header, then the payload:
//   0  "ZFWI"            4  format 1 (2 bytes)   6  model id (2 bytes)
//   8  version text, 8 bytes of ASCII padded with zeros
//   16 year (2 bytes), month, day   20 payload size (4 bytes)
//   24 CRC-32 of the payload         28 CRC-32 of bytes 0..27

#include "EmuDevice.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TEmuCall;

struct TEmuFirmwareImage {
    int modelId = 0;
    QString version;      // at most 8 ASCII characters
    QDate date;
    QByteArray payload;
};

namespace emu {
// CRC-32 (reflected polynomial EDB88320h, start and final xor FFFFFFFFh).
quint32 Crc32(const QByteArray &data);
QByteArray MakeFirmwareFile(const TEmuFirmwareImage &image);
// The image of a firmware file, or nothing with the reason in error.
std::optional<TEmuFirmwareImage> ParseFirmwareFile(const QByteArray &file, QString &error);

// The interface the device reports (PortNumber of the status).
int ReportedPort(TEmuCall &call);
int ReportedPort(const TEmuState &state, int connectionType);
// The firmware version the device runs.
QString SoftVersion(const TEmuState &state);
// The program memory: what the last update wrote, or the model's factory image.
QByteArray ProgramMemory(const TEmuState &state);

// The SD card: formatting empties it (false: no card inserted).
bool SdFormat(TEmuState &state);

// Test hook: called with the block's number (0-based) each time GetData is
// about to send a dump block, on the calling thread under the device lock
// (empty: none). Returns the previous hook.
std::function<void(int block)> SetDumpBlockHook(std::function<void(int block)> hook);
} // namespace emu

struct TEmuDialogData;
// The hardware settings of the settings dialog put into the device.
void EmuApplyHardware(TEmuDevice &device, const TEmuDialogData &data);

// Whether the method is refused (code in code) because the device waits in
// its boot loader; the status there answers for the loader.
bool EmuRefusedInLoader(TEmuCall &call, Method method, int &code);

// The background transfer of the emulated driver: one at a time per world.
// Status 0 none yet, 1 running, 2 done, 3 failed, 4 cancelled.
class TEmuFirmwareTransfer {
public:
    enum { None = 0, Running = 1, Done = 2, Failed = 3, Cancelled = 4 };
    // Milliseconds the driver waits per block, and the block size.
    static constexpr int kBlockDelay = 20;
    static constexpr int kBlockSize = 1024;

    TEmuFirmwareTransfer() = default;
    ~TEmuFirmwareTransfer();   // Shutdown()
    TEmuFirmwareTransfer(const TEmuFirmwareTransfer &) = delete;
    TEmuFirmwareTransfer &operator=(const TEmuFirmwareTransfer &) = delete;

    // Starts writing the image into the device; false while one runs.
    bool Start(std::shared_ptr<TEmuDevice> device, TEmuFirmwareImage image);
    // A refused start: failed status with the reason, nothing sent.
    void Refuse(const QString &message);
    void Cancel();
    // Cancels a running transfer and waits for its thread.
    void Shutdown();

    int Status() const { return FStatus.load(); }
    QString Message() const;

private:
    void Run(std::shared_ptr<TEmuDevice> device, TEmuFirmwareImage image);
    void Finish(int status, const QString &message);

    mutable std::mutex FLock;   // guards FMessage and FThread
    std::thread FThread;
    std::atomic<int> FStatus{None};
    std::atomic<int> FPercent{0};
    std::atomic<bool> FCancel{false};
    QString FMessage;
};
