#pragma once
// What the printer keeps between calls: the print buffer of the current
// document, the nonfiscal document and the test run.

#include <QByteArray>
#include <QList>

class QJsonObject;
class QString;

// One line of the print buffer: the font it prints in and its bytes in the
// device's code page. A delayed line waits in the buffer, unprinted, until
// the next line printed without delay or ContinuePrint.
struct TEmuBufferLine {
    int font = 1;
    QByteArray bytes;
    bool printed = false;
    friend bool operator==(const TEmuBufferLine &, const TEmuBufferLine &) = default;
};

struct TEmuPrintState {
    // Lines of the current document, printed ones first; a cut ends the
    // document and takes its printed lines with it.
    QList<TEmuBufferLine> buffer;
    bool nonfiscalOpen = false;
    // The test run: its period in minutes, when it started (device time, ms
    // since epoch) and the blocks printed since.
    bool testRunning = false;
    int testPeriod = 0;
    qint64 testStart = 0;
    int testBlocks = 0;
    friend bool operator==(const TEmuPrintState &, const TEmuPrintState &) = default;
};

// ECRMode while a test run goes on.
constexpr int kEmuModeTestRun = 10;

// Printer sub-modes (ECRAdvancedMode).
enum TEmuAdvancedMode {
    AdvPaperPresent = 0,
    AdvPassiveNoPaper = 1,   // the paper ran out while the printer was idle
    AdvActiveNoPaper = 2,    // the paper ran out while printing
    AdvAfterNoPaper = 3,     // paper put back after it ran out printing: waits for ContinuePrint
};

namespace emu {
// Saved under "print"; reading checks every value like a call would.
QJsonObject PrintStateToJson(const TEmuPrintState &print);
bool PrintStateFromJson(const QJsonObject &o, TEmuPrintState &print, QString &error);
} // namespace emu
