#pragma once
// The "Журнал вызовов" view: every driver call of every control instance, live,
// in a dock of the main window: a table of the newest calls (time, thread,
// method, result, duration), the selected call's properties and frames below,
// a filter, "Только ошибки", saving as text or CSV, clearing.
//
// Threads: pages and workers add entries to the ring from their own threads.
// The view polls the ring's revision on a timer and copies only the entries
// after the last one it holds; it formats only the rows painted, the selected
// entry and what it saves. Hiding the view stops its polling, not the log.

#include "CallLogRing.h"
#include "untControlParams.h"

#include <QDockWidget>
#include <QTimer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class TCallLogFilter;
class TCallLogModel;

class TfmCallLog : public QDockWidget, public ISavesSettings {
    Q_OBJECT
public:
    explicit TfmCallLog(std::shared_ptr<TCallLogRing> ring, QWidget *parent = nullptr);
    ~TfmCallLog() override;

    // The columns and the splitter; the main window writes them with its own.
    void SaveSettings(TRegistry &reg) override;

    // Wraps every control instance created from now on in the call log, with
    // the capacity of the settings ("CallLogCapacity", default 100 000).
    static std::shared_ptr<TCallLogRing> InstallLog();

    const std::shared_ptr<TCallLogRing> &Ring() const { return FRing; }
    // Takes the entries added since the last poll (the timer calls it).
    void Poll();
    bool Polling() const { return FTimer.isActive(); }
    static constexpr int kPollInterval = 100;

    // The entries shown (after the filter), oldest first.
    int ShownCount() const;
    TCallLogEntryPtr ShownEntry(int row) const;
    // The texts of one entry as the details and the text file show it, and
    // its CSV line.
    static QString EntryText(const TCallLogEntry &entry);
    static QString EntryCsv(const TCallLogEntry &entry);
    static QString CsvHeader();

private:
    void CreateControls();
    void LoadSettings();
    void VisibilityChanged(bool visible);
    void FilterChanged();
    void CurrentChanged();
    void UpdateEmptyLine();
    void btnClearClick();
    void btnSaveClick();

    std::shared_ptr<TCallLogRing> FRing;
    TCallLogModel *FModel = nullptr;
    TCallLogFilter *FFilter = nullptr;
    quint64 FRevision = 0;
    bool FRevisionKnown = false;
    bool FFollowEnd = true;
    QTimer FTimer;

    QLineEdit *edtFilter = nullptr;
    QCheckBox *chkErrorsOnly = nullptr;
    QCheckBox *chkReadProperties = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnSave = nullptr;
    QLabel *lblEmpty = nullptr;
    QSplitter *spCallLog = nullptr;
    QTableView *tvCalls = nullptr;
    QPlainTextEdit *mmDetails = nullptr;
};
