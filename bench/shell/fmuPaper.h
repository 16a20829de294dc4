#pragma once
// The "Лента" view: the paper of an emulated cash register as the device
// printed it, in a dock of the main window. It shows the device a call reached
// last (or the one picked in its list), renders what is new once and paints
// only the strip in view; while the user is at the end it follows the end.
//
// Threads: the device adds items under its own lock from whatever thread
// calls the driver. The view polls the device's revision on a timer, copies
// only the new items (skipping a tick while a call holds the device) and
// renders them outside the lock. Hiding the view stops the polling.

#include <QDockWidget>
#include <QImage>
#include <QTimer>
#include <memory>
#include <vector>

class QComboBox;
class QPushButton;
class QScrollArea;
class TEmuDevice;
class TEmuWorld;
class TPaperCanvas;

class TfmPaper : public QDockWidget {
    Q_OBJECT
public:
    explicit TfmPaper(std::shared_ptr<TEmuWorld> world, QWidget *parent = nullptr);
    ~TfmPaper() override;

    // The device whose paper is shown, and showing another one.
    std::shared_ptr<TEmuDevice> ShownDevice() const;
    void ShowDevice(const std::shared_ptr<TEmuDevice> &device);
    // Takes what the device printed since the last poll (the timer calls it).
    void Poll();
    // The picture of the paper shown, one dot a pixel (null when empty).
    QImage Picture() const;
    bool Polling() const { return FTimer.isActive(); }
    // Milliseconds between two polls.
    static constexpr int kPollInterval = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TChunk {
        qint64 first = 0;   // sequence numbers of its first and last item
        qint64 last = 0;
        int top = 0;        // dots from the top of the shown paper
        QImage image;       // one bit a dot
    };

    void CreateControls();
    void VisibilityChanged(bool visible);
    void UpdateDeviceList();
    void DeviceSelected(int index);
    void Reset();
    void Append(const QImage &image, qint64 first, qint64 last);
    void DropBefore(qint64 sequence);
    void UpdateCanvas();
    void btnSaveClick();
    void btnClearClick();

    std::shared_ptr<TEmuWorld> FWorld;
    std::weak_ptr<TEmuDevice> FDevice;     // shown
    std::weak_ptr<TEmuDevice> FReached;    // the device a call reached last, as noted
    std::vector<std::weak_ptr<TEmuDevice>> FListed;
    std::vector<TChunk> FChunks;
    qint64 FLastSequence = 0;
    quint64 FRevision = 0;
    bool FRevisionKnown = false;
    int FWidth = 0;
    int FHeight = 0;
    bool FFollowEnd = true;
    QTimer FTimer;

    QComboBox *cbDevice = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClear = nullptr;
    QScrollArea *sbPaper = nullptr;
    TPaperCanvas *Canvas = nullptr;

    friend class TPaperCanvas;
};
