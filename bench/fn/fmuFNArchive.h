#pragma once
// "Архив ФН": the fiscal storage archive read document by document and
// saved to a file by the driver; the notifications on sold marked goods
// read out of the storage into a notification archive file, then confirmed
// to the storage one by one.

#include "untPageWait.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDriver;
class TFNNotificationArchive;

// The FFD version the notification file names: by the model, field 4 or
// 29 of table 10, else field 17 of table 17; one byte of it.
quint8 GetFFDVersion(TDriver &driver);
// The archive file name proposed: "Arc_" and the storage's serial number in
// 16 digits, then the first and the last document in two digits at least.
// A serial number that is not a number raises the conversion error.
QString GetDefaultFileName(const QString &serialNumber, int first, int last);
// Text from the device made fit for a file name: letters, digits, '-' and
// '_' stay, anything else becomes '_'.
QString SafeFileNamePart(const QString &text);
// Position of Total as a whole percentage, halves to even.
int PercentOf(qint64 position, qint64 total);

class TfmFNArchive : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget *parent = nullptr);

    void UpdatePage() override;

    QSpinBox *seFirstDocumentNumber, *seLastDocumentNumber;
    QProgressBar *Progress;
    QLabel *lblPercent;
    QPushButton *btnStop;
    QCheckBox *chkIncludeMarkingOnly;
    QLineEdit *edtFirstNotification, *edtNotificationCount;
    QCheckBox *chkDownloadAll;

private:
    void UpdateForm();
    void ShowPercent(qint64 position, qint64 total);
    void btnReadLastDocumentNumberClick();
    void btnSaveArchiveClick();
    void SaveArchive();
    void btnReadNotificationCountClick();
    void btnSaveNotificationsClick();
    // Reads the notifications to export into the archive.
    void ReadNotifications(TDriver &d, TFNNotificationArchive &archive, int first, bool all, int count);
};
