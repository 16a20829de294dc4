#pragma once
// What the firmware area keeps in the device: the firmware it runs, its
// program memory, whether it waits in its boot loader, the interface it
// reports, the version text of its fiscal storage and whether an SD card is
// inserted; and, never saved, the open data stream of a memory dump and the
// files written to the SD card.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The interface the status reports in PortNumber.
enum TEmuPortKind {
    PortByConnection = -1,   // RS-232 on a serial connection, TCP on a TCP one
    PortRS232 = 0,
    PortUsbVcom = 1,
    PortTcp = 2,
    PortMainBoard = 3,       // the main board's own link
};

struct TEmuFirmwareState {
    QString softVersion;             // empty: the model's
    QByteArray program;              // program memory; empty: the model's factory image
    bool loader = false;             // an update broke off: waiting in the boot loader
    int port = PortByConnection;
    QString fnVersion = QStringLiteral("fn_v_1_2_17");
    bool sdCard = true;              // an SD card is inserted
    friend bool operator==(const TEmuFirmwareState &, const TEmuFirmwareState &) = default;
};

// A file on the SD card: its type (0 loader, 1 firmware), its bytes, the next
// block number it takes and whether an empty block closed it.
struct TEmuSdFile {
    int type = 0;
    QByteArray data;
    int nextBlock = 0;
    bool closed = false;
    friend bool operator==(const TEmuSdFile &, const TEmuSdFile &) = default;
};

// Transient: lives as long as the device object.
struct TEmuFirmwareRun {
    // The memory dump being sent: device code, bytes, next block (0-based);
    // streamOpen false: none.
    bool streamOpen = false;
    int streamDevice = 0;
    QString streamDescription;
    QByteArray streamData;
    int streamNext = 0;
    // The SD card's files, oldest first (one per type).
    QList<TEmuSdFile> sdFiles;
    friend bool operator==(const TEmuFirmwareRun &, const TEmuFirmwareRun &) = default;
};

namespace emu {
// The saved form (under "firmware"); a missing or out-of-range part loads as
// a new device's.
QJsonObject FirmwareToJson(const TEmuFirmwareState &fw);
bool FirmwareFromJson(const QJsonObject &o, TEmuFirmwareState &fw, QString &error);
} // namespace emu
