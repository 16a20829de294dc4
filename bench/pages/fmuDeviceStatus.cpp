/*
 * Runs device and driver queries, one per button, and writes each answer as aligned lines into the
 * memo through the shared TMemoLines. Most handlers clear the lines, send the query through Check,
 * open a heading with BeginBlock and then add labelled values. The long and short status queries
 * also end with a separator and move the caret to the start. CapFN switches the long status
 * between including and skipping the fiscal-memory lines, and other capabilities add the cash-core
 * and SKNO blocks. The local helpers turn numeric codes into text.
 */
#include "fmuDeviceStatus.h"

#include "LangUtils.h"
#include "PrinterTypes.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untStatusLines.h"
#include "untUtil.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Maps the port number to its interface name; any value outside 0 to 3 gives the unknown-type
// text.
QString PortText(int port)
{
    switch (port) {
    case 0: return QStringLiteral("RS-232");
    case 1: return QStringLiteral("USB vCOM");
    case 2: return GetRes("TCP сокет (RNDIS, Ethernet, WI-FI, ppp)");
    case 3: return GetRes("I2C (Основная плата)");
    default: return GetRes("неизвестный тип");
    }
}

// Shows only the date part of a driver TDateTime value.
QString ShortDate(const TDateTime &value) { return ShortDateText(FromTDateTime(value).date()); }

// The key update texts of the short status.
QString KeysResultText(int code, int status)
{
    switch (code) {
    case 0: return GetRes("ОБНОВЛЕНО КЛЮЧЕЙ: %1, ОШИБОК НЕТ").arg(status >> 2);
    case 254: return GetRes("Обновление не производилось, потому что не требуется");
    case 255: return GetRes("Нет связи с сервером АС ОКП");
    default: return GetFNErrorDescription(code);
    }
}

QString KeysStatusText(int status)
{
    // Bit 1 is tested before bit 0, so status 3 reads as urgent. Any status with both low bits
    // clear gives an empty text.
    if (status & 2)
        return GetRes("Требуется срочное обновление");
    if (status & 1)
        return GetRes("Требуется обновление");
    return QString();
}

} // namespace

TfmDeviceStatus::TfmDeviceStatus(QWidget *parent)
    : TPage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {26, 33, 40})
{
    setObjectName(QStringLiteral("fmDeviceStatus"));
    setWindowTitle(GetRes("Запросы"));
    QVBoxLayout *column = MemoWithButtons(this, Memo);
    // Creates one button, adds it to the column and binds its handler. The button pointer is taken
    // by reference so that the member field itself is set.
    const auto add = [&](QPushButton *&button, const char *name, const char *caption, const char *method,
                         void (TfmDeviceStatus::*handler)()) {
        button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), QString::fromUtf8(method));
        column->addWidget(button);
        BindOperation(button, handler);
    };
    add(btnEcrStatus, "btnEcrStatus", "Длинный запрос", "GetECRStatus", &TfmDeviceStatus::btnEcrStatusClick);
    add(btnShortEcrStatus, "btnShortEcrStatus", "Краткий запрос", "GetShortECRStatus",
        &TfmDeviceStatus::btnShortEcrStatusClick);
    add(btnDeviceMetrics, "btnDeviceMetrics", "Параметры устройства", "GetDeviceMetrics",
        &TfmDeviceStatus::btnDeviceMetricsClick);
    add(btnGetModelParams, "btnGetModelParams", "Параметры модели", "ReadModelParam",
        &TfmDeviceStatus::btnGetModelParamsClick);
    add(btnErrorList, "btnErrorList", "Описания ошибок", "ReadErrorDescription", &TfmDeviceStatus::btnErrorListClick);
    add(btnDriverVersion, "btnDriverVersion", "Версия драйвера", "", &TfmDeviceStatus::btnDriverVersionClick);
    add(btnResetPrinter, "btnResetPrinter", "Сбросить состояние", "ResetECR", &TfmDeviceStatus::btnResetPrinterClick);
    add(btnTables, "btnTables", "Таблицы...", "ShowTablesDlg", &TfmDeviceStatus::btnTablesClick);
    add(btnSerial, "btnSerial", "Заводской номер", "ReadSerialNumber", &TfmDeviceStatus::btnSerialClick);
    column->addStretch(1);
}

void TfmDeviceStatus::btnEcrStatusClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.GetECRStatus());
    // CapFN is read once after the query and decides which fiscal-memory lines below are skipped.
    const bool fn = d.CapFN();
    BeginBlock(FLines, GetRes(" Запрос состояния:"));
    FLines.Add(GetRes(" Режим: "));
    FLines.Add(QStringLiteral("  ") + ModeText(d.ECRMode(), d.ECRModeDescription()));
    FLines.AddSeparator();
    AddSoftwareLines(FLines, d, fn);
    AddModeLines(FLines, d);
    // The port is shown as its number and name; for example, 1 gives "1, USB vCOM".
    FLines.AddLine(GetRes("Интерфейс подключения"),
                   QStringLiteral("%1, %2").arg(d.PortNumber()).arg(PortText(d.PortNumber())));
    if (!fn) {
        FLines.AddLine(GetRes("Количество фискализаций"), d.RegistrationNumber());
        FLines.AddLine(GetRes("Осталось фискализаций"), d.FreeRegistration());
    }
    FLines.AddLine(GetRes("Последняя закрытая смена"), d.SessionNumber());
    if (!fn)
        FLines.AddLine(GetRes("Свободных записей в ФП"), d.FreeRecordInFM());
    FLines.AddLine(GetRes("Дата"), ShortDate(d.Date()));
    FLines.AddLine(GetRes("Время"), LongTimeText(FromTDateTime(d.Time()).time()));
    FLines.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
    FLines.AddLine(GetRes("ИНН"), GetINN(d.INN()));
    AddDeviceFlags(FLines, d, fn, GetRes("Флаги кассовой техники"));
    if (!fn) {
        const int fmFlags = d.FMFlags();
        FLines.AddSeparator();
        FLines.AddLine(GetRes("Флаги ФП"), QStringLiteral("%1h, %2").arg(HexNumber(fmFlags, 2)).arg(fmFlags));
        FLines.AddSeparator();
        AddFMFlags(FLines, d);
    }
    if (d.CapCashCore()) {
        FLines.AddSeparator();
        FLines.AddBool(GetRes("Режим АСПД"), d.IsASPDMode());
        FLines.AddBool(GetRes("Блокировка ККТ по неверному паролю НИ"), d.IsBlockedByWrongTaxPassword());
        if (!fn) {
            FLines.AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords());
            FLines.AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo());
            // Record type 0 reads as fiscalization or activation, and any other value reads as a
            // shift total.
            FLines.AddLine(GetRes("Тип последней записи ФП"),
                           d.LastFMRecordType() == 0 ? GetRes("Фиск./активиз. ЭКЛЗ") : GetRes("Сменный итог"));
        }
    }
    FLines.AddSeparator();
    if (d.CapSKNO())
        AddSKNOStatus(d.SKNOStatus());
    FLines.CaretToStart();
}

void TfmDeviceStatus::AddSKNOStatus(int status)
{
    // Twelve names for bits 0 to 11 of the status, in bit order. Higher bits appear only in the
    // hex value.
    static const char *const bits[] = {
        "Занят", "СКЗИ", "Соединение с сервером", "Запрет обслуживания по окончанию сертификата СКЗИ",
        "Запрет обслуживания по не переданным суточным (сменным) отчетам (Z-отчетам)",
        "Запрет обслуживания по переполнению памяти СКНО", "Идентификация прошла успешно", "Смена открыта",
        "Не завершена процедура по переданному документу", "Наличие в памяти СКНО не переданных документов",
        "Превышен максимальный размер электронного кассового документа", "СКНО исправно"};
    FLines.Add(GetRes("Статус СКНО:") + QStringLiteral(" %1h").arg(HexNumber(status, 4)));
    // Each line shows bit number bit of status; for example, status 0x0801 marks bits 0 and 11 as
    // set and all the others as clear.
    for (int bit = 0; bit < int(std::size(bits)); ++bit)
        FLines.Add(GetRes(bits[bit]) + QStringLiteral(": ") + FlagText((status >> bit) & 1));
}

void TfmDeviceStatus::btnShortEcrStatusClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.GetShortECRStatus());
    const bool fn = d.CapFN();
    BeginBlock(FLines, GetRes(" Краткий запрос состояния:"));
    FLines.Add(GetRes(" Режим: "));
    FLines.Add(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    FLines.AddSeparator();
    FLines.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    FLines.AddLine(GetRes("Статус режима"), d.ECRModeStatus());
    FLines.AddLine(GetRes("Количество операций в чеке"), d.QuantityOfOperations());
    FLines.AddLine(GetRes("Напряжение батареи, В"), QString::number(d.BatteryVoltage(), 'f', 2));
    FLines.AddLine(GetRes("Напряжение источника, В"), QString::number(d.PowerSourceVoltage(), 'f', 2));
    FLines.AddLine(GetRes("Предыдущий режим ККТ"), d.PreviousECRMode());
    FLines.AddLine(GetRes("Температура ТПГ"), d.PrinterHeadTemperature());
    // The key-update lines are added only for model ID 254, and the count line repeats status >>
    // 2.
    if (d.GetModelID() == 254) {
        const int code = d.UpdateKeysResultCode(), status = d.UpdateKeysStatus();
        FLines.AddLine(GetRes("Код ошибки при обновлении ключей"),
                       QStringLiteral("%1, %2").arg(code).arg(KeysResultText(code, status)));
        FLines.AddLine(GetRes("Статус обновления ключей"),
                       QStringLiteral("%1, %2").arg(status).arg(KeysStatusText(status)));
        FLines.AddLine(GetRes("Кол-во обновленных ключей"), status >> 2);
    }
    if (d.CapLastPrintResult())
        FLines.AddLine(GetRes("Результат последней печати"), d.LastPrintResult());
    AddDeviceFlags(FLines, d, fn, GetRes("Флаги кассовой техники"));
    FLines.AddSeparator();
    FLines.CaretToStart();
}

void TfmDeviceStatus::btnDeviceMetricsClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.GetDeviceMetrics());
    BeginBlock(FLines, GetRes(" Параметры принтера:"));
    AddDeviceMetricsLines(FLines, d, true);
}

void TfmDeviceStatus::btnGetModelParamsClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    // The device metrics are queried first through Check, and then each parameter index from 0 to
    // ModelParamCount − 1 is read in turn.
    d.Check(d.GetDeviceMetrics());
    BeginBlock(FLines, GetRes(" Параметры Модели:"));
    const int count = d.ModelParamCount();
    for (int index = 0; index < count; ++index) {
        d.setModelParamIndex(index);
        // The qualified call picks TZentor's ReadModelParam over any TDriver version. The first
        // non-zero result stops the list and keeps the lines read so far.
        if (d.TZentor::ReadModelParam() != 0)  // the control's method
            break;
        const QVariant value = d.ModelParamValue();
        const QString label = QStringLiteral("%1. %2").arg(d.ModelParamNumber(), 4).arg(d.ModelParamDescription());
        // Boolean values go through FlagText and all others through QVariant's text. Each label
        // holds the parameter number right-aligned in four characters.
        FLines.AddLineWidth(label, value.typeId() == QMetaType::Bool ? FlagText(value.toBool()) : value.toString(), 44);
    }
}

void TfmDeviceStatus::btnErrorListClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.GetDeviceMetrics());
    BeginBlock(FLines, QLatin1Char(' ') + GetRes("Описания ошибок"));
    // Codes 0 to 255 are read in order. The first failing read ends the list, so no codes after a
    // gap are shown.
    for (int code = 0; code <= 255; ++code) {
        d.setErrorCode(code);
        if (d.ReadErrorDescription() != 0)
            break;
        FLines.Add(QStringLiteral(" %1: %2").arg(HexNumber(code, 2), d.ErrorDescription()));
    }
}

void TfmDeviceStatus::btnDriverVersionClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    BeginBlock(FLines, GetRes(" Версия драйвера:"));
    // These lines come from driver properties only; no device query is sent first.
    FLines.AddLineWidth(GetRes("Версия"), d.DriverMajorVersion(), 14);
    FLines.AddLineWidth(GetRes("Подверсия"), d.DriverMinorVersion(), 14);
    FLines.AddLineWidth(GetRes("Релиз"), d.DriverRelease(), 14);
    FLines.AddLineWidth(GetRes("Сборка"), d.DriverBuild(), 14);
    FLines.AddLineWidth(GetRes("Полная версия"), d.DriverVersion(), 14);
}

void TfmDeviceStatus::btnResetPrinterClick()
{
    Driver().ResetECR();
}

void TfmDeviceStatus::btnTablesClick()
{
    TDriver &d = Driver();
    // The page's native window id is passed to the driver as the parent of the tables dialog.
    d.setParentWnd(int(winId()));
    d.ShowTablesDlg();
}

void TfmDeviceStatus::btnSerialClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    // No heading is added, so the memo holds only the serial-number line.
    d.ReadSerialNumber();
    FLines.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
}
