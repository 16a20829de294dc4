/*
 * Shows the emulated device's tables in a dialog where cells can be edited, and provides the
 * ShowTablesDlg method that drives it. ShowTablesDlg copies the caller's properties into a
 * separate device instance, reads every table through GetTableStruct, GetFieldStruct and
 * ReadTable, and then runs the dialog or an installed hook. After acceptance it checks all edits
 * and writes them through WriteTable. TfmEmuTables keeps the listing and a map of pending edits
 * keyed by 0-based table index, row and field. Each edit is checked with the same conversion
 * WriteTable uses, reverted when refused, and shown bold while it differs from the device's value.
 */
#include "EmuTablesDialog.h"

#include "EmuDialog.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <mutex>

namespace {

QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// The hook may be set and read from any thread, so the mutex guards it. CurrentHook returns a
// copy, so the hook runs without the lock held.
std::mutex hookMutex;
TEmuTablesDialogHook tablesHook;

TEmuTablesDialogHook CurrentHook()
{
    std::lock_guard lock(hookMutex);
    return tablesHook;
}

// Builds the text for the tooltips and the hint line. Only numeric fields show limits.
QString FieldHint(const TEmuFieldDef &field)
{
    if (field.isString)
        return T("%1. Тип: строка; размер: %2").arg(field.name).arg(field.size);
    return T("%1. Тип: число; размер: %2; мин.: %3; макс.: %4")
        .arg(field.name)
        .arg(field.size)
        .arg(field.min)
        .arg(field.max);
}

// Cells remember the value they last accepted, so that a refused edit goes
// back to it.
constexpr int kAcceptedRole = Qt::UserRole;
// Headers narrower than this show the field name elided; the tooltip and
// the hint line carry it whole.
constexpr int kMaxColumnWidth = 220;
// Empty text fields keep room to be typed into.
constexpr int kMinColumnWidth = 70;

} // namespace

// Swapping hands back the previous hook, so a caller can restore it later. An empty hook brings
// back the real dialog.
TEmuTablesDialogHook SetEmuTablesDialogHook(TEmuTablesDialogHook hook)
{
    std::lock_guard lock(hookMutex);
    std::swap(tablesHook, hook);
    return hook;
}

bool EmuTablesDialogAvailable()
{
    return CurrentHook() || EmuOnGuiThread();
}

bool RunEmuTablesDialog(TEmuTablesDialogData &data, QWidget *parent)
{
    // An installed hook takes precedence, even off the GUI thread.
    if (const TEmuTablesDialogHook hook = CurrentHook())
        return hook(data);
    // Off the GUI thread with no hook, the call reports "not accepted", so nothing is written.
    if (!EmuOnGuiThread())
        return false;
    TfmEmuTables dialog(data.tables, parent ? parent : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Edits are copied out only on acceptance; a cancelled dialog leaves data.edits untouched.
    data.edits = dialog.Edits();
    return true;
}

// Uses the same conversion as WriteTable, so the dialog refuses exactly what the device would.
// normalized is written only on success.
int CheckTableValue(const TEmuFieldDef &field, const QString &text, QString *normalized)
{
    QVariant stored;
    const int code = emu::ConvertFieldValue(field, text, stored);
    if (code == emu::ResOk && normalized)
        *normalized = stored.toString();
    return code;
}

TfmEmuTables::TfmEmuTables(const QVector<TEmuTableListing> &tables, QWidget *parent)
    : QDialog(parent), FTables(tables)
{
    setObjectName(QStringLiteral("fmEmuTables"));
    setWindowTitle(T("Таблицы ККТ"));
    resize(900, 520);

    lbTables = new QListWidget(this);
    lbTables->setObjectName(QStringLiteral("lbTables"));
    for (const TEmuTableListing &t : FTables)
        lbTables->addItem(QStringLiteral("%1. %2").arg(t.number).arg(t.name));

    sgFields = new QTableWidget(this);
    sgFields->setObjectName(QStringLiteral("sgFields"));
    sgFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit without a double click first.
    sgFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    sgFields->horizontalHeader()->setStretchLastSection(true);
    sgFields->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgFields->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    sgFields->verticalHeader()->setDefaultSectionSize(sgFields->fontMetrics().height() + 8);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(lbTables);
    splitter->addWidget(sgFields);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    QPalette palette = lblError->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    lblError->setPalette(palette);

    auto *buttons = EmuOkCancelButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(lblHint);
    layout->addWidget(lblError);
    layout->addWidget(buttons);

    connect(lbTables, &QListWidget::currentRowChanged, this, [this](int row) { ShowTable(row); });
    connect(sgFields, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { CellChanged(item); });
    connect(sgFields, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { CurrentCellChanged(row, column); });
    // Wide enough for the widest table's columns, as far as the screen allows
    // (a table of many fields still scrolls sideways).
    int gridWidth = 0;
    // Each table is shown in turn to measure its columns. ShowTable blocks the grid's signals, so
    // this fills no edits. Setting the current row to 0 afterwards shows the first table again.
    for (int i = 0; i < FTables.size(); ++i) {
        ShowTable(i);
        // The grid width is the row header, all column widths, both frames, a scroll bar and 4
        // pixels of slack.
        gridWidth = qMax(gridWidth, sgFields->verticalHeader()->sizeHint().width() + sgFields->horizontalHeader()->length()
                                        + 2 * sgFields->frameWidth()
                                        + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    }
    const int listWidth = 260;
    int width = listWidth + splitter->handleWidth() + gridWidth + layout->contentsMargins().left()
        + layout->contentsMargins().right();
    // The width is capped at 90% of the available screen width, then raised to at least 900. For
    // example, a 2000-pixel grid on a 1920 screen gives 1728.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    width = qMax(width, 900);
    resize(width, 520);
    splitter->setSizes({listWidth, width - listWidth});
    if (!FTables.isEmpty())
        lbTables->setCurrentRow(0);
}

void TfmEmuTables::SelectTable(int index)
{
    lbTables->setCurrentRow(index);
}

// Signals are blocked because clear() and setItem() would otherwise emit itemChanged and reach
// CellChanged as if the user had edited.
void TfmEmuTables::ShowTable(int index)
{
    const QSignalBlocker blocker(sgFields);
    FCurrent = index;
    sgFields->clear();
    lblError->clear();
    lblHint->clear();
    if (index < 0 || index >= FTables.size()) {
        sgFields->setRowCount(0);
        sgFields->setColumnCount(0);
        return;
    }
    const TEmuTableListing &table = FTables[index];
    sgFields->setRowCount(table.rows);
    sgFields->setColumnCount(table.fields.size());
    for (int f = 0; f < table.fields.size(); ++f) {
        auto *header = new QTableWidgetItem(table.fields[f].name);
        header->setToolTip(FieldHint(table.fields[f]));
        sgFields->setHorizontalHeaderItem(f, header);
    }
    for (int r = 0; r < table.rows; ++r) {
        for (int f = 0; f < table.fields.size(); ++f) {
            // A pending edit wins over the device value, so switching tables keeps edits, which
            // show bold. A missing row or field in values reads as empty text.
            const auto edit = FEdits.constFind({index, r, f});
            const bool edited = edit != FEdits.constEnd();
            const QString value = edited ? *edit : table.values.value(r).value(f);
            auto *item = new QTableWidgetItem(value);
            // Each cell is seeded with its accepted value, so the first refused edit has something
            // to revert to.
            item->setData(kAcceptedRole, value);
            item->setToolTip(FieldHint(table.fields[f]));
            if (!table.fields[f].isString)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont font = item->font();
            font.setBold(edited);
            item->setFont(font);
            sgFields->setItem(r, f, item);
        }
    }
    sgFields->resizeColumnsToContents();
    // Long values are cut, the field names never.
    const QFontMetrics header(sgFields->horizontalHeader()->font());
    for (int f = 0; f < sgFields->columnCount(); ++f) {
        const QTableWidgetItem *title = sgFields->horizontalHeaderItem(f);
        const int named = title ? header.horizontalAdvance(title->text()) + 16 : 0;
        // Each column gets the larger of the header text width plus 16 and the content width
        // clamped to 70–220. For example, content 300 with header 80 gives 220, and header 250
        // gives 250.
        sgFields->setColumnWidth(f, qMax(named, qBound(kMinColumnWidth, sgFields->columnWidth(f), kMaxColumnWidth)));
    }
}

void TfmEmuTables::CurrentCellChanged(int row, int column)
{
    // With no table or no cell selected, the hint is cleared rather than left pointing at an old
    // cell.
    if (FCurrent < 0 || column < 0 || column >= FTables[FCurrent].fields.size() || row < 0) {
        lblHint->clear();
        return;
    }
    // Rows and fields are shown 1-based, matching the device's numbering.
    lblHint->setText(T("Ряд %1, поле %2: %3").arg(row + 1).arg(column + 1).arg(FieldHint(FTables[FCurrent].fields[column])));
}

void TfmEmuTables::CellChanged(QTableWidgetItem *item)
{
    if (FCurrent < 0)
        return;
    const TEmuTableListing &table = FTables[FCurrent];
    const int r = item->row(), f = item->column();
    if (r < 0 || f < 0 || f >= table.fields.size())
        return;
    const QString accepted = item->data(kAcceptedRole).toString();
    // Text that equals the accepted value needs no check and no change to the edit map.
    if (item->text() == accepted)
        return;

    // The setText, setData and setFont calls below would emit itemChanged again and re-enter this
    // method without the blocker.
    const QSignalBlocker blocker(sgFields);
    QString value;
    const int code = CheckTableValue(table.fields[f], item->text(), &value);
    if (code != emu::ResOk) {
        // A refused value goes back to the last accepted text, and the error line shows the code
        // with its description.
        item->setText(accepted);
        lblError->setText(T("Ошибка %1: %2").arg(code).arg(emu::ResultText(code)));
        return;
    }
    lblError->clear();
    // The cell shows the normalized text, which may differ from what was typed.
    item->setText(value);
    item->setData(kAcceptedRole, value);
    // Comparing with the device's own value means that editing a cell back to it removes the edit,
    // so Edits() returns only real changes.
    const bool changed = value != table.values.value(r).value(f);
    if (changed)
        FEdits.insert({FCurrent, r, f}, value);
    else
        FEdits.remove({FCurrent, r, f});
    QFont font = item->font();
    font.setBold(changed);
    item->setFont(font);
}

// QMap iterates by (table index, row, field). Each key becomes the device table number with
// 1-based row and field. For example, key (0,2,4) on table number 3 gives {3,3,5}.
QList<TEmuTableEdit> TfmEmuTables::Edits() const
{
    QList<TEmuTableEdit> edits;
    for (auto it = FEdits.constBegin(); it != FEdits.constEnd(); ++it) {
        const auto [index, r, f] = it.key();
        edits.append({FTables[index].number, r + 1, f + 1, it.value()});
    }
    return edits;
}

// The method: the device is reached through an instance of its own that
// copies the caller's settings, so the caller's table properties stay as
// they were and every read and write goes through the device's own checks.
namespace {

// Table numbers are one byte in the device's commands.
constexpr int kLastTableNumber = 255;

// Every number from 1 to 255 is probed. ResNoSuchTable skips that number, while any other failure
// aborts the whole listing.
int ReadTables(TZentor &ecr, QVector<TEmuTableListing> &tables)
{
    for (int number = 1; number <= kLastTableNumber; ++number) {
        ecr.setTableNumber(number);
        int code = ecr.GetTableStruct();
        if (code == emu::ResNoSuchTable)
            continue;
        if (code != emu::ResOk)
            return code;
        TEmuTableListing table;
        table.number = number;
        table.name = ecr.TableName();
        table.rows = ecr.RowNumber();
        const int fieldCount = ecr.FieldNumber();
        for (int f = 1; f <= fieldCount; ++f) {
            ecr.setFieldNumber(f);
            if ((code = ecr.GetFieldStruct()) != emu::ResOk)
                return code;
            // The limits are unsigned 32-bit numbers carried in Integer properties.
            table.fields.append({ecr.FieldName(), ecr.FieldType(), ecr.FieldSize(),
                                 qint64(quint32(ecr.MINValueOfField())), qint64(quint32(ecr.MAXValueOfField()))});
        }
        for (int r = 1; r <= table.rows; ++r) {
            QStringList row;
            ecr.setRowNumber(r);
            for (int f = 1; f <= fieldCount; ++f) {
                ecr.setFieldNumber(f);
                if ((code = ecr.ReadTable()) != emu::ResOk)
                    return code;
                // ValueOfFieldString is used for both kinds of field, since the device fills it
                // with decimal text for numbers.
                row.append(ecr.ValueOfFieldString());
            }
            table.values.append(row);
        }
        tables.append(table);
    }
    return emu::ResOk;
}

// Every edit is checked before the first is written, so a refused value
// leaves the whole set unwritten.
int CheckEdits(const TEmuTablesDialogData &data)
{
    // Each edit is looked up in the listing by device table number. If several listings share a
    // number, the last one is used.
    for (const TEmuTableEdit &edit : data.edits) {
        const TEmuTableListing *table = nullptr;
        for (const TEmuTableListing &t : data.tables)
            if (t.number == edit.table)
                table = &t;
        if (!table || edit.row < 1 || edit.row > table->rows || edit.field < 1 || edit.field > table->fields.size())
            return emu::ResNoSuchTable;
        if (const int code = CheckTableValue(table->fields[edit.field - 1], edit.value); code != emu::ResOk)
            return code;
    }
    return emu::ResOk;
}

// Writing stops at the first refused write, and edits written before it stay written.
int WriteEdits(TZentor &ecr, const QList<TEmuTableEdit> &edits)
{
    for (const TEmuTableEdit &edit : edits) {
        ecr.setTableNumber(edit.table);
        ecr.setRowNumber(edit.row);
        ecr.setFieldNumber(edit.field);
        ecr.setValueOfFieldString(edit.value);
        if (const int code = ecr.WriteTable(); code != emu::ResOk)
            return code;
    }
    return emu::ResOk;
}

// A zero handle, or any call off the GUI thread, gives no parent. Otherwise the handle is looked
// up as a window id, giving null when no widget matches.
QWidget *ParentWidget(int handle)
{
    if (handle == 0 || !EmuOnGuiThread())
        return nullptr;
    return QWidget::find(WId(quint32(handle)));
}

// Every property is copied into a new backend, so the dialog's reads and writes leave the caller's
// properties as they were.
int ShowTablesDlg(TEmuCall &call)
{
    if (!EmuTablesDialogAvailable())
        return emu::ResNotSupported;
    const std::shared_ptr<IZentorBackend> backend = CreateEmuBackend(call.World().shared_from_this());
    for (int id = 0; id < PropCount; ++id)
        backend->Set(Prop(id), call.Get(Prop(id)));
    TZentor ecr(backend);

    TEmuTablesDialogData data;
    if (const int code = ReadTables(ecr, data.tables); code != emu::ResOk)
        return code;
    // A cancelled dialog counts as success with nothing written.
    if (!RunEmuTablesDialog(data, ParentWidget(call.Int(Prop::ParentWnd))))
        return emu::ResOk;
    if (const int code = CheckEdits(data); code != emu::ResOk)
        return code;
    return WriteEdits(ecr, data.edits);
}

// Runs in the driver: the instance it makes reaches the device call by call.
const TEmuMethodDef kMethods[] = {
    {Method::ShowTablesDlg, 0, TEmuAccess::None, ShowTablesDlg, nullptr, false},
};

} // namespace

std::span<const TEmuMethodDef> EmuTablesDialogMethods() { return kMethods; }
