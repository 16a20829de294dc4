/*
 * Reads and writes single fields of the device tables, and hands whole-table work to the driver.
 * Each handler first copies the table, row and field numbers from the spin boxes into driver
 * properties, then calls one driver method. It prints what that call left in the driver.
 * AddFieldLines and ShowValue read that driver state, so they are only meaningful right after
 * GetFieldStruct, ReadTable or WriteTable. The export and import handlers pass the typed file name
 * to the driver. The "..." button only fills in that name.
 */
#include "fmuTable.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Table, row and field numbers start at 1 here, and 65535 is the top of a 16-bit number.
QSpinBox *CreateSpin(QWidget *parent, const QString &name, const QString &tooltip)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(1, 65535);
    spin->setValue(1);
    spin->setToolTip(tooltip);
    return spin;
}

// Shows the int as a 32-bit unsigned number, so -1 reads 4294967295 and values above 2147483647
// never appear negative.
QString Unsigned(int value) { return QString::number(quint32(value)); }

} // namespace

TfmTable::TfmTable(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmTable"));
    setWindowTitle(GetRes("Таблицы"));
    seTableNumber = CreateSpin(this, QStringLiteral("seTableNumber"), QStringLiteral("TableNumber"));
    seRowNumber = CreateSpin(this, QStringLiteral("seRowNumber"), QStringLiteral("RowNumber"));
    seFieldNumber = CreateSpin(this, QStringLiteral("seFieldNumber"), QStringLiteral("FieldNumber"));
    edtValue = new QLineEdit(QStringLiteral("0123456789012345678901234567890123456789"), this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setToolTip(QStringLiteral("ValueOfFieldString"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setToolTip(QStringLiteral("FileName"));
    btnOpenFile = CreateButton(this, QStringLiteral("btnOpenFile"), QStringLiteral("..."));
    // The width fits the "..." text plus 24 pixels, so the button stays narrow while the file name
    // edit takes the rest of the row.
    btnOpenFile->setFixedWidth(btnOpenFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    btnGetTableStruct = CreateButton(this, QStringLiteral("btnGetTableStruct"), GetRes("Получить структуру таблицы"),
                                     QStringLiteral("GetTableStruct"));
    btnGetFieldStruct = CreateButton(this, QStringLiteral("btnGetFieldStruct"), GetRes("Получить структуру поля"),
                                     QStringLiteral("GetFieldStruct"));
    btnReadTable = CreateButton(this, QStringLiteral("btnReadTable"), GetRes("Прочитать таблицу"),
                                QStringLiteral("ReadTable"));
    btnWriteTable = CreateButton(this, QStringLiteral("btnWriteTable"), GetRes("Записать таблицу"),
                                 QStringLiteral("WriteTable"));
    btnInitTable = CreateButton(this, QStringLiteral("btnInitTable"), GetRes("Инициализировать таблицы"),
                                QStringLiteral("InitTable"));
    btnShowTablesDlg = CreateButton(this, QStringLiteral("btnShowTablesDlg"), GetRes("Редактирование таблиц..."),
                                    QStringLiteral("ShowTablesDlg"));
    btnExportTables = CreateButton(this, QStringLiteral("btnExportTables"), GetRes("Сохранить таблицы в файл"),
                                   QStringLiteral("ExportTables"));
    btnImportTables = CreateButton(this, QStringLiteral("btnImportTables"), GetRes("Загрузить таблицы из файла"),
                                   QStringLiteral("ImportTables"));

    auto *fields = new QFormLayout;
    fields->addRow(new QLabel(GetRes("Номер таблицы:"), this), seTableNumber);
    fields->addRow(new QLabel(GetRes("Номер ряда:"), this), seRowNumber);
    fields->addRow(new QLabel(GetRes("Номер поля:"), this), seFieldNumber);
    fields->addRow(new QLabel(GetRes("Значение:"), this), edtValue);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnOpenFile);
    fields->addRow(new QLabel(GetRes("Имя файла:"), this), file);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnGetTableStruct, btnGetFieldStruct, btnReadTable, btnWriteTable, btnInitTable,
                           btnShowTablesDlg, btnExportTables, btnImportTables})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(Memo, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // The device handlers go through BindOperation. The file button below only opens a dialog, so
    // it is wrapped in Guarded alone.
    BindOperation(btnGetTableStruct, &TfmTable::btnGetTableStructClick);
    BindOperation(btnGetFieldStruct, &TfmTable::btnGetFieldStructClick);
    BindOperation(btnReadTable, &TfmTable::btnReadTableClick);
    BindOperation(btnWriteTable, &TfmTable::btnWriteTableClick);
    BindOperation(btnInitTable, &TfmTable::btnInitTableClick);
    BindOperation(btnShowTablesDlg, &TfmTable::btnShowTablesDlgClick);
    BindOperation(btnExportTables, &TfmTable::btnExportTablesClick);
    BindOperation(btnImportTables, &TfmTable::btnImportTablesClick);
    connect(btnOpenFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenFileClick(); }, this); });
}

// The name, type and size come from whatever call last filled the driver's field properties. A
// nonzero FieldType means a string field. Only number fields get the minimum and maximum lines, so
// a string field shows three lines and a number field five.
void TfmTable::AddFieldLines(const QString &indent)
{
    TDriver &d = Driver();
    Memo->appendPlainText(indent + QStringLiteral("%1: %2").arg(GetRes("Название поля"), d.FieldName()));
    Memo->appendPlainText(d.FieldType() ? GetRes("Тип поля: строка") : GetRes("Тип поля: число"));
    Memo->appendPlainText(indent + QStringLiteral("%1: %2").arg(GetRes("Размер поля")).arg(d.FieldSize()));
    if (!d.FieldType()) {
        Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Мин. значение"), Unsigned(d.MINValueOfField())));
        Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Макс. значение"), Unsigned(d.MAXValueOfField())));
    }
}

// String fields show ValueOfFieldString; number fields show ValueOfFieldInteger through Unsigned.
void TfmTable::ShowValue()
{
    TDriver &d = Driver();
    edtValue->setText(d.FieldType() ? d.ValueOfFieldString() : Unsigned(d.ValueOfFieldInteger()));
}

void TfmTable::btnGetTableStructClick()
{
    TDriver &d = Driver();
    Memo->clear();
    // Only the table number is sent here; the row and field spins are not read.
    d.setTableNumber(seTableNumber->value());
    d.Check(d.GetTableStruct());
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Название таблицы"), d.TableName()));
    // After GetTableStruct, the RowNumber and FieldNumber properties hold the table's row and
    // field counts. This overwrites the numbers earlier calls had set in them.
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Количество рядов")).arg(d.RowNumber()));
    Memo->appendPlainText(QStringLiteral("%1: %2").arg(GetRes("Количество полей")).arg(d.FieldNumber()));
}

void TfmTable::btnGetFieldStructClick()
{
    TDriver &d = Driver();
    // Memo is cleared first, so it only ever shows the lines of the current call.
    Memo->clear();
    d.setTableNumber(seTableNumber->value());
    d.setFieldNumber(seFieldNumber->value());
    d.Check(d.GetFieldStruct());
    AddFieldLines(QString());
}

// The read and the write leave the field's structure and value in the driver.
void TfmTable::btnReadTableClick()
{
    TDriver &d = Driver();
    Memo->clear();
    d.setTableNumber(seTableNumber->value());
    d.setFieldNumber(seFieldNumber->value());
    d.setRowNumber(seRowNumber->value());
    d.Check(d.ReadTable());
    AddFieldLines(QString());
    ShowValue();
}

void TfmTable::btnWriteTableClick()
{
    TDriver &d = Driver();
    Memo->clear();
    d.setTableNumber(seTableNumber->value());
    d.setFieldNumber(seFieldNumber->value());
    d.setRowNumber(seRowNumber->value());
    // The value is always sent through the string property, whatever the field's type.
    d.setValueOfFieldString(edtValue->text());
    d.Check(d.WriteTable());
    // A header line, then the field lines indented by four spaces, so they read as part of the
    // write's result.
    Memo->appendPlainText(GetRes("Структура поля") + QLatin1Char(':'));
    AddFieldLines(QStringLiteral("    "));
    ShowValue();
}

void TfmTable::btnInitTableClick()
{
    // Any answer other than Yes cancels before the driver is called.
    if (Prompter().Message(this, TPromptKind::Warning, GetRes("Инициализировать таблицы"), GetRes("Вы уверены?"),
                           {TPromptButton::Yes, TPromptButton::No})
        != TPromptButton::Yes)
        return;
    Driver().InitTable();
}

void TfmTable::btnShowTablesDlgClick()
{
    TDriver &d = Driver();
    // Passes this page's native window id, so the driver's table dialog can be parented to it.
    d.setParentWnd(int(winId()));
    d.ShowTablesDlg();
}

void TfmTable::btnExportTablesClick()
{
    TDriver &d = Driver();
    // The file name goes to the driver exactly as typed. No .csv is added here, unlike in the
    // "..." dialog.
    d.setFileName(edtFileName->text());
    d.ExportTables();
}

void TfmTable::btnImportTablesClick()
{
    TDriver &d = Driver();
    d.setFileName(edtFileName->text());
    d.ImportTables();
}

void TfmTable::btnOpenFileClick()
{
    // One save-file dialog picks the name for both export and import. An empty result (the dialog
    // was cancelled) leaves the edit unchanged.
    QString name = Prompter().SaveFileName(this, GetRes("Имя файла:"), edtFileName->text(),
                                           QStringLiteral("CSV (*.csv);;ALL (*.*)"));
    if (name.isEmpty())
        return;
    // For example, "tables" becomes "tables.csv", while "tables.txt" is kept as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    edtFileName->setText(name);
}
