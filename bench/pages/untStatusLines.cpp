/*
 * Fills a TMemoLines with the status blocks that are read from the driver's properties: the
 * software versions, the modes, the device flags, the fiscal memory flags and the device metrics.
 * The fn flag leaves out the lines about the fiscal memory software and the EKLZ. BeginBlock opens
 * a titled block between separators. HexNumber and ModeText format values for these lines.
 */
#include "untStatusLines.h"

#include "LangUtils.h"
#include "untDriver.h"

QString HexNumber(int value, int digits)
{
    // The cast to quint32 shows a negative value as its 32-bit pattern, and rightJustified pads
    // without cutting; e.g. 0x2A with 4 digits gives "002A", and -1 gives "FFFFFFFF".
    return QString::number(quint32(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString ModeText(int mode, const QString &description)
{
    // E.g. mode 2 with its text gives "2, " followed by the text.
    return QStringLiteral("%1, %2").arg(mode).arg(description);
}

void BeginBlock(TMemoLines &lines, const QString &title)
{
    lines.Add(QString());
    lines.AddSeparator();
    lines.Add(title);
    lines.AddSeparator();
}

void AddSoftwareLines(TMemoLines &lines, TDriver &driver, bool fn)
{
    // Turns the driver's TDateTime into a QDate and then into the short date text.
    const auto date = [](const TDateTime &value) { return ShortDateText(FromTDateTime(value).date()); };
    lines.AddLine(GetRes("Версия ПО"), driver.ECRSoftVersion());
    lines.AddLine(GetRes("Сборка ПО"), driver.ECRBuild());
    lines.AddLine(GetRes("Дата ПО"), date(driver.ECRSoftDate()));
    // The fiscal memory software lines appear only when fn is false.
    if (!fn) {
        lines.AddSeparator();
        lines.AddLine(GetRes("Версия ПО ФП"), driver.FMSoftVersion());
        lines.AddLine(GetRes("Сборка ПО ФП"), driver.FMBuild());
        lines.AddLine(GetRes("Дата ПО ФП"), date(driver.FMSoftDate()));
    }
    // The block always ends with a separator, with fn true or false.
    lines.AddSeparator();
}

void AddModeLines(TMemoLines &lines, TDriver &driver)
{
    lines.AddLine(GetRes("Подрежим"), ModeText(driver.ECRAdvancedMode(), driver.ECRAdvancedModeDescription()));
    lines.AddLine(GetRes("Статус режима"), driver.ECRModeStatus());
    lines.AddLine(GetRes("Номер ККМ в зале"), driver.LogicalNumber());
    lines.AddLine(GetRes("Номер документа"), driver.OpenDocumentNumber());
}

void AddDeviceFlags(TMemoLines &lines, TDriver &driver, bool fn, const QString &label)
{
    const int flags = driver.ECRFlags();
    lines.AddSeparator();
    // The flags go out in hexadecimal and decimal; e.g. 418 gives "01A2h, 418".
    lines.AddLine(label, QStringLiteral("%1h, %2").arg(HexNumber(flags, 4)).arg(flags));
    lines.AddSeparator();
    // Each AddBool line shows one flag property of the driver as it stands.
    lines.AddBool(GetRes("Увеличенная точность количества"), driver.QuantityPointPosition());
    lines.AddBool(GetRes("Бумага на выходе из накопителя"), driver.PresenterOut());
    lines.AddBool(GetRes("Бумага на входе в накопитель"), driver.PresenterIn());
    // The EKLZ lines are left out when fn is true, here and below.
    if (!fn)
        lines.AddBool(GetRes("ЭКЛЗ почти заполнена"), driver.IsEKLZOverflow());
    lines.AddBool(GetRes("Денежный ящик открыт"), driver.IsDrawerOpen());
    lines.AddBool(GetRes("Крышка корпуса поднята"), driver.LidPositionSensor());
    lines.AddBool(GetRes("Рычаг термоголовки чека опущен"), driver.ReceiptRibbonLever());
    lines.AddBool(GetRes("Рычаг термоголовки журнала опущен"), driver.JournalRibbonLever());
    lines.AddBool(GetRes("Оптический датчик чека"), driver.ReceiptRibbonOpticalSensor());
    lines.AddBool(GetRes("Оптический датчик журнала"), driver.JournalRibbonOpticalSensor());
    if (!fn)
        lines.AddBool(GetRes("ЭКЛЗ есть"), driver.EKLZIsPresent());
    lines.AddBool(GetRes("2 знака после запятой в цене"), driver.PointPosition());
    lines.AddBool(GetRes("Нижний датчик ПД"), driver.SlipDocumentIsPresent());
    lines.AddBool(GetRes("Верхний датчик ПД"), driver.SlipDocumentIsMoving());
    lines.AddBool(GetRes("Рулон чековой ленты"), driver.ReceiptRibbonIsPresent());
    lines.AddBool(GetRes("Рулон контрольной ленты"), driver.JournalRibbonIsPresent());
}

void AddFMFlags(TMemoLines &lines, TDriver &driver)
{
    lines.AddBool(GetRes("24 часа в ФП кончились"), driver.IsFM24HoursOver());
    lines.AddBool(GetRes("Смена в ФП открыта"), driver.IsFMSessionOpen());
    lines.AddBool(GetRes("Последняя запись в ФП повреждена"), driver.IsLastFMRecordCorrupted());
    // The line says the battery is charged, so it shows the inverse of IsBatteryLow.
    lines.AddBool(GetRes("Батарея ФП заряжена более 80 %"), !driver.IsBatteryLow());
    lines.AddBool(GetRes("Переполнение ФП"), driver.FMOverflow());
    lines.AddBool(GetRes("ФП2 есть"), driver.FM2IsPresent());
    lines.AddBool(GetRes("ФП1 есть"), driver.FM1IsPresent());
}

void AddDeviceMetricsLines(TMemoLines &lines, TDriver &driver, bool codePageText)
{
    // The code page number, with its text after a comma only when codePageText is set.
    QString codePage = QString::number(driver.UCodePage());
    if (codePageText)
        codePage += QStringLiteral(", ") + driver.UCodePageText();
    // These labels are padded with spaces in the resource text so that their colons line up.
    lines.Add(GetRes(" Кодовая страница    : ") + codePage);
    lines.Add(GetRes(" Описание устройства : ") + driver.UDescription());
    lines.Add(GetRes(" Версия протокола    : ") + QString::number(driver.UMajorProtocolVersion()));
    lines.Add(GetRes(" Подверсия протокола : ") + QString::number(driver.UMinorProtocolVersion()));
    lines.Add(GetRes(" Тип устройства      : ") + QString::number(driver.UMajorType()));
    lines.Add(GetRes(" Подтип устройства   : ") + QString::number(driver.UMinorType()));
    lines.Add(GetRes(" Модель устройства   : ") + QString::number(driver.UModel()));
}
