#pragma once
// The dialog in which the user chooses the range of fiscal storage documents
// to list: the first and the last number, neither beyond the last document
// the storage holds, the last never below the first.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;

class TfmSelectFNDocumentRange : public QDialog {
    Q_OBJECT
public:
    // Last: the number of the last document in the fiscal storage.
    TfmSelectFNDocumentRange(int last, QWidget *parent = nullptr);

    QLabel *lblFNInfo;
    QSpinBox *udFirstDocumentNumber;
    QSpinBox *udLastDocumentNumber;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    // Each number bounds the other: the first goes no higher than the last,
    // the last no lower than the first.
    void UpdateRanges();

    int FCount;
};

// Shows the dialog with Last as the number of the last document; First and
// Last receive the two numbers whichever button closed it. True for "OK".
bool QuerySelectFNDocumentRange(QWidget *parent, int &first, int &last);

// Tests answer in place of the modal dialog: the hook gets the dialog and
// returns whether "OK" was chosen. Returns the previous hook.
using TSelectFNDocumentRangeHook = std::function<bool(TfmSelectFNDocumentRange &dialog)>;
TSelectFNDocumentRangeHook SetSelectFNDocumentRangeHook(TSelectFNDocumentRangeHook hook);
