#pragma once
// "Данные": raw TLV data sent to the fiscal storage, one fiscal document read
// as TLV or as text, printed, and a range of documents listed, read one by
// one by a worker thread.

#include "ValueTypes.h"
#include "untPages.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TDriver;
class TNotifyThread;

// One entry of the document list, as FNFindDocument reports it.
struct TDocumentRec {
    quint32 DocNumber = 0;
    QDateTime DocDate;
    int DocType = 0;
    int CheckType = 0;
    Currency DocSum;          // receipts and their corrections only
    int SessionNumber = 0;
    QString DocFS;
    bool HasOFDTicket = false;
};

// The short type text of the list: the kind, the operation of a receipt,
// the shift number of a shift document ("чек возвр. прихода", "откр. смены №12").
QString FNDocumentTypeToStr(int docType, int checkType, int sessionNumber);
// Reads one document (DocumentNumber, FNFindDocument); nothing when the
// driver refuses. The caller holds the driver operation.
std::optional<TDocumentRec> ReadFNDocument(TDriver &driver, quint32 number);
// The list view's rows: number, date, type, sum, fiscal sign.
void FillDocumentsView(QTreeWidget *view, const QList<TDocumentRec> &documents);
// Saves the text to a file in UTF-8, whole or not at all.
void SaveMemoText(const QString &fileName, const QString &text);

class TfmFNData : public TPage {
    Q_OBJECT
public:
    explicit TfmFNData(QWidget *parent = nullptr);
    ~TfmFNData() override;

    QLineEdit *edtDocumentNumber;
    QCheckBox *chbShowTag;
    QPlainTextEdit *Memo;
    QLabel *lblDocs;
    QTreeWidget *lvDocuments;
    QPushButton *btnUpdateDocuments;

    bool Reading() const { return FInReadingState; }
    const QList<TDocumentRec> &Documents() const { return FDocuments; }

    // Tests: called on the worker thread after each document read.
    using TDocumentReadHook = std::function<void(quint32 number)>;
    static TDocumentReadHook SetDocumentReadHook(TDocumentReadHook hook);

    // The whole-document TLV reading stops at this many bytes.
    static constexpr int MaxDocumentTLV = 64 * 1024;

signals:
    // From the worker: a document has been read.
    void DocumentRead(quint32 number);

private:
    QPushButton *AddButton(const char *name, const char *caption, const QString &hint, void (TfmFNData::*handler)());
    int DocumentNumber() const;

    void btnSendTLVClick();
    void btnSendTLVOperationClick();
    void btnRequestFiscalDocumentTLVClick();
    void btnReadFiscalDocumentTLVClick();
    void btnGetDocumentAsStringClick();
    void btnPrintDocumentClick();
    void btnReadLastDocumentClick();
    void btnPrintLastDocumentClick();
    void btnSaveClick();
    void btnUpdateDocumentsClick();
    void lvDocumentsSelectItem();

    void SendTLV(bool operation);
    void ReadTLVDoc();
    void PrintDocument(int number);
    void UpdateReadingState(const QString &number);
    void ThreadReadingDocumentsProc(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread);
    void FinishReadingDocumentsProc();
    void UpdateDocumentsView();
    void StopReading();

    QList<TDocumentRec> FDocuments;   // written by the worker alone while it runs
    std::unique_ptr<TNotifyThread> FThread;
    bool FInReadingState = false;
    std::atomic<bool> FStopFlag{false};
    int FFirstDocumentNumber = 1;
    int FLastDocumentNumber = 0;
};
