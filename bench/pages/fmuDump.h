#pragma once
// "Дамп" (TfmDump): a read memory dump as a table of hexadecimal bytes, saved
// to a file or compared with a reference file.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;
class QTableView;

// The memory a dump was read from.
struct TDeviceRec {
    int Code = 0;
    QString Description;
};

// Rows of 16 bytes: column 0 the offset (six hexadecimal digits), columns 1
// to 16 the bytes; cells are made from the bytes when shown. At least one row.
class TDumpModel : public QAbstractTableModel {
public:
    explicit TDumpModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void SetDump(const QByteArray &dump);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QByteArray FDump;
};

class TfmDump : public QDialog {
    Q_OBJECT
public:
    explicit TfmDump(QWidget *parent = nullptr);

    void SetDump(const QByteArray &dump, const TDeviceRec &device);
    const QByteArray &Dump() const { return FDump; }

    QTableView *Grid;
    QPushButton *btnSave;
    QPushButton *btnCompare;

private:
    void btnSaveClick();
    void btnCompareClick();

    QByteArray FDump;
    TDeviceRec FDevice;
    TDumpModel *FModel;
};

// Creates the dialog with the dump and shows it modally; it is freed when it
// closes.
void ShowDumpDlg(QWidget *owner, const QByteArray &dump, const TDeviceRec &device);
// Tests: a hook that gets the filled dialog in place of showing it (empty:
// the real dialog); returns the previous one.
using TDumpDialogHook = std::function<void(TfmDump &dialog)>;
TDumpDialogHook SetDumpDialogHook(TDumpDialogHook hook);

// Asks for a file name and writes the dump there whole (the file appears
// only when every byte is written); false when the user cancels. An error
// raises EFileError.
bool SaveDumpFile(QWidget *parent, const QByteArray &dump);
