/*
 * Drives the FN data page: it sends hex TLV typed by the user, requests, reads, prints and saves
 * single fiscal documents, and lists a range of documents in a table. The list is filled by a
 * worker thread. btnUpdateDocumentsClick asks for the range and starts a TNotifyThread that reads
 * each document under a TDriverOperation step, appends it to FDocuments and emits DocumentRead for
 * queued progress. When the thread finishes, FinishReadingDocumentsProc shows FDocuments and
 * enables the buttons again. FStopFlag is shared by the GUI and the worker to stop the loop, and
 * an optional process-wide hook sees each number read.
 */
#include "fmuFNData.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "NotifyThread.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "fmuFN.h"
#include "fmuSelectFNDocumentRange.h"
#include "untDriver.h"
#include "untMemoLines.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Process-wide slot for the read hook, created on first use; SetDocumentReadHook swaps it, and the
// worker calls it after each document when it holds a callable.
TfmFNData::TDocumentReadHook &ReadHook()
{
    static TfmFNData::TDocumentReadHook hook;
    return hook;
}

// Receipt kinds, the only documents given a sum and an operation-type suffix: receipt, BSO and
// their two corrections.
bool IsReceipt(int docType) { return docType == 3 || docType == 4 || docType == 31 || docType == 41; }

// Restores a memo's painting when it goes out of scope.
class TUpdatesSuspended {
public:
    // Because painting resumes in the destructor, it also resumes when an exception leaves the
    // scope; copying is deleted so that two guards never share one widget.
    explicit TUpdatesSuspended(QWidget *widget) : FWidget(widget) { FWidget->setUpdatesEnabled(false); }
    ~TUpdatesSuspended() { FWidget->setUpdatesEnabled(true); }
    TUpdatesSuspended(const TUpdatesSuspended &) = delete;
    TUpdatesSuspended &operator=(const TUpdatesSuspended &) = delete;

private:
    QWidget *FWidget;
};

} // namespace

// Translates the type name. Receipts then get the operation kind for checkType 1 to 4, and shift
// documents (2 and 5) get " №" and the session number. For example, (5, 0, 12) gives the
// close-shift caption followed by " №12". Unknown types, and receipts with checkType outside 1 to
// 4, get no suffix.
QString FNDocumentTypeToStr(int docType, int checkType, int sessionNumber)
{
    const char *kind = nullptr;
    switch (docType) {
    case 1: kind = "регистрация ФН"; break;
    case 2: kind = "откр. смены"; break;
    case 3: kind = "чек"; break;
    case 4: kind = "БСО"; break;
    case 5: kind = "закр. смены"; break;
    case 6: kind = "закр. фн"; break;
    case 7: kind = "подтв. оператора"; break;
    case 11: kind = "изм. парам. регистрации"; break;
    case 21: kind = "отч. о тек. сост. расч."; break;
    case 31: kind = "чек корр."; break;
    case 41: kind = "БСО корр."; break;
    default: kind = "неизв."; break;
    }
    QString text = GetRes(kind);
    if (IsReceipt(docType)) {
        switch (checkType) {
        case 1: text += GetRes(" прихода"); break;
        case 2: text += GetRes(" возвр. прихода"); break;
        case 3: text += GetRes(" расхода"); break;
        case 4: text += GetRes(" возвр. расхода"); break;
        default: break;
        }
    } else if (docType == 2 || docType == 5) {
        text += QStringLiteral(" №") + QString::number(sessionNumber);
    }
    return text;
}

// Looks up one document by number and copies the driver's properties for it into a record; a
// non-zero FNFindDocument result gives nullopt, which the range reader treats as the end. Date and
// time come as two day counts whose sum forms one TDateTime. The sum is filled in only for
// receipts, so other records keep the default DocSum.
std::optional<TDocumentRec> ReadFNDocument(TDriver &d, quint32 number)
{
    d.setDocumentNumber(int(number));
    if (d.FNFindDocument() != 0)
        return std::nullopt;
    TDocumentRec rec;
    rec.DocNumber = number;
    rec.DocDate = FromTDateTime(TDateTime{d.Date().days + d.Time().days});
    rec.DocType = d.DocumentType();
    rec.CheckType = d.OperationType();
    if (IsReceipt(rec.DocType))
        rec.DocSum = d.Summ1();
    rec.SessionNumber = d.SessionNumber();
    rec.DocFS = d.FiscalSignAsString();
    rec.HasOFDTicket = d.OFDTicketReceived();
    return rec;
}

// Replaces the table rows with one row per record, in list order. The number is also kept under
// Qt::UserRole for lvDocumentsSelectItem, and the sum column shows two decimals for receipts and
// "-" for every other type. All items are built first and added in one call while painting is
// suspended.
void FillDocumentsView(QTreeWidget *view, const QList<TDocumentRec> &documents)
{
    view->clear();
    TUpdatesSuspended suspended(view);
    QList<QTreeWidgetItem *> items;
    items.reserve(documents.size());
    for (const TDocumentRec &doc : documents) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::number(doc.DocNumber));
        item->setData(0, Qt::UserRole, doc.DocNumber);
        item->setText(1, doc.DocDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        item->setText(2, FNDocumentTypeToStr(doc.DocType, doc.CheckType, doc.SessionNumber));
        item->setText(3, IsReceipt(doc.DocType) ? QString::asprintf("%.2f", doc.DocSum.ToDouble())
                                                : QStringLiteral("-"));
        item->setText(4, doc.DocFS);
        items.append(item);
    }
    view->addTopLevelItems(items);
}

// Writes the text as UTF-8 through QSaveFile, so the target is replaced only by a successful
// commit; a failed open, write or commit throws EFileError carrying the file's error text.
void SaveMemoText(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EFileError(GetRes("Не удается сохранить файл \"%1\": %2").arg(fileName, file.errorString()));
}

// Installs the new hook and returns the previous one so the caller can restore it; an empty hook
// is not called.
TfmFNData::TDocumentReadHook TfmFNData::SetDocumentReadHook(TDocumentReadHook hook)
{
    return std::exchange(ReadHook(), std::move(hook));
}

// Puts the number field and the tag checkbox on top, the editable hex memo above the document list
// in a vertical splitter, and the operation buttons in a column on the right.
TfmFNData::TfmFNData(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFNData"));
    setWindowTitle(GetRes("Данные"));

    edtDocumentNumber = new QLineEdit(QStringLiteral("0"), this);
    edtDocumentNumber->setObjectName(QStringLiteral("edtDocumentNumber"));
    edtDocumentNumber->setToolTip(QStringLiteral("DocumentNumber"));
    InstallNumberKeyFilter(edtDocumentNumber);
    chbShowTag = new QCheckBox(GetRes("Показ. номера тегов"), this);
    chbShowTag->setObjectName(QStringLiteral("chbShowTag"));
    chbShowTag->setToolTip(QStringLiteral("ShowTagNumber"));
    chbShowTag->setChecked(true);
    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(GetRes("№Док."), this));
    fields->addWidget(edtDocumentNumber);
    fields->addWidget(chbShowTag);
    fields->addStretch(1);

    Memo = CreateMemo(this, QStringLiteral("Memo"));
    Memo->setReadOnly(false);
    Memo->setToolTip(QStringLiteral("TLVData"));
    auto *memoBox = new QWidget(this);
    auto *memoLayout = new QVBoxLayout(memoBox);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(new QLabel(GetRes("Данные TLV (HEX):"), memoBox));
    Memo->setParent(memoBox);
    memoLayout->addWidget(Memo, 1);

    lblDocs = new QLabel(GetRes("Документы ФН:"), this);
    lblDocs->setObjectName(QStringLiteral("lblDocs"));
    btnUpdateDocuments = CreateButton(this, QStringLiteral("btnUpdateDocuments"), GetRes("Обновить список"),
                                      QStringLiteral("FNFindDocument"));
    connect(btnUpdateDocuments, &QPushButton::clicked, this, [this] { btnUpdateDocumentsClick(); });
    lvDocuments = new QTreeWidget(this);
    lvDocuments->setObjectName(QStringLiteral("lvDocuments"));
    lvDocuments->setRootIsDecorated(false);
    lvDocuments->setUniformRowHeights(true);
    lvDocuments->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDocuments->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDocuments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDocuments->setHeaderLabels({GetRes("№"), GetRes("Дата"), GetRes("Тип"), GetRes("Сумма"), GetRes("ФП")});
    lvDocuments->header()->setStretchLastSection(true);
    lvDocuments->setColumnWidth(0, 50);
    lvDocuments->setColumnWidth(1, 140);
    lvDocuments->setColumnWidth(2, 170);
    lvDocuments->setColumnWidth(3, 80);
    connect(lvDocuments, &QTreeWidget::itemSelectionChanged, this, [this] { lvDocumentsSelectItem(); });
    auto *listBox = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(lblDocs, 1);
    listHead->addWidget(btnUpdateDocuments);
    listLayout->addLayout(listHead);
    lvDocuments->setParent(listBox);
    listLayout->addWidget(lvDocuments, 1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(memoBox);
    splitter->addWidget(listBox);

    auto *buttons = new QVBoxLayout;
    // Button table of name, caption, hint and member handler; the order here is the order down the
    // column.
    const struct {
        const char *name, *caption, *hint;
        void (TfmFNData::*handler)();
    } defs[] = {
        {"btnSendTLV", "Передать данные TLV", "FNSendTLV", &TfmFNData::btnSendTLVClick},
        {"btnSendTLVOperation", "ПередатьTLV прив. к операции", "FNSendTLVOperation",
         &TfmFNData::btnSendTLVOperationClick},
        {"btnRequestFiscalDocumentTLV", "Запросить фиск. документ в TLV ", "FNRequestFiscalDocumentTLV",
         &TfmFNData::btnRequestFiscalDocumentTLVClick},
        {"btnReadFiscalDocumentTLV", "Прочитать весь фиск. док. в TLV", "FNReadFiscalDocumentTLV",
         &TfmFNData::btnReadFiscalDocumentTLVClick},
        {"btnGetDocumentAsString", "Прочитать фиск. документ", "FNGetDocumentAsString",
         &TfmFNData::btnGetDocumentAsStringClick},
        {"btnPrintDocument", "Прочитать и распечатать ФД", "FNPrintDocument", &TfmFNData::btnPrintDocumentClick},
        {"btnReadLastDocument", "Прочитать последний документ", "FNGetStatus;\nFNGetDocumentAsString;",
         &TfmFNData::btnReadLastDocumentClick},
        {"btnPrintLastDocument", "Распечатать последний документ", "FNGetStatus;\nFNPrintDocument;",
         &TfmFNData::btnPrintLastDocumentClick},
        {"btnSave", "Сохранить в файл...", "", &TfmFNData::btnSaveClick},
    };
    for (const auto &def : defs)
        buttons->addWidget(AddButton(def.name, def.caption, QString::fromUtf8(def.hint), def.handler));
    buttons->addStretch(1);

    auto *lower = new QHBoxLayout;
    lower->addWidget(splitter, 1);
    lower->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(lower, 1);

    // Progress comes from the worker; it is shown on the GUI thread.
    connect(this, &TfmFNData::DocumentRead, this,
            [this](quint32 number) { UpdateReadingState(QString::number(number)); }, Qt::QueuedConnection);
}

// The worker is stopped first so that it does not touch FDocuments or the range fields while the
// page is destroyed.
TfmFNData::~TfmFNData()
{
    StopReading();
}

void TfmFNData::StopReading()
{
    // Never while holding the operation lock: the worker's step needs it.
    FStopFlag = true;
    // The flag is set before the thread object is released, so the loop leaves at its next check.
    FThread.reset();
}

// The button belongs to the page and gets a translated caption and the hint text; the member
// handler is connected to clicked.
QPushButton *TfmFNData::AddButton(const char *name, const char *caption, const QString &hint,
                                  void (TfmFNData::*handler)())
{
    QPushButton *button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), hint);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

// The document number field, with surrounding spaces trimmed, read through StrToInt.
int TfmFNData::DocumentNumber() const
{
    return StrToInt(edtDocumentNumber->text().trimmed());
}

// Shared by both send buttons. The memo text must parse as hex, or EConvertError is thrown before
// the driver is used. The bytes are passed as TLVData and sent either bound to the current
// operation or not.
void TfmFNData::SendTLV(bool operation)
{
    RunOperation([this, operation] {
        QByteArray data;
        if (!TryHexToStr(Memo->toPlainText(), data))
            throw EConvertError(GetRes("Данные TLV не являются шестнадцатеричным текстом"));
        TDriver &d = Driver();
        d.setTLVData(BytesToString(data));
        Check(operation ? d.FNSendTLVOperation() : d.FNSendTLV());
    });
}

void TfmFNData::btnSendTLVClick() { SendTLV(false); }
void TfmFNData::btnSendTLVOperationClick() { SendTLV(true); }

// Shows only the requested document's type and length; the memo is cleared first so no earlier
// text stays next to a new request.
void TfmFNData::btnRequestFiscalDocumentTLVClick()
{
    RunOperation([this] {
        Memo->clear();
        const int number = DocumentNumber();
        TDriver &d = Driver();
        d.setDocumentNumber(number);
        Check(d.FNRequestFiscalDocumentTLV());
        TMemoLines lines(Memo, FNMemoWidths);
        lines.Add(QStringLiteral("%1: %2").arg(GetRes("Тип документа")).arg(d.DocumentType()));
        lines.Add(QStringLiteral("%1: %2").arg(GetRes("Длина док-та")).arg(d.DataLength()));
    });
}

void TfmFNData::btnReadFiscalDocumentTLVClick()
{
    RunOperation([this] {
        Memo->clear();
        const int number = DocumentNumber();
        TDriver &d = Driver();
        d.setDocumentNumber(number);
        // The text is shown once, also when a failure ends the reading; a
        // device that never answers "no data" stops at the size limit.
        QString text;
        // Running byte count, checked against MaxDocumentTLV before each block is read.
        qsizetype total = 0;
        // The destructor of this local writes the collected text to the memo when the lambda
        // leaves, whether by break, by normal end or by an exception from Check.
        struct TShow {
            QPlainTextEdit *memo;
            QString &text;
            ~TShow() { memo->setPlainText(text); }
        } show{Memo, text};
        while (total < MaxDocumentTLV) {
            const int code = d.FNReadFiscalDocumentTLV();
            // Result 8 ends the loop with no error; any other non-zero result goes to Check, and
            // an empty block also ends the loop.
            if (code == 8)
                break;
            Check(code);
            const QByteArray block = StringToBytes(d.TLVData());
            if (block.isEmpty())
                break;
            total += block.size();
            // Each block is shown as hex followed by a space, so the blocks stay apart in the
            // memo.
            text += StrToHex(block) + QLatin1Char(' ');
        }
    });
}

// Reads the document as text, with request type 0 and the tag-number option taken from the
// checkbox. The single-read, last-document and list-selection paths all use it, and it clears the
// memo itself.
void TfmFNData::ReadTLVDoc()
{
    Memo->clear();
    const int number = DocumentNumber();
    TDriver &d = Driver();
    d.setRequestDocumentType(0);
    d.setShowTagNumber(chbShowTag->isChecked());
    d.setDocumentNumber(number);
    // A refused document leaves the memo empty.
    if (d.FNGetDocumentAsString() == 0)
        Memo->setPlainText(d.StringForPrinting());
}

void TfmFNData::btnGetDocumentAsStringClick()
{
    RunOperation([this] { ReadTLVDoc(); });
}

// Like ReadTLVDoc, but the driver also prints the document. The memo gets the text only on success
// and is not cleared here, so callers clear it first.
void TfmFNData::PrintDocument(int number)
{
    TDriver &d = Driver();
    d.setRequestDocumentType(0);
    d.setShowTagNumber(chbShowTag->isChecked());
    d.setDocumentNumber(number);
    if (d.FNPrintDocument() == 0)
        Memo->setPlainText(d.StringForPrinting());
}

void TfmFNData::btnPrintDocumentClick()
{
    RunOperation([this] {
        Memo->clear();
        PrintDocument(DocumentNumber());
    });
}

// Takes the last document number from FNGetStatus, writes it to the field as unsigned, then reads
// that document through ReadTLVDoc, which reads the field back.
void TfmFNData::btnReadLastDocumentClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        Check(d.FNGetStatus());
        edtDocumentNumber->setText(QString::number(quint32(d.DocumentNumber())));
        ReadTLVDoc();
    });
}

// Prints the last document without writing its number into the field.
void TfmFNData::btnPrintLastDocumentClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = Driver();
        Check(d.FNGetStatus());
        PrintDocument(d.DocumentNumber());
    });
}

void TfmFNData::btnSaveClick()
{
    Guarded([this] {
        // Only the digits of the number go into the proposed name.
        QString number = edtDocumentNumber->text();
        number.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // A field holding "12a" proposes Doc12.hex, and an empty field proposes Doc.hex; an empty
        // chosen name ends the save without writing anything.
        const QString name = Prompter().SaveFileName(this, GetRes("Сохранить в файл..."),
                                                     QStringLiteral("Doc") + number + QStringLiteral(".hex"),
                                                     GetRes("Hex files (*.hex);;Все файлы (*.*)"));
        if (name.isEmpty())
            return;
        QString text = Memo->toPlainText();
        // One trailing newline is added only when the text lacks it, and empty text is saved as an
        // empty file.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        SaveMemoText(name, text);
    }, this);
}

// Does nothing while a range read runs, so a click does not start a driver operation beside the
// worker. Otherwise the row's stored number goes into the field and that document is read as text.
void TfmFNData::lvDocumentsSelectItem()
{
    const QList<QTreeWidgetItem *> selected = lvDocuments->selectedItems();
    if (selected.isEmpty() || FInReadingState)
        return;
    edtDocumentNumber->setText(QString::number(selected.first()->data(0, Qt::UserRole).toUInt()));
    RunOperation([this] { ReadTLVDoc(); });
}

// Progress appears as "number/last". At the start it is called with an empty number, giving
// "/last", and calls that arrive after the read has ended are dropped by the state check.
void TfmFNData::UpdateReadingState(const QString &number)
{
    if (!FInReadingState)
        return;
    btnUpdateDocuments->setText(GetRes("Прервать"));
    lblDocs->setText(GetRes("Чтение ") + number + QLatin1Char('/') + QString::number(FLastDocumentNumber));
}

// Outside a read, it gets the last number from FNGetStatus and lets the user choose a range, which
// may change both bounds. It then starts the worker over that range.
void TfmFNData::btnUpdateDocumentsClick()
{
    // While reading, the button stops the worker; it never waits here.
    if (FInReadingState) {
        FStopFlag = true;
        return;
    }
    bool ok = false;
    RunOperation([this, &ok] {
        TDriver &d = Driver();
        Check(d.FNGetStatus());
        FLastDocumentNumber = d.DocumentNumber();
        ok = true;
    });
    // A failed status read or a cancelled range dialog leaves the list as it was.
    if (!ok || !QuerySelectFNDocumentRange(this, FFirstDocumentNumber, FLastDocumentNumber))
        return;
    lvDocuments->clear();
    // The previous worker has ended (its end handler ran); its thread object
    // goes before the list is touched.
    FThread.reset();
    FDocuments.clear();
    Guarded([this] { EnableButtons(false); }, this);
    FInReadingState = true;
    FStopFlag = false;
    UpdateReadingState(QString());
    // The worker holds its own shared reference to the driver, which keeps it alive while the
    // worker runs.
    const std::shared_ptr<TDriver> driver = DriverRef();
    FThread = std::make_unique<TNotifyThread>(
        [this, driver](TNotifyThread *thread) { ThreadReadingDocumentsProc(driver, thread); });
    // The end reaches the page on the GUI thread, and only while it exists.
    connect(FThread.get(), &QThread::finished, this, [this] { FinishReadingDocumentsProc(); },
            Qt::QueuedConnection);
    FThread->Resume();
    // Enabled again after the buttons were disabled, so that it can act as the stop button during
    // the read.
    btnUpdateDocuments->setEnabled(true);
}

// Reads documents from first to last, checking the stop flag and the thread's terminate request
// before each one. A TDriverOperation is held only for each single read, so the lock is free
// between documents. The first number that FNFindDocument refuses ends the range: a range of 1 to
// 100 with 40 documents stops after 40. The qint64 counter keeps n <= last from wrapping at the
// largest 32-bit number.
void TfmFNData::ThreadReadingDocumentsProc(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread)
{
    const qint64 first = FFirstDocumentNumber, last = FLastDocumentNumber;
    for (qint64 n = first; n <= last; ++n) {
        if (FStopFlag.load() || thread->Terminated())
            break;
        std::optional<TDocumentRec> rec;
        {
            TDriverOperation step(driver);
            rec = ReadFNDocument(*driver, quint32(n));
        }
        if (!rec)
            break;
        FDocuments.append(*rec);
        emit DocumentRead(quint32(n));
        if (ReadHook())
            ReadHook()(quint32(n));
    }
}

// Runs on the GUI thread after the worker has finished, and the state check makes a second call do
// nothing. The state is cleared before the first row is selected, so that selection passes the
// check in lvDocumentsSelectItem and reads the first document as text.
void TfmFNData::FinishReadingDocumentsProc()
{
    if (!FInReadingState)
        return;
    FInReadingState = false;
    FStopFlag = false;
    btnUpdateDocuments->setText(GetRes("Обновить список"));
    lblDocs->setText(GetRes("Документы ФН:"));
    UpdateDocumentsView();
    Guarded([this] { EnableButtons(true); }, this);
    if (lvDocuments->topLevelItemCount() > 0)
        lvDocuments->setCurrentItem(lvDocuments->topLevelItem(0));
}

void TfmFNData::UpdateDocumentsView()
{
    FillDocumentsView(lvDocuments, FDocuments);
}
