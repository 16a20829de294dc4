/*
 * Two pages: one starts a firmware update and follows its progress, the other reads the boot
 * loader's version. A click on update runs a chain of driver queries: the connection type for DFU,
 * the fiscal storage version and the shift state. Each query may raise a warning whose Cancel
 * throws EAbort and ends the handler before anything is sent. Only when every warning is answered
 * Ok does the page set the method and the file, call UpdateFirmware and start the 300 ms timer.
 * Each tick of that timer copies the driver's status into the status field until the status stops
 * being 1.
 */
#include "fmuFirmwareUpdate.h"

#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Typing stops at this length; a longer name chosen in the dialog stays whole.
constexpr int kMaxTypedName = 100;
// PortNumber of the status.
constexpr int kPortRS232 = 0;
constexpr int kPortMainBoard = 3;
// The ECRMode value this page treats as a closed shift. Any other mode brings up a question before
// the update.
constexpr int kModeShiftClosed = 4;

} // namespace

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFirmwareUpdate"));
    setWindowTitle(GetRes("Прошивка"));
    edtFileName = CreateEdit(this, "edtFileName", QString(), 0, QStringLiteral("FileName"));
    btnOpenFile = CreateButton(this, QStringLiteral("btnOpenFile"), QStringLiteral("..."));
    // The button is as wide as its "..." text plus 24 pixels.
    btnOpenFile->setFixedWidth(btnOpenFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cbUpdateMethod = new QComboBox(this);
    cbUpdateMethod->setObjectName(QStringLiteral("cbUpdateMethod"));
    cbUpdateMethod->setToolTip(QStringLiteral("UpdateFirmwareMethod"));
    // The order of the items matters. Index 0 is taken as DFU in btnUpdateFirmwareClick, and the
    // index itself is passed to setUpdateFirmwareMethod.
    cbUpdateMethod->addItems({GetRes("DFU (подключение по USB)"), GetRes("XMODEM (подключение по RS-232)")});
    edtFWUpdateStatus = CreateReadOnlyEdit(this, "edtFWUpdateStatus");
    btnUpdateFirmware = CreateButton(this, QStringLiteral("btnUpdateFirmware"), GetRes("Начать обновление прошивки"),
                                     QStringLiteral("UpdateFirmware"));
    btnCancelFirmwareUpdate = CreateButton(this, QStringLiteral("btnCancelFirmwareUpdate"),
                                           GetRes("Прервать обновление прошивки"),
                                           QStringLiteral("CancelFirmwareUpdate"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Progress poll period. The timer runs only after UpdateFirmware has been called.
    Timer->setInterval(300);

    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnOpenFile);
    form->addRow(CreateLabel(fields, GetRes("Файл прошивки:"), edtFileName), file);
    form->addRow(CreateLabel(fields, GetRes("Метод обновления прошивки:"), cbUpdateMethod), cbUpdateMethod);
    form->addRow(CreateLabel(fields, GetRes("Состояние обновления:"), edtFWUpdateStatus), edtFWUpdateStatus);
    edtFileName->setMinimumWidth(260);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnUpdateFirmware);
    buttons->addWidget(btnCancelFirmwareUpdate);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons);

    // Without this, eventFilter never sees the key presses on the file name field.
    edtFileName->installEventFilter(this);
    connect(btnOpenFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenFileClick(); }, this); });
    connect(btnUpdateFirmware, &QPushButton::clicked, this,
            [this] { RunOperation([this] { btnUpdateFirmwareClick(); }); });
    connect(btnCancelFirmwareUpdate, &QPushButton::clicked, this,
            [this] { RunOperation([] { Driver().CancelFirmwareUpdate(); }); });
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }, this); });
}

bool TfmFirmwareUpdate::eventFilter(QObject *watched, QEvent *event)
{
    // Typing or pasting stops at the length limit; a longer name set from the
    // dialog stays whole and can still be shortened.
    if (watched == edtFileName && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QString typed = key->text();
        // For the paste shortcut, the clipboard text is measured in place of the key's own text.
        if (key->matches(QKeySequence::Paste))
            typed = QGuiApplication::clipboard()->text();
        else if (typed.isEmpty() || !typed.at(0).isPrint())
            typed.clear();
        const qsizetype length = edtFileName->text().size();
        // The length after the edit, counting the selection as replaced. Example: 100 characters
        // with 5 selected and one typed gives 96, which passes. With nothing selected it gives
        // 101, and the key is dropped.
        const qsizetype result = length - edtFileName->selectedText().size() + typed.size();
        // Example of the result > length condition: with a 120-character name, typing one
        // character over a 3-character selection gives 118. That is below 120, so the key passes
        // even though 118 is above the limit.
        if (!typed.isEmpty() && result > kMaxTypedName && result > length)
            return true;
    }
    return TPage::eventFilter(watched, event);
}

void TfmFirmwareUpdate::btnOpenFileClick()
{
    // The dialog opens on the current name, or on upd_app.bin when the field is empty.
    const QString current = edtFileName->text().isEmpty() ? QStringLiteral("upd_app.bin") : edtFileName->text();
    const QString name = Prompter().OpenFileName(this, GetRes("Файл прошивки:"), current,
                                                 QStringLiteral("*.bin (*.bin);;*.* (*)"));
    // An empty result leaves the field unchanged.
    if (!name.isEmpty())
        edtFileName->setText(WithDefaultExtension(name, QStringLiteral(".bin")));
}

void TfmFirmwareUpdate::Ask(const QString &text)
{
    // Any answer other than Ok, Cancel included, throws EAbort. This unwinds out of the click
    // handler, so no later check or driver call runs.
    if (Prompter().Message(this, TPromptKind::Warning, GetRes("Внимание!"), text,
                           {TPromptButton::Ok, TPromptButton::Cancel}, TPromptButton::Cancel)
        != TPromptButton::Ok)
        throw EAbort();
}

void TfmFirmwareUpdate::btnUpdateFirmwareClick()
{
    TDriver &d = Driver();
    const bool dfu = cbUpdateMethod->currentIndex() == 0;
    // A negative result is a failure of the driver itself and ends the
    // handler; a positive one (the device's error) skips its question.
    const auto call = [](int code) {
        // Zero and positive codes are returned unchanged for the caller's own comparisons.
        if (code < 0)
            TDriver::Check(code);
        return code;
    };
    // The connection questions concern DFU only.
    if (call(d.GetECRStatus()) == 0 && dfu) {
        const int port = d.PortNumber();
        if (port == kPortRS232) {
            Ask(GetRes("Данный тип подключения не поддерживает прошивку по dfu.\nВыберите xmodem или подключите "
                       "аппарат по USB.\nВсе равно продолжить?"));
        } else if (port == kPortMainBoard) {
            // Table 14, row 1, field 1 decides which of the two messages is shown.
            d.setTableNumber(14);
            d.setRowNumber(1);
            d.setFieldNumber(1);
            // The || short-circuits: after a positive ReadTable code the field value is not
            // consulted, and the first message is shown. Only a zero value gives the second
            // message.
            if (call(d.ReadTable()) > 0 || d.ValueOfFieldInteger() != 0)
                Ask(GetRes("Данный тип подключения не поддерживает прошивку по dfu.\nСледует подключиться к УМ "
                           "напрямую по MicroUSB\nили установите карту памяти\nи прошейте через меню \"10. "
                           "Сервис - SD-Карта\".\nВсе равно продолжить?"));
            else
                Ask(GetRes("Данный тип подключения не поддерживает прошивку по dfu.\nПрошейте через меню \"10. "
                           "Сервис - SD-Карта\nили подключите напрямую к УМ кабель MicroUSB\nВсе равно продолжить?"));
        }
    }
    // A device error here skips the version check entirely. Otherwise the warning appears unless
    // the version text contains either marker.
    if (call(d.FNGetVersion()) == 0) {
        const QString version = d.FNSoftVersion();
        if (!version.contains(QStringLiteral("fn 1.2")) && !version.contains(QStringLiteral("fn_v_1_2")))
            Ask(GetRes("Установленная в ККТ версия ФН скорее всего\nнесовместима c прошивкой для ФФД 1.2.\nЕсли вы "
                       "пытаетесь установить прошивку \nдля ФФД 1.2, то это может привести к \nблокировке ККТ.\nВы "
                       "уверены, что хотите продолжить?"));
    }
    // The status is queried again here rather than reused, so a positive code skips only the shift
    // question.
    if (call(d.GetECRStatus()) == 0 && d.ECRMode() != kModeShiftClosed)
        Ask(GetRes("Смена не закрыта. Продолжить?"));
    // The method index and the file name are set on the driver right before UpdateFirmware. From
    // then on the outcome is shown only through the timer's status text.
    d.setUpdateFirmwareMethod(cbUpdateMethod->currentIndex());
    d.setFileName(edtFileName->text());
    d.UpdateFirmware();
    Timer->start();
}

void TfmFirmwareUpdate::TimerTimer()
{
    // A tick that finds the driver busy is skipped.
    const std::shared_ptr<TDriver> driver = DriverRef();
    // try_to_lock returns at once instead of waiting, so a tick never blocks the GUI while another
    // operation holds the driver. The shared_ptr keeps the driver alive for the tick.
    std::unique_lock lock(driver->OperationLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const int status = driver->UpdateFirmwareStatus();
    edtFWUpdateStatus->setText(QString::number(status) + QStringLiteral(", ") + driver->UpdateFirmwareStatusMessage());
    // Status 1 keeps polling. Any other value stops the timer, and the last text stays in the
    // field.
    if (status != 1)
        Timer->stop();
}

TfmLoader::TfmLoader(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmLoader"));
    setWindowTitle(GetRes("Загрузчик"));
    edtLoaderVersion = CreateReadOnlyEdit(this, "edtLoaderVersion");
    edtLoaderVersion->setToolTip(QStringLiteral("LoaderVersion"));
    btnReadLoaderVersion = CreateButton(this, QStringLiteral("btnReadLoaderVersion"),
                                        GetRes("Прочитать версию загрузчика"), QStringLiteral("ReadLoaderVersion"));
    auto *row = new QHBoxLayout;
    row->addWidget(CreateLabel(this, GetRes("Версия загрузчика:"), edtLoaderVersion));
    row->addWidget(edtLoaderVersion, 1);
    row->addWidget(btnReadLoaderVersion);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(btnReadLoaderVersion, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // The version text is read only after Check accepts the result code.
            TDriver::Check(Driver().ReadLoaderVersion());
            edtLoaderVersion->setText(Driver().LoaderVersion());
        });
    });
}
