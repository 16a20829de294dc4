#pragma once
// Firmware tests: firmware files in a temporary folder, and a gate on the
// driver's waits that lets the background transfer send one block at a time.

#include "DriverClock.h"
#include "EmuFirmware.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>

// While it lives, each block of a firmware transfer waits for Release()
// (at most 5 s, so a test that forgets cannot hang); other waits pass.
class TTransferGate {
public:
    TTransferGate()
    {
        SetDriverSleepHook([this](int ms) { Sleep(ms); });
    }
    ~TTransferGate()
    {
        Open();
        SetDriverSleepHook(nullptr);
    }
    void Release(int blocks = 1)
    {
        std::lock_guard lock(FLock);
        FAllowed += blocks;
        FChanged.notify_all();
    }
    void Open()
    {
        std::lock_guard lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    // Blocks that have passed the gate.
    int Passed() const
    {
        std::lock_guard lock(FLock);
        return FPassed;
    }

private:
    void Sleep(int ms)
    {
        if (ms != TEmuFirmwareTransfer::kBlockDelay)
            return;
        std::unique_lock lock(FLock);
        FChanged.wait_for(lock, std::chrono::seconds(5), [this] { return FOpen || FAllowed > 0; });
        if (FAllowed > 0)
            --FAllowed;
        ++FPassed;
    }

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    int FAllowed = 0;
    int FPassed = 0;
    bool FOpen = false;
};

// A firmware file for the model with the payload; its path in the folder.
inline QString WriteFirmwareFile(const QTemporaryDir &dir, const QString &name, const TEmuFirmwareImage &image)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(emu::MakeFirmwareFile(image));
    return path;
}

// Bytes that differ from block to block.
inline QByteArray TestPayload(int size, quint8 seed = 7)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed + i / 251) & 0xFF);
    return bytes;
}
