#pragma once
// "Прошивка": starts a firmware update after the safety questions and follows
// its progress; "Загрузчик": reads the boot loader's version.

#include "untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

class TfmFirmwareUpdate : public TPage {
    Q_OBJECT
public:
    explicit TfmFirmwareUpdate(QWidget *parent = nullptr);

    QLineEdit *edtFileName;
    QPushButton *btnOpenFile;
    QComboBox *cbUpdateMethod;
    QLineEdit *edtFWUpdateStatus;
    QPushButton *btnUpdateFirmware;
    QPushButton *btnCancelFirmwareUpdate;
    QTimer *Timer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnUpdateFirmwareClick();
    void btnOpenFileClick();
    void TimerTimer();
    // A warning with OK and Cancel (the default); Cancel ends the handler.
    void Ask(const QString &text);

};

class TfmLoader : public TPage {
    Q_OBJECT
public:
    explicit TfmLoader(QWidget *parent = nullptr);

    QLineEdit *edtLoaderVersion;
    QPushButton *btnReadLoaderVersion;
};
