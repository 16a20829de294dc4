#pragma once
// The wizard page "Проверка состояния": before a registration, a
// re-registration or the closing of the archive the shift must be closed and
// every fiscal document sent to the operator. The page also closes the shift
// and sets the device clock to the computer's.

#include "untParamPage.h"

#include <optional>

class QLabel;
class QPushButton;

// The difference between two clocks in whole seconds (absolute): "время
// совпадает" for none, else "<m> мин." when there are whole minutes, then
// " <s> сек.".
QString TimeDiffText(qint64 seconds);

// The fiscal storage's phase (FNLifeState) against the work: empty when it
// fits, else what is wrong. A registration (first or with a new storage) needs
// a storage ready for it and not registered; a re-registration with the same
// storage needs it in fiscal mode. A closed archive fits neither.
enum class TStorageUse { NewRegistration, Registered };
QString StoragePhaseProblem(int lifeState, TStorageUse use);

class TfmCheckStatus : public TParamPage {
public:
    explicit TfmCheckStatus(QWidget *parent = nullptr);

    void PageShown() override;
    // Disconnects and names the page that follows the check.
    void Next() override;

    // Reads the shift and the exchange queue, and what they allow.
    void RefreshState();

protected:
    virtual TParamPageClass NextPage() const = 0;
    // The use the work makes of the storage; none when its phase is not checked.
    virtual std::optional<TStorageUse> StorageUse() const { return std::nullopt; }

private:
    void btnCloseSessionClick();
    void btnSyncDateTimeClick();
    void btnSkipClick();
    void SetStatus(const QString &text, bool alarm);

    QLabel *lblOFDStatus = nullptr;
    QLabel *lblTimeKKT = nullptr;
    QLabel *lblTimePC = nullptr;
    QLabel *lblTimeDiff = nullptr;
    QPushButton *btnUpdataState = nullptr;
    QPushButton *btnCloseSession = nullptr;
    QPushButton *btnSyncDateTime = nullptr;
    QPushButton *btnSkip = nullptr;
};
