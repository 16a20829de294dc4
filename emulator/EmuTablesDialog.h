#pragma once
// The emulated device's table dialog (ShowTablesDlg): every table of the
// device with its rows and fields, editable cell by cell. A value is checked
// as the device checks it in WriteTable; the edits reach the device only
// when the dialog is accepted, each through WriteTable.
//
// The tables are read before the dialog opens and the edits written after
// it closed, each call under the device lock; nothing holds the lock while
// the dialog runs. Tests install a hook that answers in place of the dialog.

#include "EmuSchema.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <functional>
#include <tuple>

class QLabel;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;

// One table as the device reported it: values as ReadTable gives them in
// ValueOfFieldString, by row, then field (0-based here).
struct TEmuTableListing {
    int number = 0;
    QString name;
    int rows = 0;
    QVector<TEmuFieldDef> fields;
    QVector<QStringList> values;
};

// A changed cell (1-based row and field) and its new text.
struct TEmuTableEdit {
    int table = 0;
    int row = 0;
    int field = 0;
    QString value;
    friend bool operator==(const TEmuTableEdit &, const TEmuTableEdit &) = default;
};

struct TEmuTablesDialogData {
    QVector<TEmuTableListing> tables;
    // Filled when accepted; written in this order.
    QList<TEmuTableEdit> edits;
};

// Returns true when the user accepted (data.edits then holds the changes).
using TEmuTablesDialogHook = std::function<bool(TEmuTablesDialogData &data)>;
// Installs the hook (empty: the real dialog); returns the previous one.
TEmuTablesDialogHook SetEmuTablesDialogHook(TEmuTablesDialogHook hook);

// Whether a dialog can be shown from here: a hook is installed, or this is
// the GUI thread of a widget application.
bool EmuTablesDialogAvailable();
// Shows the dialog (or asks the hook) over the parent; true when accepted.
bool RunEmuTablesDialog(TEmuTablesDialogData &data, QWidget *parent);

// The device's verdict on a value for a field: 0, or the result code
// WriteTable would give. On success normalized holds the value as the
// device keeps it.
int CheckTableValue(const TEmuFieldDef &field, const QString &text, QString *normalized = nullptr);

class TfmEmuTables : public QDialog {
public:
    TfmEmuTables(const QVector<TEmuTableListing> &tables, QWidget *parent = nullptr);

    // The accepted changes, by table, row and field.
    QList<TEmuTableEdit> Edits() const;
    // Shows the table at the list index.
    void SelectTable(int index);

    QListWidget *lbTables;
    QTableWidget *sgFields;
    QLabel *lblHint;
    QLabel *lblError;

private:
    void ShowTable(int index);
    void CellChanged(QTableWidgetItem *item);
    void CurrentCellChanged(int row, int column);

    QVector<TEmuTableListing> FTables;
    int FCurrent = -1;
    // Changed values by (table index, row, field), 0-based.
    QMap<std::tuple<int, int, int>, QString> FEdits;
};
