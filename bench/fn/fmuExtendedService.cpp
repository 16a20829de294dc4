/*
 * Builds the extended service page from three tables. Each kServiceButtons entry writes one value
 * to a field of service table 10 with the service password, each kRawButtons entry sends fixed
 * bytes as a raw command, and kPrintFormWrites lists the table fields switched by the print form
 * buttons. Every click runs through RunOperation. The service password starts as
 * kDefaultServicePassword and is replaced by a usable value read from the secret store;
 * SetServiceTableValue swaps it in only for the write itself.
 */
#include "fmuExtendedService.h"

#include "BinUtils.h"
#include "CodePages.h"
#include "LangUtils.h"
#include "fmuFN.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untSecretStore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The secret store key of the service password. Its value must be a non-negative integer to be
// used.
const QString kServicePasswordSecret = QStringLiteral("ServicePassword");

// Table and field of the service settings.
constexpr int kServiceTable = 10;

// One settings button. Its click writes Value, or the log combo's current index when Value is
// negative, to Field of the service table.
struct TServiceButton {
    const char *name;
    const char *caption;
    const char *hint;      // nullptr: the method the button calls
    int field;
    int value;             // -1: the index of the log setting
};

const TServiceButton kServiceButtons[] = {
    {"btnLowerPaperSensor", "Понизить чувств. датчика чековой ленты", nullptr, 11, 50},
    {"btnRestorePaperSensor", "Вернуть значение чувств. датчика чеков. ленты", nullptr, 11, 130},
    {"btnFNBugWorkaroundOn", "Включить обход бага ФН 996044050x", nullptr, 14, 1},
    {"btnFNBugWorkaroundOff", "Выключить обход бага ФН", nullptr, 14, 0},
    {"btnFNTimeout2", "Установить таймаут ФН 2 сек", "Для быстрой работы аппарата без ФН", 10, 2},
    {"btnFNTimeout30", "Установить таймаут ФН 30 сек", nullptr, 10, 30},
    {"btnWriteLogSettings", "Записать настроойку логирования", nullptr, 15, -1},
    {"btnNarrowTape", "Включить узкую ленту", nullptr, 7, 1},
    {"btnWideTape", "Включить широкую ленту", nullptr, 7, 0},
};

// One raw command button. A two-byte command gets the four bytes from OKPKeysAccessBytes appended
// at click time.
struct TRawButton {
    const char *name;
    const char *caption;
    const char *hint;      // nullptr: the method the button calls
    const char *bytes;     // hexadecimal; FE E2 takes the access bytes after it
};

const TRawButton kRawButtons[] = {
    {"btnDFU", "Перейти в режим DFU", nullptr, "FEED00000000"},
    {"btnFormatSDCard", "Отформатировать карту SD", nullptr, "FE0400000000"},
    {"btnSetLastFDDate", "Установить дату последнего ФД", "Требуется прошивка 23.04.21 и новее", "FEE2"},
    {"btnEthernet100On", "Включить 100 Мбит", "Требуется прошивка 04.10.22 и новее", "FE0E01010000"},
    {"btnEthernet100Off", "Выключить 100 Мбит", nullptr, "FE0E01000000"},
};

// The writes of a print form switch, in order: table, first field, last
// field, value of the classic form, value of the compact form.
struct TPrintFormWrite {
    int table, first, last, classic, compact;
};

// The compact button makes 28 writes in all. For example, {8, 2, 17, 1, 5} writes 5 to each of
// fields 2 to 17 of table 8, and the classic button writes 1 there instead.
const TPrintFormWrite kPrintFormWrites[] = {
    {1, 16, 16, 1, 3}, {1, 29, 29, 4, 2}, {17, 18, 18, 0, 6}, {17, 56, 56, 0, 6}, {8, 1, 1, 1, 1},
    {8, 2, 17, 1, 5},  {8, 18, 18, 2, 4}, {8, 19, 23, 1, 5},  {8, 24, 24, 5, 5},
};

QGroupBox *Group(QWidget *parent, const char *name, const char *title)
{
    auto *box = new QGroupBox(GetRes(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton *Button(QWidget *parent, const char *name, const char *caption, const char *hint, const char *method)
{
    // The last argument given to CreateButton is the localized hint when one is given; otherwise
    // it is the name of the driver method.
    return CreateButton(parent, QString::fromLatin1(name), GetRes(caption),
                        hint ? GetRes(hint) : QString::fromLatin1(method));
}

// Drops blanks and control characters from both ends.
QByteArray TrimControls(QByteArray bytes)
{
    // Bytes are compared unsigned, so everything up to 0x20 (NUL, control codes, space) is
    // removed, and bytes from 0x80 up, such as Windows-1251 letters, stay.
    while (!bytes.isEmpty() && quint8(bytes.front()) <= 0x20)
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && quint8(bytes.back()) <= 0x20)
        bytes.chop(1);
    return bytes;
}

} // namespace

QString OsuSupportValueToString(int value)
{
    switch (value) {
    case 0: return GetRes("0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
    case 1: return GetRes("0x01, ФН поддерживает ОСУ и ОСУ активна");
    case 255: return GetRes("0xFF, ФН не поддерживает ОСУ");
    // Example: 7 gives "7" followed by the unknown-value text.
    default: return QString::number(value) + GetRes(", Неизвестное значение");
    }
}

TfmExtendedService::TfmExtendedService(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmExtendedService"));
    setWindowTitle(GetRes("Расширенное"));

    auto *content = new QWidget(this);
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);

    // Device settings in the service table.
    QGroupBox *settings = Group(content, "gbSettings", "Настройки устройства");
    auto *settingsLayout = new QVBoxLayout(settings);
    for (const TServiceButton &def : kServiceButtons) {
        QPushButton *button = Button(settings, def.name, def.caption, def.hint, "WriteTable");
        connect(button, &QPushButton::clicked, this, [this, def] {
            RunOperation([this, def] {
                // Def is captured by value, and the combo index is read at click time, so the
                // write uses the index shown then (0 to 3).
                SetServiceTableValue(kServiceTable, def.field, def.value < 0 ? cbLogSettings->currentIndex() : def.value);
            });
        });
        settingsLayout->addWidget(button);
        if (def.value < 0) {
            cbLogSettings = new QComboBox(settings);
            cbLogSettings->setObjectName(QStringLiteral("cbLogSettings"));
            cbLogSettings->addItems({GetRes("0 - Выключено "), GetRes("1 - COM порт "), GetRes("2 - По сети "),
                                     GetRes("3 - На SD")});
            cbLogSettings->setCurrentIndex(0);
            // Inserting at count() - 1 puts the combo just above the write button that was added
            // last.
            settingsLayout->insertWidget(settingsLayout->count() - 1, cbLogSettings);
        }
    }
    settingsLayout->addStretch(1);
    columns->addWidget(settings);

    auto *right = new QVBoxLayout;
    // Raw service commands and the board's firmware version.
    QGroupBox *commands = Group(content, "gbCommands", "Сервисные команды");
    auto *commandsLayout = new QVBoxLayout(commands);
    for (const TRawButton &def : kRawButtons) {
        QPushButton *button = Button(commands, def.name, def.caption, def.hint, "ExchangeBytes");
        // The hex text is decoded once at construction, and the lambda keeps its own copy of the
        // bytes.
        QByteArray bytes = QByteArray::fromHex(def.bytes);
        connect(button, &QPushButton::clicked, this, [this, bytes] {
            RunOperation([this, bytes] {
                // Only the "FEE2" entry has size 2, so only it gets the access bytes.
                SendServiceCommand(bytes.size() == 2 ? bytes + OKPKeysAccessBytes() : bytes);
            });
        });
        commandsLayout->addWidget(button);
    }
    // A hint is given here, so the null method name is never used for this button.
    QPushButton *btnFwVersion = Button(commands, "btnFwVersion", "Запрос версии прошивки платы",
                                       "Только для аппаратов с Устройством Модернизации", nullptr);
    connect(btnFwVersion, &QPushButton::clicked, this, &TfmExtendedService::btnFwVersionClick);
    edtFwVersion = new QLineEdit(commands);
    edtFwVersion->setObjectName(QStringLiteral("edtFwVersion"));
    edtFwVersion->setReadOnly(true);
    commandsLayout->addWidget(btnFwVersion);
    commandsLayout->addWidget(edtFwVersion);
    right->addWidget(commands);

    // The print form.
    QGroupBox *form = Group(content, "gbPrintForm", "Форма печати");
    auto *formLayout = new QVBoxLayout(form);
    QPushButton *btnClassic = Button(form, "btnClassicForm", "Включить классическую форму печати", nullptr, "WriteTable");
    QPushButton *btnCompact = Button(form, "btnCompactForm", "Включить компактную форму печати", nullptr, "WriteTable");
    connect(btnClassic, &QPushButton::clicked, this, [this] { SetPrintForm(false); });
    connect(btnCompact, &QPushButton::clicked, this, [this] { SetPrintForm(true); });
    formLayout->addWidget(btnClassic);
    formLayout->addWidget(btnCompact);
    right->addWidget(form);

    // The storage's support of the autonomous mode.
    auto *osu = new QHBoxLayout;
    QPushButton *btnOSU = Button(content, "btnOSUSupport", "Поддержка ФН-ом ОСУ:", nullptr, "FNGetOSUSupportStatus");
    connect(btnOSU, &QPushButton::clicked, this, &TfmExtendedService::btnOSUSupportClick);
    edtOSUSupport = new QLineEdit(content);
    edtOSUSupport->setObjectName(QStringLiteral("edtOSUSupport"));
    edtOSUSupport->setToolTip(QStringLiteral("FNOSUSupportStatus"));
    edtOSUSupport->setReadOnly(true);
    osu->addWidget(btnOSU);
    osu->addWidget(edtOSUSupport, 1);
    right->addLayout(osu);
    right->addStretch(1);
    columns->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CreateFieldScroll(this, content));

    // The service password: a setting kept in the secret store, the built-in
    // value while none is kept there.
    SecretStore().Read(kServicePasswordSecret, this, [this](const QString &value) {
        // The value is trimmed first. A text that is not an integer, or that is negative, leaves
        // FServicePassword at the built-in value.
        bool ok = false;
        const int password = value.trimmed().toInt(&ok);
        if (ok && password >= 0)
            FServicePassword = password;
    });
}

void TfmExtendedService::SetServiceTableValue(int table, int field, int value)
{
    TDriver &d = Driver();
    const int password = d.Password();
    // The guard puts the saved password back whenever the function leaves, also when a Check
    // raises, so later commands do not run with the service password.
    const auto restore = qScopeGuard([&d, password] { d.setPassword(password); });
    d.setTableNumber(table);
    d.setRowNumber(1);
    d.setFieldNumber(field);
    d.setValueOfFieldInteger(value);
    // The field structure is requested with the current password. Only the write itself uses the
    // service password.
    d.Check(d.GetFieldStruct());
    d.setPassword(FServicePassword);
    d.Check(d.WriteTable());
}

void TfmExtendedService::SetTableValue(int table, int field, int value)
{
    TDriver &d = Driver();
    d.setTableNumber(table);
    d.setRowNumber(1);
    d.setFieldNumber(field);
    d.setValueOfFieldInteger(value);
    d.Check(d.GetFieldStruct());
    // SetPrintForm's lambda captures only compact, which works because this method is static.
    d.Check(d.WriteTable());
}

void TfmExtendedService::SendServiceCommand(const QByteArray &bytes)
{
    Driver().Check(Driver().SendCommand(bytes));
}

void TfmExtendedService::btnFwVersionClick()
{
    RunOperation([this] {
        edtFwVersion->clear();
        TDriver &d = Driver();
        d.Check(d.SendCommand(QByteArray::fromHex("FEEB00000000")));
        // The first two bytes of the converted answer are skipped. The rest, trimmed of blanks and
        // control bytes, is shown as Windows-1251 text.
        const QByteArray answer = HexToStr(d.TransferBytes());
        edtFwVersion->setText(Cp1251ToString(TrimControls(answer.mid(2))));
    });
}

void TfmExtendedService::btnOSUSupportClick()
{
    RunOperation([this] {
        edtOSUSupport->clear();
        TDriver &d = Driver();
        d.FNGetOSUSupportStatus();
        // The result code is checked instead of calling Check, so a failure leaves the edit empty
        // after the clear above.
        if (d.ResultCode() == 0)
            edtOSUSupport->setText(OsuSupportValueToString(d.FNOSUSupportStatus()));
    });
}

void TfmExtendedService::SetPrintForm(bool compact)
{
    // All writes share one operation and run in table order. When compact is true each field gets
    // the compact value; otherwise it gets the classic one.
    RunOperation([compact] {
        for (const TPrintFormWrite &write : kPrintFormWrites)
            for (int field = write.first; field <= write.last; ++field)
                SetTableValue(write.table, field, compact ? write.compact : write.classic);
    });
}
