/*
 * Shows a modal Qt form for the emulator's connection and device settings, filled from a
 * TEmuDialogData and written back to it only when the user accepts. RunEmuDialog is the entry
 * point: it first asks a hook installed with SetEmuDialogHook, which answers without any window,
 * and only otherwise builds TfmEmuSettings on the GUI thread. The dialog's constructor copies the
 * data into widgets and Store copies the widgets back, so the two must stay in step field by
 * field. hookMutex guards the one shared hook.
 */
#include "EmuDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <mutex>

namespace {

// Looks the text up in the "Emulator" translation context, so every label here shares one set of
// translations.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// Guards dialogHook, which may be replaced from one thread while RunEmuDialog reads it on another.
std::mutex hookMutex;
TEmuDialogHook dialogHook;

// Listed in the order of their index: the dialog stores the chosen index, not the rate, so 9600 is
// saved as 2.
const char *const kBaudRates[] = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// Every widget is created with this dialog as parent, so Qt deletes them with it; the raw pointers
// below are never freed by hand.
class TfmEmuSettings : public QDialog {
public:
    explicit TfmEmuSettings(const TEmuDialogData &data, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("fmEmuSettings"));
        setWindowTitle(T("Свойства эмулятора ККТ"));
        auto *form = new QFormLayout;
        cbConnectionType = new QComboBox(this);
        cbConnectionType->setObjectName(QStringLiteral("cbConnectionType"));
        cbConnectionType->addItem(T("Локальный COM-порт"), 0);
        cbConnectionType->addItem(T("TCP сокет"), 6);
        // Only the value 6 selects the TCP item; any other stored type, unknown ones included,
        // shows the COM-port item.
        cbConnectionType->setCurrentIndex(data.connectionType == 6 ? 1 : 0);
        form->addRow(T("Тип подключения:"), cbConnectionType);
        edtComNumber = SpinBox(QStringLiteral("edtComNumber"), 1, 256, data.comNumber);
        form->addRow(T("COM-порт:"), edtComNumber);
        cbBaudRate = new QComboBox(this);
        cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
        for (const char *rate : kBaudRates)
            cbBaudRate->addItem(QString::fromLatin1(rate));
        // The stored value is an index into kBaudRates; qBound keeps an out-of-range one on a real
        // item, so -1 shows 2400 and 99 shows 115200.
        cbBaudRate->setCurrentIndex(qBound(0, data.baudRate, cbBaudRate->count() - 1));
        form->addRow(T("Скорость:"), cbBaudRate);
        edtIPAddress = new QLineEdit(data.ipAddress, this);
        edtIPAddress->setObjectName(QStringLiteral("edtIPAddress"));
        form->addRow(T("IP адрес:"), edtIPAddress);
        edtTCPPort = SpinBox(QStringLiteral("edtTCPPort"), 0, 65535, data.tcpPort);
        form->addRow(T("TCP порт:"), edtTCPPort);
        edtTimeout = SpinBox(QStringLiteral("edtTimeout"), 0, 600000, data.timeout);
        form->addRow(T("Таймаут, мс:"), edtTimeout);
        // The password is a number in the data but edited as text; Store takes the text back only
        // when it parses as an integer.
        edtPassword = new QLineEdit(QString::number(data.password), this);
        edtPassword->setObjectName(QStringLiteral("edtPassword"));
        edtPassword->setEchoMode(QLineEdit::Password);
        form->addRow(T("Пароль:"), edtPassword);

        // These three action boxes are not read from the data: each time the dialog opens they
        // start unchecked, with the first preset and the first model selected.
        chkApplyPreset = new QCheckBox(T("Перевести устройство в состояние:"), this);
        chkApplyPreset->setObjectName(QStringLiteral("chkApplyPreset"));
        cbPreset = new QComboBox(this);
        cbPreset->setObjectName(QStringLiteral("cbPreset"));
        cbPreset->addItem(T("Новая ККТ"), int(TEmuPreset::New));
        cbPreset->addItem(T("Зарегистрирована, смена закрыта"), int(TEmuPreset::Registered));
        cbPreset->addItem(T("Зарегистрирована, смена открыта"), int(TEmuPreset::ShiftOpen));
        cbPreset->addItem(T("Зарегистрирована, в архиве ФН разные документы"), int(TEmuPreset::FsRegisteredWithDocuments));
        cbPreset->addItem(T("Архив ФН закрыт"), int(TEmuPreset::FsArchiveClosed));
        form->addRow(chkApplyPreset, cbPreset);
        chkResetDevice = new QCheckBox(T("Сбросить устройство, модель:"), this);
        chkResetDevice->setObjectName(QStringLiteral("chkResetDevice"));
        cbModel = new QComboBox(this);
        cbModel->setObjectName(QStringLiteral("cbModel"));
        cbModel->addItem(T("Классическая ККТ с ФН"), int(TEmuModel::Classic));
        cbModel->addItem(T("Кассовое ядро"), int(TEmuModel::CashCore));
        cbModel->addItem(T("ККТ с фискальной памятью"), int(TEmuModel::FiscalMemory));
        form->addRow(chkResetDevice, cbModel);
        chkRestartDevice = new QCheckBox(T("Перезагрузить устройство (применить настройки сети)"), this);
        chkRestartDevice->setObjectName(QStringLiteral("chkRestartDevice"));
        form->addRow(chkRestartDevice);
        cbReportedPort = new QComboBox(this);
        cbReportedPort->setObjectName(QStringLiteral("cbReportedPort"));
        cbReportedPort->addItem(T("По типу подключения"), -1);
        cbReportedPort->addItem(T("RS-232"), 0);
        cbReportedPort->addItem(T("USB (виртуальный COM-порт)"), 1);
        cbReportedPort->addItem(T("TCP"), 2);
        cbReportedPort->addItem(T("Управляющий модуль"), 3);
        // findData gives -1 for a value no item carries, and qMax turns that into item 0, the one
        // that carries -1.
        cbReportedPort->setCurrentIndex(qMax(0, cbReportedPort->findData(data.reportedPort)));
        form->addRow(T("Интерфейс ККТ:"), cbReportedPort);
        cbFnVersion = new QComboBox(this);
        cbFnVersion->setObjectName(QStringLiteral("cbFnVersion"));
        // Editable so a version outside the two offered can be typed; setCurrentText shows the
        // stored text even when it is not in the list.
        cbFnVersion->setEditable(true);
        cbFnVersion->addItems({QStringLiteral("fn_v_1_2_17"), QStringLiteral("fn_v_1_1_5")});
        cbFnVersion->setCurrentText(data.fnVersion);
        form->addRow(T("Версия ПО ФН:"), cbFnVersion);
        chkSdCard = new QCheckBox(T("SD-карта установлена"), this);
        chkSdCard->setObjectName(QStringLiteral("chkSdCard"));
        chkSdCard->setChecked(data.sdCard);
        form->addRow(chkSdCard);
        chkPresenter = new QCheckBox(T("Презентер установлен"), this);
        chkPresenter->setObjectName(QStringLiteral("chkPresenter"));
        chkPresenter->setChecked(data.presenter);
        form->addRow(chkPresenter);
        chkIBMMode = new QCheckBox(T("Режим принтера IBM"), this);
        chkIBMMode->setObjectName(QStringLiteral("chkIBMMode"));
        chkIBMMode->setChecked(data.ibmMode);
        form->addRow(chkIBMMode);
        edtReceiptDBPath = new QLineEdit(data.receiptDbPath, this);
        edtReceiptDBPath->setObjectName(QStringLiteral("edtReceiptDBPath"));
        edtReceiptDBPath->setPlaceholderText(T("папка данных пользователя"));
        form->addRow(T("Доп. параметры - БД чеков"), edtReceiptDBPath);
        chkCallLog = new QCheckBox(T("Вести журнал вызовов драйвера"), this);
        chkCallLog->setObjectName(QStringLiteral("chkCallLog"));
        chkCallLog->setChecked(data.callLog);
        form->addRow(chkCallLog);

        // The note about the storage problem goes above the form only when there is one; the
        // buttons always come last.
        auto *buttons = EmuOkCancelButtons(this);
        auto *layout = new QVBoxLayout(this);
        if (!data.storeProblem.isEmpty()) {
            auto *lblStoreProblem = new QLabel(data.storeProblem, this);
            lblStoreProblem->setObjectName(QStringLiteral("lblStoreProblem"));
            lblStoreProblem->setWordWrap(true);
            layout->addWidget(lblStoreProblem);
        }
        layout->addLayout(form);
        layout->addWidget(buttons);
    }

    // Writes every field back, so the caller gets the dialog's whole state, not just what changed;
    // RunEmuDialog calls it only after the dialog was accepted.
    void Store(TEmuDialogData &data) const
    {
        data.connectionType = cbConnectionType->currentData().toInt();
        data.comNumber = edtComNumber->value();
        data.baudRate = cbBaudRate->currentIndex();
        data.ipAddress = edtIPAddress->text().trimmed();
        data.tcpPort = edtTCPPort->value();
        data.timeout = edtTimeout->value();
        bool ok = false;
        // Text that is not a whole number, an empty field included, leaves data.password as it was
        // instead of setting 0.
        const int password = edtPassword->text().trimmed().toInt(&ok);
        if (ok)
            data.password = password;
        data.applyPreset = chkApplyPreset->isChecked();
        // The preset and model are cast back from the enum values held as item data, so the order
        // of the items does not matter here.
        data.preset = TEmuPreset(cbPreset->currentData().toInt());
        data.resetDevice = chkResetDevice->isChecked();
        data.model = TEmuModel(cbModel->currentData().toInt());
        data.restartDevice = chkRestartDevice->isChecked();
        data.reportedPort = cbReportedPort->currentData().toInt();
        data.fnVersion = cbFnVersion->currentText().trimmed();
        data.sdCard = chkSdCard->isChecked();
        data.presenter = chkPresenter->isChecked();
        data.ibmMode = chkIBMMode->isChecked();
        data.receiptDbPath = edtReceiptDBPath->text().trimmed();
        data.callLog = chkCallLog->isChecked();
    }

private:
    // QSpinBox clamps the value into the range set just before, so a stored COM number of 0 is
    // shown, and then saved, as 1.
    QSpinBox *SpinBox(const QString &name, int min, int max, int value)
    {
        auto *box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(min, max);
        box->setValue(value);
        return box;
    }

    QComboBox *cbConnectionType, *cbBaudRate, *cbPreset, *cbModel, *cbReportedPort, *cbFnVersion;
    QSpinBox *edtComNumber, *edtTCPPort, *edtTimeout;
    QLineEdit *edtIPAddress, *edtPassword;
    QCheckBox *chkApplyPreset, *chkResetDevice, *chkRestartDevice, *chkSdCard;
    QCheckBox *chkPresenter, *chkIBMMode, *chkCallLog;
    QLineEdit *edtReceiptDBPath;
};

} // namespace

// qobject_cast fails for a plain QCoreApplication, so a console application counts as having no
// GUI thread and shows no dialog.
bool EmuOnGuiThread()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// The box is parented to the dialog and its button texts replaced by translated ones; the caller
// still has to place it in a layout.
QDialogButtonBox *EmuOkCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(T("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(T("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Swaps under the lock and returns the hook installed before, so a caller can restore it; an empty
// hook brings back the real dialog.
TEmuDialogHook SetEmuDialogHook(TEmuDialogHook hook)
{
    std::lock_guard lock(hookMutex);
    std::swap(dialogHook, hook);
    return hook;
}

bool RunEmuDialog(TEmuDialogData &data)
{
    // The hook is copied under the lock and run after the lock is released, so a hook may itself
    // call SetEmuDialogHook without deadlock.
    TEmuDialogHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = dialogHook;
    }
    // An installed hook answers even off the GUI thread and decides alone what ends up in data.
    if (hook)
        return hook(data);
    if (!EmuOnGuiThread())
        return false;
    // The active window, possibly none, becomes the parent; exec blocks until the dialog closes,
    // and data is changed only on acceptance.
    TfmEmuSettings dialog(data, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(data);
    return true;
}
