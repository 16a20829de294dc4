/*
 * Shows a memory dump as a hex table of 16 bytes per row in a modal dialog that can save the bytes
 * or compare them with a reference file. TfmDump keeps its own copy of the dump for saving and
 * comparing, and hands the dump to TDumpModel, which formats cells only when they are shown.
 * ShowDumpDlg builds the dialog on the stack and then either passes it to the hook set by
 * SetDumpDialogHook or runs it modally.
 */
#include "fmuDump.h"

#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untPageLayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kRowBytes = 16;
// One hook serves every ShowDumpDlg call until it is replaced; an empty hook means the real dialog
// is shown.
TDumpDialogHook dumpHook;

QString AllFilesFilter() { return GetRes("Все файлы") + QStringLiteral(" (*)"); }

} // namespace

void TDumpModel::SetDump(const QByteArray &dump)
{
    beginResetModel();
    FDump = dump;
    endResetModel();
}

int TDumpModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Rounds up: 33 bytes give (33 + 15) / 16 = 3 rows, and an empty dump still gives one row of
    // blank cells.
    return int(qMax<qsizetype>(1, (FDump.size() + kRowBytes - 1) / kRowBytes));
}

int TDumpModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kRowBytes + 1; }

QVariant TDumpModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const qsizetype offset = qsizetype(index.row()) * kRowBytes;
    if (index.column() == 0)
        return QStringLiteral("%1").arg(offset, 6, 16, QLatin1Char('0')).toUpper();
    const qsizetype at = offset + index.column() - 1;
    if (at >= FDump.size())
        return QString();
    // The cast to quint8 keeps bytes above 0x7F as two digits, so 0xFF shows "FF" rather than a
    // sign-extended value.
    return QStringLiteral("%1").arg(quint8(FDump[at]), 2, 16, QLatin1Char('0')).toUpper();
}

QVariant TDumpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    if (section == 0)
        return QString();
    // Byte columns are labelled 00 to 0F by their offset within the row.
    return QStringLiteral("%1").arg(section - 1, 2, 16, QLatin1Char('0')).toUpper();
}

TfmDump::TfmDump(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDump"));
    setWindowTitle(GetRes("Дамп"));
    FModel = new TDumpModel(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(FModel);
    Grid->verticalHeader()->hide();
    // Rows of one height: the view does not measure each of them.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->horizontalHeader()->setDefaultSectionSize(Grid->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 10);
    Grid->setColumnWidth(0, 60);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    btnSave = CreateButton(this, QStringLiteral("btnSave"), GetRes("Сохранить"));
    btnCompare = CreateButton(this, QStringLiteral("btnCompare"), GetRes("Сравнить с эталоном"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCompare);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    int width = 0;
    for (int c = 0; c <= kRowBytes; ++c)
        width += Grid->columnWidth(c);
    resize(width + 80, 420);
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }, this); });
    connect(btnCompare, &QPushButton::clicked, this, [this] { Guarded([this] { btnCompareClick(); }, this); });
}

void TfmDump::SetDump(const QByteArray &dump, const TDeviceRec &device)
{
    FDump = dump;
    FDevice = device;
    FModel->SetDump(dump);
    if (!device.Description.isEmpty())
        setWindowTitle(GetRes("Дамп") + QStringLiteral(": ") + device.Description);
}

void TfmDump::btnSaveClick() { SaveDumpFile(this, FDump); }

void TfmDump::btnCompareClick()
{
    const QString name = Prompter().OpenFileName(this, GetRes("Выбрать эталонный файл"), QString(), AllFilesFilter());
    // An empty name, as from a cancelled dialog, ends the comparison with no message.
    if (name.isEmpty())
        return;
    const QByteArray reference = ReadFileData(name);
    // The whole contents are compared byte for byte, so a file of a different length never
    // matches.
    Prompter().Message(this, TPromptKind::Information, ApplicationTitle(),
                       reference == FDump ? GetRes("Прошивка совпадает с эталонной.")
                                          : GetRes("Прошивка не совпадает с эталонной."));
}

void ShowDumpDlg(QWidget *owner, const QByteArray &dump, const TDeviceRec &device)
{
    // The dialog lives on the stack and is destroyed when this function returns, after the hook or
    // exec.
    TfmDump dialog(owner);
    dialog.SetDump(dump, device);
    if (dumpHook)
        dumpHook(dialog);
    else
        dialog.exec();
}

TDumpDialogHook SetDumpDialogHook(TDumpDialogHook hook)
{
    // Swapping installs the new hook and leaves the old one in hook, which is returned. Passing an
    // empty hook restores the real dialog.
    std::swap(dumpHook, hook);
    return hook;
}

bool SaveDumpFile(QWidget *parent, const QByteArray &dump)
{
    const QString name = Prompter().SaveFileName(parent, GetRes("Сохранить"), QString(), AllFilesFilter());
    if (name.isEmpty())
        return false;
    QSaveFile file(name);
    // A failed open, a short write or a failed commit throws with the file's error text. Without a
    // commit, the target file is left untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size() || !file.commit())
        throw EFileError(GetRes("Ошибка записи файла %1: %2").arg(name, file.errorString()));
    return true;
}
