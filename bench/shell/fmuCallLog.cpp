/*
 * Shows the driver call log in a dock: a filter bar, a table of calls and a details pane for the
 * chosen call. Entries come from a TCallLogRing held through a shared pointer. While the dock is
 * visible a timer polls the ring; each poll appends the entries after the model's last sequence
 * and drops those the ring no longer keeps. TCallLogModel holds the entries and builds their texts
 * on demand, TCallLogFilter hides rows by error state and name, and both the view and the save
 * command read through the filter. Column and splitter layouts are kept in the registry under the
 * main form's parameter key.
 */
#include "fmuCallLog.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "RecordingBackend.h"
#include "fmuMain.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untRegistry.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <deque>

namespace {

const QString kCapacityValue = QStringLiteral("CallLogCapacity");
const QString kColumnsValue = QStringLiteral("CallLogColumns");
const QString kSplitterValue = QStringLiteral("CallLogSplitter");
const QString kMasked = QStringLiteral("****");

enum Column { ColTime, ColThread, ColMethod, ColResult, ColDuration, ColumnCount };

// Local time of milliseconds since the epoch; the date is added only for the details pane and
// saved files.
QString TimeText(qint64 msecs, bool withDate)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(withDate ? QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")
                                                                   : QStringLiteral("hh:mm:ss.zzz"));
}

QString ThreadText(int thread)
{
    // Thread 0 gets the main thread's name; any other thread gets its number after a hash, such as
    // #3.
    return thread == 0 ? GetRes("основной") : QStringLiteral("#%1").arg(thread);
}

QString ResultText(const TCallLogEntry &entry)
{
    // An error text takes the place of the code and description; otherwise result -1 reads "(-1) "
    // followed by its description.
    if (!entry.error.isEmpty())
        return entry.error;
    return QStringLiteral("(%1) %2").arg(QString::number(entry.result), entry.description);
}

QString DurationText(qint64 microseconds)
{
    // Microseconds are shown as milliseconds with three decimals: 1534 gives 1.534.
    return QString::number(double(microseconds) / 1000.0, 'f', 3);
}

QString PropText(const TCallLogProp &prop)
{
    // A masked value is never formatted, only replaced by four asterisks; read accesses get a
    // prefix.
    const QString value = prop.masked ? kMasked : TCallLog::FormatValue(prop.value);
    const QString line = PropName(prop.id) + QStringLiteral(" = ") + value;
    return prop.read ? GetRes("чтение") + QStringLiteral(": ") + line : line;
}

QString CsvField(const QString &text)
{
    // Fields without a comma, quote or line break go out as they are; others are quoted with inner
    // quotes doubled, so a"b,c becomes "a""b,c".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// The entries the view holds, oldest first; texts made only when asked for.
class TCallLogModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FEntries.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rows past the end yield an empty value instead of reading outside the deque.
        if (!index.isValid() || index.row() >= int(FEntries.size()))
            return {};
        const TCallLogEntry &entry = *FEntries[std::size_t(index.row())];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case ColTime: return TimeText(entry.time, false);
            case ColThread: return ThreadText(entry.thread);
            case ColMethod: return MethodName(entry.method);
            case ColResult: return ResultText(entry);
            case ColDuration: return DurationText(entry.duration);
            default: return {};
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() == ColDuration)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // Results of failed calls are drawn in dark red.
        if (role == Qt::ForegroundRole && index.column() == ColResult && entry.Failed())
            return QColor(Qt::darkRed);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        switch (section) {
        case ColTime: return GetRes("Время");
        case ColThread: return GetRes("Поток");
        case ColMethod: return GetRes("Метод");
        case ColResult: return GetRes("Результат");
        case ColDuration: return GetRes("Длительность, мс");
        default: return {};
        }
    }

    const TCallLogEntryPtr &Entry(int row) const { return FEntries[std::size_t(row)]; }
    // Gives 0 for an empty model, so the first poll asks the ring for everything it holds.
    qint64 LastSequence() const { return FEntries.empty() ? 0 : FEntries.back()->sequence; }

    // Drops the entries the ring no longer keeps.
    void DropBefore(qint64 sequence)
    {
        // Entries are kept in ascending sequence, so the ones to drop form a prefix counted from
        // the front; with sequences 5, 6, 7 and 7 the first kept, two rows go.
        int count = 0;
        while (count < int(FEntries.size()) && FEntries[std::size_t(count)]->sequence < sequence)
            ++count;
        if (count == 0)
            return;
        // The removal is announced, so the filter and the view drop the rows too.
        beginRemoveRows({}, 0, count - 1);
        FEntries.erase(FEntries.begin(), FEntries.begin() + count);
        endRemoveRows();
    }

    // Taken by value and moved in; nothing is announced for an empty batch.
    void Append(std::vector<TCallLogEntryPtr> entries)
    {
        if (entries.empty())
            return;
        const int first = int(FEntries.size());
        beginInsertRows({}, first, first + int(entries.size()) - 1);
        for (TCallLogEntryPtr &entry : entries)
            FEntries.push_back(std::move(entry));
        endInsertRows();
    }

private:
    std::deque<TCallLogEntryPtr> FEntries;
};

// "Только ошибки" and the filter text: a method name or a property name.
class TCallLogFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void Set(const QString &text, bool errorsOnly)
    {
        // Trimmed, so a filter of blanks counts as no text.
        FText = text.trimmed();
        FErrorsOnly = errorsOnly;
        // Re-runs filterAcceptsRow for every row.
        invalidateFilter();
    }
    bool Active() const { return FErrorsOnly || !FText.isEmpty(); }

protected:
    // The row is a source row, since this proxy's source is a TCallLogModel. The errors test comes
    // first, then the method name, then each property name, all matched as case-insensitive
    // substrings.
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        const TCallLogEntry &entry = *static_cast<const TCallLogModel *>(sourceModel())->Entry(row);
        if (FErrorsOnly && !entry.Failed())
            return false;
        if (FText.isEmpty() || MethodName(entry.method).contains(FText, Qt::CaseInsensitive))
            return true;
        return std::any_of(entry.props.begin(), entry.props.end(), [this](const TCallLogProp &prop) {
            return PropName(prop.id).contains(FText, Qt::CaseInsensitive);
        });
    }

private:
    QString FText;
    bool FErrorsOnly = false;
};

TfmCallLog::TfmCallLog(std::shared_ptr<TCallLogRing> ring, QWidget *parent)
    : QDockWidget(GetRes("Журнал вызовов"), parent), FRing(std::move(ring))
{
    setObjectName(QStringLiteral("fmCallLog"));
    CreateControls();
    // Settings are read inside Guarded, after the controls they restore exist.
    Guarded([this] { LoadSettings(); }, this);
    // The timer runs only while the dock is visible; VisibilityChanged starts and stops it.
    FTimer.setInterval(kPollInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    connect(this, &QDockWidget::visibilityChanged, this, &TfmCallLog::VisibilityChanged);
}

TfmCallLog::~TfmCallLog() = default;

// Reads the ring capacity from the registry, keeping the default unless the value exists, then
// installs the call log and returns its ring.
std::shared_ptr<TCallLogRing> TfmCallLog::InstallLog()
{
    int capacity = TCallLogRing::kDefaultCapacity;
    Guarded([&] {
        TRegistry reg;
        if (reg.OpenKey(TfmMain::ParamKey(), false) && reg.ValueExists(kCapacityValue))
            capacity = reg.ReadInteger(kCapacityValue);
    }, nullptr);
    return InstallCallLogFactory(capacity);
}

void TfmCallLog::CreateControls()
{
    auto *body = new QWidget(this);
    edtFilter = new QLineEdit(body);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(GetRes("Метод или свойство"));
    edtFilter->setClearButtonEnabled(true);
    chkErrorsOnly = new QCheckBox(GetRes("Только ошибки"), body);
    chkErrorsOnly->setObjectName(QStringLiteral("chkErrorsOnly"));
    chkReadProperties = new QCheckBox(GetRes("Чтение свойств"), body);
    chkReadProperties->setObjectName(QStringLiteral("chkReadProperties"));
    // The box starts from the ring's current KeepReads, and toggling it sets KeepReads at once.
    chkReadProperties->setChecked(FRing->KeepReads());
    btnClear = new QPushButton(GetRes("Очистить"), body);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnSave = new QPushButton(GetRes("Сохранить..."), body);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    lblEmpty = new QLabel(GetRes("Ни один вызов не подходит под фильтр"), body);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->hide();
    auto *label = new QLabel(GetRes("Фильтр:"), body);
    label->setBuddy(edtFilter);

    FModel = new TCallLogModel(this);
    FFilter = new TCallLogFilter(this);
    FFilter->setSourceModel(FModel);

    spCallLog = new QSplitter(Qt::Vertical, body);
    spCallLog->setObjectName(QStringLiteral("spCallLog"));
    spCallLog->setChildrenCollapsible(false);
    tvCalls = new QTableView(spCallLog);
    tvCalls->setObjectName(QStringLiteral("tvCalls"));
    tvCalls->setModel(FFilter);
    tvCalls->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvCalls->setSelectionMode(QAbstractItemView::SingleSelection);
    tvCalls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvCalls->setWordWrap(false);
    tvCalls->verticalHeader()->hide();
    // Rows are one font height plus 4 pixels, with no row header.
    tvCalls->verticalHeader()->setDefaultSectionSize(tvCalls->fontMetrics().height() + 4);
    tvCalls->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(tvCalls->font());
    // Columns are sized from sample texts in the table's font plus 16 pixels of padding; the
    // result column gets 24 digit widths and the last column stretches.
    tvCalls->setColumnWidth(ColTime, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 16);
    tvCalls->setColumnWidth(ColThread, metrics.horizontalAdvance(GetRes("основной")) + 16);
    tvCalls->setColumnWidth(ColMethod, metrics.horizontalAdvance(QStringLiteral("FNBuildRegistrationReport")) + 16);
    tvCalls->setColumnWidth(ColResult, metrics.horizontalAdvance(QLatin1Char('0')) * 24);
    mmDetails = new QPlainTextEdit(spCallLog);
    mmDetails->setObjectName(QStringLiteral("mmDetails"));
    mmDetails->setReadOnly(true);
    mmDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    spCallLog->addWidget(tvCalls);
    spCallLog->addWidget(mmDetails);
    spCallLog->setStretchFactor(0, 3);
    spCallLog->setStretchFactor(1, 1);

    // The view's own controls are not page settings.
    for (QWidget *control : {static_cast<QWidget *>(edtFilter), static_cast<QWidget *>(chkErrorsOnly),
                             static_cast<QWidget *>(chkReadProperties), static_cast<QWidget *>(btnClear),
                             static_cast<QWidget *>(btnSave), static_cast<QWidget *>(mmDetails)})
        SetControlTag(control, NotStoredTag);

    connect(edtFilter, &QLineEdit::textChanged, this, &TfmCallLog::FilterChanged);
    connect(chkErrorsOnly, &QCheckBox::toggled, this, &TfmCallLog::FilterChanged);
    connect(chkReadProperties, &QCheckBox::toggled, this, [this](bool on) { FRing->SetKeepReads(on); });
    connect(btnClear, &QPushButton::clicked, this, [this] { Guarded([this] { btnClearClick(); }, this); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }, this); });
    // The details pane follows the view's current row.
    connect(tvCalls->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfmCallLog::CurrentChanged);
    QScrollBar *bar = tvCalls->verticalScrollBar();
    // Following the end: while the user is at the bottom the view stays there.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { FFollowEnd = value >= bar->maximum(); });
    // Added rows grow the range, and a view that was at the bottom moves to the new bottom;
    // scrolling up clears FFollowEnd, which stops this.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (FFollowEnd)
            bar->setValue(max);
    });

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(edtFilter, 1);
    top->addWidget(chkErrorsOnly);
    top->addWidget(chkReadProperties);
    top->addWidget(btnClear);
    top->addWidget(btnSave);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(lblEmpty);
    layout->addWidget(spCallLog, 1);
    setWidget(body);
    // Tab order runs along the filter bar from left to right, then to the table, then to the
    // details.
    setTabOrder(edtFilter, chkErrorsOnly);
    setTabOrder(chkErrorsOnly, chkReadProperties);
    setTabOrder(chkReadProperties, btnClear);
    setTabOrder(btnClear, btnSave);
    setTabOrder(btnSave, tvCalls);
    setTabOrder(tvCalls, mmDetails);
}

void TfmCallLog::LoadSettings()
{
    TRegistry reg;
    // The key is opened without being created, and only values that exist are restored, so a first
    // run keeps the built-in layout.
    if (!reg.OpenKey(TfmMain::ParamKey(), false))
        return;
    if (reg.ValueExists(kColumnsValue))
        tvCalls->horizontalHeader()->restoreState(reg.ReadBinaryData(kColumnsValue));
    if (reg.ValueExists(kSplitterValue))
        spCallLog->restoreState(reg.ReadBinaryData(kSplitterValue));
}

// The caller opens the registry key and passes it in; only the two layouts are written here.
void TfmCallLog::SaveSettings(TRegistry &reg)
{
    reg.WriteBinaryData(kColumnsValue, tvCalls->horizontalHeader()->saveState());
    reg.WriteBinaryData(kSplitterValue, spCallLog->saveState());
}

void TfmCallLog::VisibilityChanged(bool visible)
{
    // An immediate poll on show brings the view up to date without waiting for the first tick;
    // while hidden, the dock does not poll at all.
    if (visible) {
        Poll();
        FTimer.start();
    } else {
        FTimer.stop();
    }
}

void TfmCallLog::Poll()
{
    const quint64 revision = FRing->Revision();
    // FRevisionKnown makes the first poll run whatever the ring's revision is; later polls with an
    // unchanged revision return at once.
    if (FRevisionKnown && revision == FRevision)
        return;
    FRevision = revision;
    FRevisionKnown = true;
    qint64 firstKept = 0;
    // firstKept is the oldest sequence the ring still holds; dropping before appending keeps the
    // model in ascending order.
    std::vector<TCallLogEntryPtr> entries = FRing->Since(FModel->LastSequence(), &firstKept);
    FModel->DropBefore(firstKept);
    FModel->Append(std::move(entries));
    UpdateEmptyLine();
    if (FFollowEnd)
        tvCalls->scrollToBottom();
}

int TfmCallLog::ShownCount() const { return FFilter->rowCount(); }

// Maps a shown row to its entry; a row that is not shown, such as -1, gives null.
TCallLogEntryPtr TfmCallLog::ShownEntry(int row) const
{
    const QModelIndex source = FFilter->mapToSource(FFilter->index(row, 0));
    return source.isValid() ? FModel->Entry(source.row()) : nullptr;
}

void TfmCallLog::FilterChanged()
{
    FFilter->Set(edtFilter->text(), chkErrorsOnly->isChecked());
    UpdateEmptyLine();
    if (FFollowEnd)
        tvCalls->scrollToBottom();
}

void TfmCallLog::UpdateEmptyLine()
{
    // The notice appears only when a filter is set, hides every row, and the log itself has calls;
    // an empty log shows no notice.
    lblEmpty->setVisible(FFilter->Active() && FFilter->rowCount() == 0 && FModel->rowCount() > 0);
}

void TfmCallLog::CurrentChanged()
{
    const TCallLogEntryPtr entry = ShownEntry(tvCalls->currentIndex().row());
    // With no current row, the details are cleared.
    mmDetails->setPlainText(entry ? EntryText(*entry) : QString());
}

QString TfmCallLog::EntryText(const TCallLogEntry &entry)
{
    QStringList lines;
    lines << QStringLiteral("%1  %2: %3  %4: %5")
                 .arg(TimeText(entry.time, true), GetRes("Поток"), ThreadText(entry.thread), GetRes("Экземпляр"),
                      QString::number(entry.instance));
    lines << GetRes("Метод") + QStringLiteral(": ") + MethodName(entry.method);
    lines << GetRes("Результат") + QStringLiteral(": ") + ResultText(entry);
    lines << GetRes("Длительность, мс") + QStringLiteral(": ") + DurationText(entry.duration);
    // The properties heading appears when there are properties or some were dropped; dropped ones
    // are only counted.
    if (!entry.props.empty() || entry.propsDropped > 0) {
        lines << GetRes("Свойства:");
        for (const TCallLogProp &prop : entry.props)
            lines << QStringLiteral("  ") + PropText(prop);
        if (entry.propsDropped > 0)
            lines << QStringLiteral("  ") + GetRes("и ещё %1").arg(entry.propsDropped);
    }
    // Input and output are shown only for calls that exchanged data with the device.
    if (entry.exchanged) {
        lines << GetRes("Передано:") + QLatin1Char(' ') + entry.input;
        lines << GetRes("Принято:") + QLatin1Char(' ') + entry.output;
    } else {
        lines << GetRes("Обмена с устройством не было");
    }
    return lines.join(QLatin1Char('\n'));
}

QString TfmCallLog::CsvHeader()
{
    // Ten columns, in the order EntryCsv writes its fields.
    QStringList fields{GetRes("Время"),    GetRes("Поток"),    GetRes("Экземпляр"),        GetRes("Метод"),
                       GetRes("Код"),      GetRes("Описание"), GetRes("Длительность, мс"), GetRes("Свойства"),
                       GetRes("Передано"), GetRes("Принято")};
    for (QString &field : fields)
        field = CsvField(field);
    return fields.join(QLatin1Char(','));
}

QString TfmCallLog::EntryCsv(const TCallLogEntry &entry)
{
    QStringList props;
    for (const TCallLogProp &prop : entry.props)
        props << PropText(prop);
    // The code and the description go to separate columns, but an error text replaces the
    // description; input and output stay empty when there was no exchange.
    QStringList fields{TimeText(entry.time, true),
                       ThreadText(entry.thread),
                       QString::number(entry.instance),
                       MethodName(entry.method),
                       QString::number(entry.result),
                       entry.error.isEmpty() ? entry.description : entry.error,
                       DurationText(entry.duration),
                       props.join(QStringLiteral("; ")),
                       entry.exchanged ? entry.input : QString(),
                       entry.exchanged ? entry.output : QString()};
    for (QString &field : fields)
        field = CsvField(field);
    return fields.join(QLatin1Char(','));
}

void TfmCallLog::btnClearClick()
{
    // Nothing is cleared unless the user confirms.
    if (!Confirm(GetRes("Очистить журнал вызовов?"), this, TPromptButton::No))
        return;
    // The details pane is cleared because the call it shows is gone; Poll then brings the table in
    // line with the emptied ring.
    FRing->Clear();
    mmDetails->clear();
    Poll();
}

void TfmCallLog::btnSaveClick()
{
    // Polling first puts calls made since the last tick into the file.
    Poll();
    const QString textFilter = GetRes("Текстовые файлы (*.txt)");
    const QString csvFilter = GetRes("Файлы CSV (*.csv)");
    QString fileName = Prompter().SaveFileName(this, GetRes("Сохранить журнал вызовов"), QString(),
                                               textFilter + QStringLiteral(";;") + csvFilter);
    if (fileName.isEmpty())
        return;
    // The format follows the file's extension; a name without one is a text file.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The suffix is taken before .txt is added: "log" becomes log.txt in text form, "log.CSV" is
    // written as CSV, and any other suffix keeps its name and the text form.
    if (suffix.isEmpty())
        fileName += QStringLiteral(".txt");
    const bool csv = suffix == QLatin1String("csv");
    QString text;
    if (csv)
        text = CsvHeader() + QStringLiteral("\r\n");
    // Only the rows the filter shows are saved, in view order; CSV rows end in CRLF, and text
    // entries are separated by a blank line.
    for (int row = 0; row < ShownCount(); ++row) {
        const TCallLogEntry &entry = *ShownEntry(row);
        text += csv ? EntryCsv(entry) + QStringLiteral("\r\n") : EntryText(entry) + QStringLiteral("\n\n");
    }
    // Written beside the file and put in its place only when whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        // The reason is read before cancelWriting discards the temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        ShowError(GetRes("Не удалось сохранить файл \"%1\": %2").arg(fileName, reason), this);
    }
}
