/*
 * Fills the memo in one pass with the full and short status, the printer metrics, every device
 * table and 256 cash and 256 operation registers, all run through RunList. Check2 and CheckStopped
 * are called between driver requests. Together with pumped events, this lets a click on Interrupt,
 * which only sets FStopFlag, end the run. Tables are walked by number until the driver answers
 * kNoSuchTable. Saving writes the memo text to a file as CP1251 with CRLF line ends.
 */
#include "fmuFullStatus.h"

#include "CodePages.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untStatusLines.h"
#include "untUtil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// The code ending the table enumeration: no such table.
constexpr int kNoSuchTable = 93;

// " %3d.%-44s : %s"
QString RegisterLine(int number, const QString &name, const QString &value)
{
    // Example: number 5 and name "Cash" give "   5.Cash", then 40 spaces, then " : " and the
    // value.
    return QStringLiteral(" %1.%2 : %3").arg(number, 3).arg(name.leftJustified(44, QLatin1Char(' ')), value);
}

} // namespace

TfmFullStatus::TfmFullStatus(QWidget *parent)
    : TStoppablePage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {24, 33, 52})
{
    setObjectName(QStringLiteral("fmFullStatus"));
    setWindowTitle(GetRes("Полное состояние"));
    QVBoxLayout *column = MemoWithButtons(this, Memo);
    btnFullEcrStatus = CreateButton(this, QStringLiteral("btnFullEcrStatus"), GetRes("Получить"));
    btnSaveToFile = CreateButton(this, QStringLiteral("btnSaveToFile"), GetRes("Сохранить"));
    btnInterrupt = CreateButton(this, QStringLiteral("btnInterrupt"), GetRes("Прервать"));
    for (QPushButton *b : {btnFullEcrStatus, btnSaveToFile, btnInterrupt})
        column->addWidget(b);
    column->addStretch(1);
    connect(btnFullEcrStatus, &QPushButton::clicked, this, [this] { btnFullEcrStatusClick(); });
    connect(btnSaveToFile, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveToFileClick(); }, this); });
    connect(btnInterrupt, &QPushButton::clicked, this, [this] { btnInterruptClick(); });
}

void TfmFullStatus::btnInterruptClick()
{
    // Only raises the flag. The running listing reacts when it next checks for a stop.
    FStopFlag = true;
}

void TfmFullStatus::Check2(int resultCode)
{
    // Pumping events first is what lets an Interrupt click arrive during the long run. The stop is
    // checked before the code, so a stop wins over an error.
    QCoreApplication::processEvents();
    CheckStopped();
    TDriver::Check(resultCode);
}

void TfmFullStatus::btnFullEcrStatusClick()
{
    RunList(FLines, [this] {
        btnInterrupt->setEnabled(true);
        FLines.Clear();
        BeginBlock(FLines, GetRes(" Полное состояние"));
        AddFullStatus();
        AddShortStatus();
        AddDeviceMetrics();
        AddTables();
        AddCashTotalizers();
        AddOperationRegisters();
        FLines.AddSeparator();
        FLines.CaretToStart();
    });
}

void TfmFullStatus::AddFullStatus()
{
    TDriver &d = Driver();
    Check2(d.GetDeviceMetrics());
    Check2(d.GetECRStatus());
    // Model parameter 28 is read as a bool, and it decides the cash-core lines below.
    d.setModelParamNumber(28);
    Check2(d.ReadModelParamValue());
    const bool cashCore = d.ModelParamValue().toBool();
    // With CapFN set, the registration counts, the free FM records, the serial number and the FM
    // flag block are left out.
    const bool fn = d.CapFN();
    BeginBlock(FLines, GetRes(" Запрос состояния:"));
    FLines.Add(GetRes(" Режим: "));
    FLines.Add(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    FLines.AddSeparator();
    AddSoftwareLines(FLines, d, fn);
    AddModeLines(FLines, d);
    FLines.AddLine(GetRes("Интерфейс подключения"), d.PortNumber());
    if (!fn) {
        FLines.AddLine(GetRes("Количество фискализаций"), d.RegistrationNumber());
        FLines.AddLine(GetRes("Осталось фискализаций"), d.FreeRegistration());
    }
    FLines.AddLine(GetRes("Последняя закрытая смена"), d.SessionNumber());
    if (!fn)
        FLines.AddLine(GetRes("Свободных записей в ФП"), d.FreeRecordInFM());
    FLines.AddLine(GetRes("Дата"), ShortDateText(FromTDateTime(d.Date()).date()));
    FLines.AddLine(GetRes("Время"), LongTimeText(FromTDateTime(d.Time()).time()));
    if (!fn)
        FLines.AddLine(GetRes("Заводской номер"), GetSerialNumber(d.SerialNumber()));
    FLines.AddLine(GetRes("ИНН"), GetINN(d.INN()));
    AddDeviceFlags(FLines, d, fn, GetRes("Флаги"));
    FLines.AddSeparator();
    // The fiscal memory's flags and the cash core's; each part that is
    // written is closed by a separator of its own, so a device with a fiscal
    // storage gets no empty frame.
    if (!fn) {
        const int fmFlags = d.FMFlags();
        FLines.AddLine(GetRes("Флаги ФП"), QStringLiteral("%1h, %2").arg(HexNumber(fmFlags, 2)).arg(fmFlags));
        if (cashCore) {
            const int ex = d.FMFlagsEx();
            FLines.AddLine(GetRes("Доп. Флаги ФП"), QStringLiteral("%1h, %2").arg(HexNumber(ex, 2)).arg(ex));
        }
        FLines.AddSeparator();
        AddFMFlags(FLines, d);
    }
    if (cashCore) {
        FLines.AddBool(GetRes("Режим АСПД"), d.IsASPDMode());
        if (!fn) {
            FLines.AddBool(GetRes("Повреждены 3 или более записей"), d.IsCorruptedFMRecords());
            FLines.AddBool(GetRes("Повреждена запись фискализации"), d.IsCorruptedFiscalizationInfo());
        }
    }
    if (!fn || cashCore)
        FLines.AddSeparator();
}

void TfmFullStatus::AddShortStatus()
{
    TDriver &d = Driver();
    Check2(d.GetDeviceMetrics());
    Check2(d.GetShortECRStatus());
    const bool fn = d.CapFN();
    BeginBlock(FLines, GetRes(" Краткий запрос состояния:"));
    FLines.Add(GetRes(" Режим: "));
    FLines.Add(QLatin1Char(' ') + ModeText(d.ECRMode(), d.ECRModeDescription()));
    FLines.AddSeparator();
    FLines.AddLine(GetRes("Подрежим"), ModeText(d.ECRAdvancedMode(), d.ECRAdvancedModeDescription()));
    FLines.AddLine(GetRes("Статус режима"), d.ECRModeStatus());
    FLines.AddLine(GetRes("Количество операций в чеке"), d.QuantityOfOperations());
    FLines.AddLine(GetRes("Напряжение батареи, В"), d.BatteryVoltage());
    FLines.AddLine(GetRes("Напряжение источника, В"), d.PowerSourceVoltage());
    if (!fn) {
        FLines.AddLine(GetRes("Ошибка ФП"), d.FMResultCode());
        FLines.AddLine(GetRes("Ошибка ЭКЛЗ"), d.EKLZResultCode());
    }
    AddDeviceFlags(FLines, d, fn, GetRes("Флаги"));
    FLines.AddSeparator();
}

void TfmFullStatus::AddDeviceMetrics()
{
    TDriver &d = Driver();
    Check2(d.GetDeviceMetrics());
    BeginBlock(FLines, GetRes(" Параметры принтера:"));
    AddDeviceMetricsLines(FLines, d, false);
}

void TfmFullStatus::AddTables()
{
    BeginBlock(FLines, GetRes(" ТАБЛИЦЫ:"));
    for (int number = 1;; ++number) {
        const int code = AddTable(number);
        // kNoSuchTable ends the walk normally, and any other non-zero code goes to Check. Example:
        // a device with 20 tables answers kNoSuchTable at number 21.
        if (code == kNoSuchTable)
            break;
        if (code != 0)
            TDriver::Check(code);
    }
}

int TfmFullStatus::AddTable(int number)
{
    TDriver &d = Driver();
    // With a zero code this only pumps events and checks for a stop.
    Check2(0);
    d.setTableNumber(number);
    // Driver codes are returned rather than checked, so that AddTables can tell the end-of-tables
    // code from a real error.
    if (const int code = d.GetTableStruct())
        return code;
    int rows = d.RowNumber(), fields = d.FieldNumber();
    FLines.Add(QString());
    FLines.AddSeparator();
    FLines.Add(GetRes(" ТАБЛИЦА %1. %2. Рядов:%3 Полей:%4").arg(d.TableNumber()).arg(d.TableName()).arg(rows).arg(fields));
    FLines.Add(GetRes(" Ряд.Поле. Наименование:Значение"));
    FLines.AddSeparator();
    d.setTableNumber(number);
    if (const int code = d.GetTableStruct())
        return code;
    rows = d.RowNumber();
    fields = d.FieldNumber();
    for (int row = 1; row <= rows; ++row) {
        d.setRowNumber(row);
        for (int field = 1; field <= fields; ++field) {
            // Runs once per field, so even a large table can be interrupted.
            Check2(0);
            d.setFieldNumber(field);
            if (const int code = d.GetFieldStruct())
                return code;
            // The name is taken from GetFieldStruct before ReadTable runs.
            const QString name = d.FieldName();
            if (const int code = d.ReadTable())
                return code;
            // Example: row 3, field 12 gives " 03.12. Name:value".
            FLines.Add(QStringLiteral(" %1.%2. %3:%4")
                           .arg(row, 2, 10, QLatin1Char('0'))
                           .arg(field, 2, 10, QLatin1Char('0'))
                           .arg(name, d.ValueOfFieldString()));
        }
        FLines.AddSeparator();
    }
    return 0;
}

void TfmFullStatus::AddCashTotalizers()
{
    TDriver &d = Driver();
    FLines.Add(QString());
    FLines.Add(GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    FLines.Add(QLatin1Char(' ') + QString(54, QLatin1Char('-')));
    // Registers 0 to 255. An error here does not go through Check: AbortList ends the list with
    // the device's code and description.
    for (int number = 0; number <= 255; ++number) {
        CheckStopped();
        d.setRegisterNumber(number);
        if (d.GetCashReg() != 0)
            AbortList(GetRes("<Прервано в результате ошибки: %1 %2>").arg(d.ResultCode()).arg(d.ResultCodeDescription()));
        FLines.Add(RegisterLine(number, d.NameCashReg(), d.AmountToStr(d.ContentsOfCashRegister())));
        // Pumped after each register, so the memo grows and Interrupt stays responsive.
        QCoreApplication::processEvents();
    }
    FLines.CaretToStart();
}

void TfmFullStatus::AddOperationRegisters()
{
    TDriver &d = Driver();
    BeginBlock(FLines, GetRes(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    for (int number = 0; number <= 255; ++number) {
        d.setRegisterNumber(number);
        // Here a failing register goes through Check2, so an error aborts the listing.
        Check2(d.GetOperationReg());
        // The count is multiplied by 10000 before FromRaw, so AmountToStr shows it in the same
        // form as the cash amounts.
        const Currency count = Currency::FromRaw(qint64(d.ContentsOfOperationRegister()) * 10000);
        FLines.Add(RegisterLine(number, d.NameOperationReg(), d.AmountToStr(count)));
    }
}

void TfmFullStatus::btnSaveToFileClick()
{
    const QString fileName = Prompter().SaveFileName(
        this, GetRes("Сохранить"), QString(),
        GetRes("Текстовые файлы (*.txt)") + QStringLiteral(";;") + GetRes("Все файлы (*.*)"));
    // An empty name writes nothing.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // Truncate replaces the contents of an existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(GetRes("Не удалось открыть файл \"%1\"").arg(fileName));
    // A trailing newline in the memo yields one extra empty line. Example: "a\n" splits into "a"
    // and "", and is written as "a\r\n\r\n".
    const QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
    QByteArray data;
    for (const QString &line : lines)
        data += StringToCp1251(line) + "\r\n";
    // A short write counts as failure and throws, and the partly written file remains.
    if (file.write(data) != data.size())
        throw EFileError(GetRes("Не удалось записать файл \"%1\"").arg(fileName));
}
