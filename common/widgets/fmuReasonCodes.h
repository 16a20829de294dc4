#pragma once
// The dialog of the reasons for changing the registration data of a cash
// register: one check box a reason, the bit set of the checked ones. Used by
// TravonTst and by the wizard; each program gives it the store that keeps
// its control values.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QScrollArea;

// The reasons: bit number and text (translated). Bits 0 to 21 and 31.
struct TReasonCode {
    int bit;
    QString text;
};
QList<TReasonCode> ReasonCodes();

// Keeps the values of a form's controls under the form's name.
class IFormSettingsStore {
public:
    virtual ~IFormSettingsStore() = default;
    virtual void Load(const QString &prefix, QWidget *form) = 0;
    virtual void Save(const QString &prefix, QWidget *form) = 0;
};

class TfmReasonCodes : public QDialog {
    Q_OBJECT
public:
    // Loads the control values from Store (when given); they are saved back
    // when the dialog is destroyed.
    explicit TfmReasonCodes(std::shared_ptr<IFormSettingsStore> store = nullptr, QWidget *parent = nullptr);
    ~TfmReasonCodes() override;

    // Checks the box of each set bit and clears the others.
    void SetCode(quint32 code);
    // The bits of the checked boxes.
    quint32 GetCode() const;
    // Shows the dialog modally; true when closed with "OK".
    bool Execute();

    QCheckBox *Box(int bit) const;

protected:
    // The wheel scrolls the box by its delta: vertically, horizontally with Shift.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOkClick();

    std::shared_ptr<IFormSettingsStore> FStore;
    QScrollArea *FScrollBox;
    QList<QCheckBox *> FBoxes;
};

// Tests answer in place of the modal dialog: the hook gets the dialog and
// returns whether "OK" was chosen. Returns the previous hook.
using TReasonCodesHook = std::function<bool(TfmReasonCodes &dialog)>;
TReasonCodesHook SetReasonCodesHook(TReasonCodesHook hook);
