#pragma once
// "Таблицы": reads and writes single fields of the device tables and hands
// whole-table work (editing dialog, export, import, initialisation) to the driver.

#include "untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmTable : public TPage {
    Q_OBJECT
public:
    explicit TfmTable(QWidget *parent = nullptr);

    QSpinBox *seTableNumber;
    QSpinBox *seRowNumber;
    QSpinBox *seFieldNumber;
    QLineEdit *edtValue;
    QPlainTextEdit *Memo;
    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QPushButton *btnGetTableStruct;
    QPushButton *btnGetFieldStruct;
    QPushButton *btnReadTable;
    QPushButton *btnWriteTable;
    QPushButton *btnInitTable;
    QPushButton *btnShowTablesDlg;
    QPushButton *btnExportTables;
    QPushButton *btnImportTables;

private:
    void btnGetTableStructClick();
    void btnGetFieldStructClick();
    void btnReadTableClick();
    void btnWriteTableClick();
    void btnInitTableClick();
    void btnShowTablesDlgClick();
    void btnExportTablesClick();
    void btnImportTablesClick();
    void btnOpenFileClick();

    // The name, type, size and (number fields) range lines; Indent goes
    // before the name and size lines.
    void AddFieldLines(const QString &indent);
    // The value field after a read or write: text, or the unsigned number.
    void ShowValue();
};
