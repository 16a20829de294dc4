/*
 * Runs two exports of the fiscal storage. The first reads a range of fiscal documents into the
 * driver one by one inside RunLoop, checking the stop button before each document, then has the
 * driver save them as a .crpt or .txt file. The second reads marking notifications block by block
 * into a TFNNotificationArchive, writes that archive to a file and then confirms each notification
 * to the storage by number and checksum. Both move a shared progress bar and a percentage label.
 * For notifications, the bar's maximum is twice the count: reading fills the first half and
 * confirming fills the second. The free helpers supply the format version, the proposed file names
 * and the percentage.
 */
#include "fmuFNArchive.h"

#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "VersionInfo.h"
#include "untDriver.h"
#include "untFNNotificationArchive.h"
#include "untNotificationBlocks.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The model whose FFD version is field 4 of table 10.
constexpr int kModelFFDField4 = 19;

// The range starts at 1, so document number 0 cannot be entered; the box starts at 1.
QSpinBox *DocumentBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, std::numeric_limits<int>::max());
    box->setValue(1);
    return box;
}

// A plain text edit starting at "1". Its text is converted with StrToInt when notifications are
// saved.
QLineEdit *NumberEdit(QWidget *parent, const char *name, const char *hint)
{
    auto *edit = new QLineEdit(QStringLiteral("1"), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(GetRes(hint));
    return edit;
}

// A section: its fields, then its buttons in rows of two.
QGroupBox *Section(QWidget *parent, const char *caption, QGridLayout *&fields, QGridLayout *&buttons)
{
    // The two grids are handed back through the reference parameters for the caller to fill. The
    // box's vertical layout owns them.
    auto *box = new QGroupBox(GetRes(caption), parent);
    fields = new QGridLayout;
    buttons = new QGridLayout;
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    return box;
}

} // namespace

// Model 19 reads table 10 field 4, type-2 models read table 10 field 29, and all others read table
// 17 field 17, always from row 1. Only the low byte is kept, so 0x0104 gives 4.
quint8 GetFFDVersion(TDriver &d)
{
    int value = 0;
    if (d.GetModelID() == kModelFFDField4)
        value = d.ReadTableInt(10, 1, 4);
    else if (d.IsModelType2())
        value = d.ReadTableInt(10, 1, 29);
    else
        value = d.ReadTableInt(17, 1, 17);
    return quint8(value & 0xFF);
}

// The serial is parsed as an integer and zero-padded to 16 digits, and both numbers are padded to
// at least two. For example, " 123 " with 5 and 17 gives Arc_0000000000000123_05_17.
QString GetDefaultFileName(const QString &serialNumber, int first, int last)
{
    const qint64 serial = StrToInt64(serialNumber.trimmed());
    return QStringLiteral("Arc_%1_%2_%3")
        .arg(serial, 16, 10, QLatin1Char('0'))
        .arg(first, 2, 10, QLatin1Char('0'))
        .arg(last, 2, 10, QLatin1Char('0'));
}

// After trimming, only ASCII letters and digits, '-' and '_' are kept; every other character,
// non-ASCII letters included, becomes '_'. For example, "AB 12/3" becomes "AB_12_3".
QString SafeFileNamePart(const QString &text)
{
    QString safe = text.trimmed();
    for (QChar &c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return safe;
}

// A total of zero or below gives 0 instead of a division by zero. The result is rounded to the
// nearest whole number, so 2 of 3 gives 67.
int PercentOf(qint64 position, qint64 total)
{
    if (total <= 0)
        return 0;
    return int(std::nearbyint(double(position) * 100.0 / double(total)));
}

TfmFNArchive::TfmFNArchive(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmFNArchive"));
    setWindowTitle(GetRes("Архив ФН"));

    QGridLayout *grid = nullptr;
    QGridLayout *buttons = nullptr;
    // grid and buttons are filled in by Section and are reused for the second section further
    // down.
    QGroupBox *archive = Section(this, "Выгрузка архива ФН (для ЦРПТ)", grid, buttons);
    seFirstDocumentNumber = DocumentBox(archive, "seFirstDocumentNumber");
    seLastDocumentNumber = DocumentBox(archive, "seLastDocumentNumber");
    grid->addWidget(new QLabel(GetRes("Номер первого ФД:"), archive), 0, 0);
    grid->addWidget(seFirstDocumentNumber, 0, 1);
    grid->addWidget(new QLabel(GetRes("Номер последнего ФД:"), archive), 1, 0);
    grid->addWidget(seLastDocumentNumber, 1, 1);
    chkIncludeMarkingOnly = new QCheckBox(GetRes("Включать только чеки с тегом 1162"), archive);
    chkIncludeMarkingOnly->setObjectName(QStringLiteral("chkIncludeMarkingOnly"));
    chkIncludeMarkingOnly->setToolTip(QStringLiteral("MarkingOnly"));
    grid->addWidget(chkIncludeMarkingOnly, 2, 0, 1, 3);
    Progress = new QProgressBar(archive);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    lblPercent = new QLabel(QStringLiteral("0%"), archive);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    // Reserving the width of "100%" keeps the label from resizing as the percentage grows.
    lblPercent->setMinimumWidth(lblPercent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(lblPercent);
    grid->addLayout(progressRow, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    QPushButton *button = CreateButton(archive, QStringLiteral("btnReadLastDocumentNumber"),
                                       GetRes("Прочитать номер последнего ФД"), QStringLiteral("FNGetStatus"));
    // BindOperation is used for single driver calls. The archive save is connected directly
    // because it runs its own loop with the stop button.
    BindOperation(button, &TfmFNArchive::btnReadLastDocumentNumberClick);
    buttons->addWidget(button, 0, 0);
    button = CreateButton(archive, QStringLiteral("btnSaveArchive"), GetRes("Прочитать и сохранить архив ФН в файл..."),
                          GetRes("Сохранить архив ФН в файл"));
    connect(button, &QPushButton::clicked, this, [this] { btnSaveArchiveClick(); });
    buttons->addWidget(button, 1, 0);
    btnStop = CreateButton(archive, QStringLiteral("btnStop"), GetRes("Прервать"));
    // The stop button is registered with the loop page so that RunLoop and Stopped can use it.
    AddStopButton(btnStop);
    buttons->addWidget(btnStop, 1, 1);
    buttons->setColumnStretch(2, 1);

    QGroupBox *notifications = Section(this, "Отчет о реализации маркированного товара (ФФД 1.2)", grid, buttons);
    edtFirstNotification = NumberEdit(notifications, "edtFirstNotification", "Номер первого уведомления для выгрузки");
    edtNotificationCount = NumberEdit(notifications, "edtNotificationCount", "Количество уведомлений для выгрузки");
    grid->addWidget(new QLabel(GetRes("Номер первого увед.:"), notifications), 0, 0);
    grid->addWidget(edtFirstNotification, 0, 1);
    grid->addWidget(new QLabel(GetRes("Кол-во уведомлений:"), notifications), 1, 0);
    grid->addWidget(edtNotificationCount, 1, 1);
    chkDownloadAll = new QCheckBox(GetRes("Выгрузить все уведомления"), notifications);
    chkDownloadAll->setObjectName(QStringLiteral("chkDownloadAll"));
    chkDownloadAll->setChecked(true);
    grid->addWidget(chkDownloadAll, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    button = CreateButton(notifications, QStringLiteral("btnReadNotificationCount"),
                          GetRes("Запросить кол-во уведомлений"), GetRes("Запросить количество уведомлений"));
    BindOperation(button, &TfmFNArchive::btnReadNotificationCountClick);
    buttons->addWidget(button, 0, 0);
    button = CreateButton(notifications, QStringLiteral("btnSaveNotifications"),
                          GetRes("Выгрузить уведомления в файл..."));
    BindOperation(button, &TfmFNArchive::btnSaveNotificationsClick);
    buttons->addWidget(button, 0, 1);
    buttons->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(archive);
    layout->addWidget(notifications);
    layout->addStretch(1);

    // The number fields are enabled only when not all notifications are to be exported.
    connect(chkDownloadAll, &QCheckBox::clicked, this, [this] { UpdateForm(); });
    UpdateForm();
}

void TfmFNArchive::UpdatePage()
{
    UpdateForm();
}

void TfmFNArchive::UpdateForm()
{
    const bool some = !chkDownloadAll->isChecked();
    edtFirstNotification->setEnabled(some);
    edtNotificationCount->setEnabled(some);
}

void TfmFNArchive::ShowPercent(qint64 position, qint64 total)
{
    lblPercent->setText(QString::number(PercentOf(position, total)) + QLatin1Char('%'));
}

void TfmFNArchive::btnReadLastDocumentNumberClick()
{
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    // After FNGetStatus, the driver's DocumentNumber is taken as the last document number.
    seLastDocumentNumber->setValue(d.DocumentNumber());
}

void TfmFNArchive::btnSaveArchiveClick()
{
    RunLoop(btnStop, [this] { SaveArchive(); });
}

// The driver reads the documents one by one and keeps them; a stopped
// reading saves nothing and is left as it is in the driver.
void TfmFNArchive::SaveArchive()
{
    // The stop button stays disabled through the status query, the file dialog and the reset. It
    // is enabled only once archive reading has begun.
    btnStop->setEnabled(false);
    TDriver &d = Driver();
    Check(d.FNGetStatus());
    const int first = seFirstDocumentNumber->value();
    const int last = seLastDocumentNumber->value();
    const QString proposed = GetDefaultFileName(d.SerialNumber(), first, last);
    const QString filter = GetRes("Отчет о считывании ФД (*.crpt)") + QStringLiteral(";;")
                           + GetRes("Отчет о считывании ФД (*.txt)");
    const TSaveFileChoice choice = Prompter().SaveFileChoice(this, GetRes("Сохранить архив ФН в файл"), proposed, filter);
    // A cancelled dialog gives an empty name, and nothing is read.
    if (choice.fileName.isEmpty())
        return;
    // The range is checked only after a file has been chosen.
    if (last < first)
        throw Exception(GetRes("Номер последнего документа не может быть меньше номера первого документа"));
    // Computed in 64 bits, so first 1 and last INT_MAX give INT_MAX without overflow. The bar's
    // range is capped at the int maximum.
    const qint64 total = qint64(last) - first + 1;
    lblPercent->setText(QStringLiteral("0%"));
    Progress->setRange(0, int(qMin<qint64>(total, std::numeric_limits<int>::max())));
    Progress->setValue(0);
    // The ECR is reset and archive reading begun before any item is read.
    Check(d.ResetECR());
    Check(d.FNBeginReadArchive());
    btnStop->setEnabled(true);
    // The 64-bit counter lets the loop end when last is INT_MAX; an int counter would overflow at
    // n++.
    for (qint64 n = first; n <= last; ++n) {
        if (Stopped())
            throw EAbort();
        d.setDocumentNumber(int(n));
        Check(d.FNReadArchiveItem());
        Progress->setValue(Progress->value() + 1);
        ShowPercent(n - first + 1, total);
        // Lets the stop click and the progress repaint be handled between documents.
        QCoreApplication::processEvents();
    }
    // filterIndex 1 is the second filter, giving a .txt extension and archive type 1; otherwise
    // the file gets .crpt and type 0. The extension is appended to the chosen name as it stands.
    const bool text = choice.filterIndex == 1;
    d.setFileName(choice.fileName + (text ? QStringLiteral(".txt") : QStringLiteral(".crpt")));
    d.setFNArchiveType(text ? 1 : 0);
    d.setMarkingOnly(chkIncludeMarkingOnly->isChecked());
    Check(d.FNSaveArchive());
    ShowInfo(GetRes("Файл успешно сохранен"), this);
}

void TfmFNArchive::btnReadNotificationCountClick()
{
    TDriver &d = Driver();
    Check(d.FNBeginReadNotifications());
    // Shows the driver's first held notification number and the count it reports.
    edtFirstNotification->setText(QString::number(d.NotificationNumber()));
    edtNotificationCount->setText(QString::number(d.NotificationCount()));
}

// Starts reading afresh. With all, count becomes the driver's count. Otherwise a first number
// below the first held shrinks count by the gap: first 3, held from 5, count 10 gives 8. Blocks
// numbered below first are read but neither stored nor counted.
void TfmFNArchive::ReadNotifications(TDriver &d, TFNNotificationArchive &archive, int first, bool all, int count)
{
    lblPercent->setText(QStringLiteral("0%"));
    Progress->setValue(0);
    Check(d.FNBeginReadNotifications());
    if (all)
        count = d.NotificationCount();
    else if (first < d.NotificationNumber())
        count -= d.NotificationNumber() - first;
    // A range that ends below the first notification held: nothing to export.
    if (count <= 0)
        return;
    // The reading phase fills only the first half of the bar; btnSaveNotificationsClick fills the
    // second half while confirming.
    const qint64 maximum = 2 * qint64(count);
    Progress->setRange(0, int(qMin<qint64>(maximum, std::numeric_limits<int>::max())));
    for (;;) {
        const TNotificationBlocks read = ReadNotificationBlocks(d);
        // An incomplete block ends reading, even before count notifications have been stored.
        if (!read.Complete())
            break;
        if (all || read.number >= first) {
            archive.Add(read.number, read.data);
            Progress->setValue(Progress->value() + 1);
            ShowPercent(Progress->value(), maximum);
            // Once count notifications are stored, no further block is read.
            if (archive.Count() == count)
                break;
        }
        QCoreApplication::processEvents();
    }
}

// The file is written whole before any notification is confirmed; one
// that fails its checksum ends the export before either.
void TfmFNArchive::btnSaveNotificationsClick()
{
    // Both edits are parsed even when all is checked; their values are then ignored.
    const int count = StrToInt(edtNotificationCount->text().trimmed());
    const int first = StrToInt(edtFirstNotification->text().trimmed());
    const bool all = chkDownloadAll->isChecked();
    TDriver &d = Driver();
    // The strings from table 18 fields 4 and 3, with the format version and the creator text, make
    // up the archive's header values.
    const QString fnSerial = d.ReadTableStr(18, 1, 4);
    const quint8 ffdVersion = GetFFDVersion(d);
    const QString rnm = d.ReadTableStr(18, 1, 3);
    const QString creator = QStringLiteral("NORVEX: Travon ") + GetFileVersionInfoStr();
    TFNNotificationArchive archive(creator, rnm, fnSerial, ffdVersion);
    ReadNotifications(d, archive, first, all, count);
    const TNotifications &list = archive.Notifications();
    // With nothing read, no dialog opens, no file is written and nothing is confirmed.
    if (list.Count() == 0)
        return;
    // The proposed name is the sanitized serial, then the numbers of the first and last stored
    // notifications, e.g. X_5_12.
    const QString proposed = SafeFileNamePart(fnSerial) + QLatin1Char('_') + QString::number(list.Items(0)->Number())
                             + QLatin1Char('_') + QString::number(list.Items(list.Count() - 1)->Number());
    const QString name = Prompter().SaveFileName(this, GetRes("Выгрузить уведомления в файл..."), proposed,
                                                 QStringLiteral("*.*"));
    if (name.isEmpty())
        return;
    // The chosen name is given .crpt2 as its default extension.
    archive.SaveToFile(WithDefaultExtension(name, QStringLiteral(".crpt2")));
    const qint64 maximum = 2 * qint64(list.Count());
    // The maximum is recomputed from the number actually stored, and the bar continues from where
    // reading left it.
    Progress->setMaximum(int(qMin<qint64>(maximum, std::numeric_limits<int>::max())));
    for (int i = 0; i < list.Count(); ++i) {
        const TNotification *item = list.Items(i);
        // Each confirmation passes the stored notification's number and its CRC.
        d.setNotificationNumber(item->Number());
        d.setCheckSum(item->GetCRC());
        Check(d.FNConfirmNotificationRead());
        Progress->setValue(Progress->value() + 1);
        ShowPercent(Progress->value(), maximum);
        QCoreApplication::processEvents();
    }
    ShowInfo(GetRes("Файл успешно сохранен"), this);
}
