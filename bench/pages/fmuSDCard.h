#pragma once
// "SD-карта": writes a loader or firmware file to the device's SD card block
// by block, and formats the card.

#include "untPages.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfmSDCard : public TPage {
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget *parent = nullptr);

    // "Прервать" stays disabled while no file is written.
    void EnableButtons(bool value) override;
    // Writes the file (type 0 a loader, 1 a firmware image) as one operation.
    void WriteFile(const QString &fileName, int fileType);

    QLabel *lblLoading;
    QProgressBar *Progress;
    QLabel *lblSuccess;
    QPushButton *btnWriteLoader;
    QPushButton *btnWriteFirmware;
    QPushButton *btnStop;
    QPushButton *btnFormatSDCard;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ChooseAndWrite(int fileType);
    void WriteBlocks(const QString &fileName, int fileType);

    bool FStopFlag = false;
    bool FWriting = false;
};
