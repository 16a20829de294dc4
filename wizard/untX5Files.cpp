/*
 * Builds and reads the plain-text files of the X5 exchange. Each file is a title, a line of "="
 * and "key: value" lines, encoded by StringToCp1251 with CRLF endings. The Lines functions build
 * the text, X5FileData encodes it and SaveTextLines writes it. Reading goes the other way:
 * DecodeX5Text chooses the decoding and ReadX5RegParams looks the keys up into TRegParams.
 * X5FileName builds the name of a saved file, and the Ask functions prompt for file names.
 */
#include "untX5Files.h"

#include "CodePages.h"
#include "Errors.h"
#include "FileUtils.h"
#include "Prompter.h"
#include "untMemoLines.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

const QString X5SenderEmail = QStringLiteral("check@example.ru");

namespace {

// Offers two choices, *.txt files and all files; AskTextSaveName adds ".txt" only when the chosen
// name has no suffix.
const QString kFileFilter = QStringLiteral("*.txt (*.txt);;*.* (*)");

QString Separator(int count)
{
    return QString(count, QLatin1Char('='));
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Bit(int bits, int bit)
{
    // With bits 6 (binary 110), bit 0 gives "0" and bits 1 and 2 give "1".
    return Flag((bits >> bit) & 1);
}

QString X5DateTimeText(const TDateTime &value)
{
    // Day.month.year and 24-hour time, two digits each except the four-digit year.
    return FromTDateTime(value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// A part of a file name that cannot leave the folder the name is put in.
QString FileNamePart(const QString &text)
{
    QString part;
    part.reserve(text.size());
    // Separators and control characters become "_", so "a/../b" first becomes "a_.._b" and then
    // "a___b" below.
    for (QChar c : text)
        part += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
                    ? QLatin1Char('_')
                    : c;
    // "..." becomes "_." and "...." becomes "__", so no ".." is left.
    while (part.contains(QStringLiteral("..")))
        part.replace(QStringLiteral(".."), QStringLiteral("_"));
    return part;
}

// The value of the first line that starts with key and ":" (letter case
// ignored): the rest of the line less one leading blank.
QString X5Value(const QStringList &lines, const QString &key)
{
    // The colon is part of the match, so key "Порт" finds "порт: 7779" but not a line that begins
    // "Порт ОФД:".
    const QString head = key + QLatin1Char(':');
    for (const QString &line : lines) {
        if (!line.startsWith(head, Qt::CaseInsensitive))
            continue;
        QString value = line.mid(head.size());
        // Only one blank is removed: "Порт:  7779" yields " 7779", and trailing blanks stay.
        if (value.startsWith(QLatin1Char(' ')))
            value.remove(0, 1);
        return value;
    }
    // A missing key always raises; there is no default value.
    throw Exception(QStringLiteral("Не найден атрибут файла: ") + key);
}

bool X5Bool(const QStringList &lines, const QString &key)
{
    // Only "1" after trimming counts as set; "0", an empty value or "да" read as false.
    return X5Value(lines, key).trimmed() == QStringLiteral("1");
}

int X5Int(const QStringList &lines, const QString &key)
{
    const QString value = X5Value(lines, key);
    bool ok = false;
    // Base 10 after trimming: " 7779 " gives 7779, while "7779a" or an empty value raises.
    const int number = value.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Exception(QStringLiteral("Некорректное значение атрибута файла\"") + key + QStringLiteral("\": ")
                        + value);
    return number;
}

void SetBit(quint8 &bits, int bit, bool value)
{
    // Only sets bits. The callers start from 0, so a false value leaves its bit clear.
    if (value)
        bits |= quint8(1u << bit);
}

QString FromUtf16(const QByteArray &data, bool bigEndian)
{
    QString text;
    text.reserve(data.size() / 2);
    // Two bytes make one UTF-16 code unit, and an odd last byte is dropped. A surrogate pair
    // passes as two units that QString keeps side by side.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const uchar *unit = reinterpret_cast<const uchar *>(data.constData() + i);
        text += QChar(bigEndian ? qFromBigEndian<quint16>(unit) : qFromLittleEndian<quint16>(unit));
    }
    return text;
}

} // namespace

QString X5FileName(int docType, const QString &serial, const QString &factoryCode, const QDate &date)
{
    // docType 1, factoryCode "F1" and serial "00123" give "<yyyyMMdd>_01_F1_00123.txt". The type
    // is padded to two digits, and both texts pass through FileNamePart first.
    return QStringLiteral("%1_%2_%3_%4.txt")
        .arg(date.toString(QStringLiteral("yyyyMMdd")))
        .arg(docType, 2, 10, QLatin1Char('0'))
        .arg(FileNamePart(factoryCode), FileNamePart(serial));
}

QString FNModelText(int index)
{
    static const char *const versions[] = {"1", "1.05", "1.1"};
    const QString prefix = QStringLiteral(
        "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-");
    // Indexes 0 to 2 add "1", "1.05" or "1.1"; any other index returns the prefix alone, ending in
    // "-".
    return index >= 0 && index < 3 ? prefix + QLatin1String(versions[index]) : prefix;
}

QStringList X5KKTParamsLines(const TX5KKTParamsRec &rec)
{
    return {QStringLiteral("Параметры ФР"),
            Separator(36),
            QStringLiteral("Код завода: ") + rec.FactoryCode,
            QStringLiteral("зав. номер ККТ: ") + rec.KKTSerial,
            QStringLiteral("Модель ККТ: ") + rec.KKTModel,
            QStringLiteral("зав. номер ФН: ") + rec.FNSerial,
            QStringLiteral("Модель ФН: ") + rec.FNModel,
            QStringLiteral("Версия модели: ") + rec.KKTModelNumber,
            QStringLiteral("Номер автомата: ") + rec.AutomatNumber,
            QStringLiteral("Производитель: ВЕЛМАР")};
}

QStringList X5RegReportLines(const TRegParams &p)
{
    QString tax;
    // Reports the lowest set bit among bits 0 to 5 as its number, so 0b00010100 gives "2". With
    // none of these bits set the value stays empty, and an unchosen value (255) gives "0".
    // ReadX5RegParams turns such a number n back into 1 << n.
    for (int bit = 0; bit <= 5; ++bit)
        if ((p.TaxSystem >> bit) & 1) {
            tax = QString::number(bit);
            break;
        }
    // The bit positions printed here for Agent (0 to 3) and WorkMode (0 to 5) are the ones
    // ReadX5RegParams sets for the same keys.
    QStringList lines{QStringLiteral("Отчёт о регистрации"),
                      Separator(36),
                      QStringLiteral("наименование пользователя: ") + p.User,
                      QStringLiteral("адрес: ") + p.Address,
                      QStringLiteral("ИНН пользователя: ") + p.INN,
                      QStringLiteral("рег. номер ККТ: ") + p.RNM,
                      QStringLiteral("зав. номер ККТ: ") + p.KKTSerial,
                      QStringLiteral("системы налогообложения: ") + tax,
                      QStringLiteral("признак лотереи: ") + Flag(p.LotterySign),
                      QStringLiteral("признак проведения игр: ") + Flag(p.GameSign),
                      QStringLiteral("признак банковского агента: ") + Bit(p.Agent, 0),
                      QStringLiteral("признак банковского субагента: ") + Bit(p.Agent, 1),
                      QStringLiteral("признак платежного агента: ") + Bit(p.Agent, 2),
                      QStringLiteral("признак платежного субагента: ") + Bit(p.Agent, 3),
                      QStringLiteral("признак развозной торговли: ") + Flag(p.DeliveryTradeSign),
                      QStringLiteral("признак платежный терминал: ") + Flag(p.PayTerminalSign),
                      QStringLiteral("признак продажи подакцизных товаров: ") + Flag(p.ExciseSign),
                      QStringLiteral("Тип документа: ") + QString::number(p.DocType),
                      QStringLiteral("автономный режим: ") + Bit(p.WorkMode, 1),
                      QStringLiteral("признак услуги: ") + Bit(p.WorkMode, 3),
                      QStringLiteral("признак шифрования: ") + Bit(p.WorkMode, 0),
                      QStringLiteral("признак расчетов в интернете: ") + Bit(p.WorkMode, 5),
                      QStringLiteral("автоматический режим: ") + Bit(p.WorkMode, 2),
                      QStringLiteral("номер автомата: ") + p.AutomatNumber,
                      QStringLiteral("ИНН ОФД: ") + p.OFDINN};
    // A new storage is registered with reason 1 whatever the reason list held.
    if (!p.FirstTime || p.NewFN)
        lines << QStringLiteral("Код причины перерегистрации: ") + QString::number(p.NewFN ? 1 : int(p.ReasonCode));
    lines << QStringLiteral("признак установки принтера в автомате: ") + Flag(p.PrinterInAutomat)
          << QStringLiteral("признак АС БСО: ") + Bit(p.WorkMode, 4)
          << QStringLiteral("место расчетов: ") + p.PayPlace
          // The addresses the device was registered with (the page presets them).
          << QStringLiteral("адрес сайта ФНС: ") + p.TaxOfficeURL
          << QStringLiteral("адрес электронной почты отправителя чека: ") + p.SenderEmail
          << QStringLiteral("наименование ОФД: ") + p.OFDName
          << QStringLiteral("версия ККТ: ") + p.VersionKKT
          << QStringLiteral("версия ФФД ККТ: ") + QString::number(p.FFD)
          << QStringLiteral("версия ФФД: ") + QString::number(p.FFD)
          << QStringLiteral("зав. номер ФН: ") + p.FNSerial
          << QStringLiteral("дата, время: ") + X5DateTimeText(p.DateTime)
          << QStringLiteral("порядковый номер ФД: ") + QString::number(p.DocNumber)
          << QStringLiteral("ФП документа: ") + p.FiscalSign
          << QStringLiteral("кассир: ") + p.Cashier;
    return lines;
}

QStringList X5CloseReportLines(const TX5CloseFNRec &rec)
{
    // The document type line is fixed at 3, and this separator has 37 "=" where the other two
    // files use 36.
    return {QStringLiteral("Отчёт о закрытии архива"),
            Separator(37),
            QStringLiteral("Тип документа: 3"),
            QStringLiteral("наименование пользователя: ") + rec.UserName,
            QStringLiteral("адрес: ") + rec.Address,
            QStringLiteral("место расчетов: ") + rec.PayPlace,
            QStringLiteral("ИНН пользователя: ") + rec.INN,
            QStringLiteral("рег. номер ККТ: ") + rec.RNM,
            QStringLiteral("зав. номер ККТ: ") + rec.KKTSerial,
            QStringLiteral("версия ФФД: ") + QString::number(rec.FFD),
            QStringLiteral("номер смены: ") + QString::number(rec.SessionNumber),
            QStringLiteral("кассир: ") + rec.Cashier,
            QStringLiteral("ИНН кассира: ") + rec.CashierINN,
            QStringLiteral("зав. номер ФН: ") + rec.FNSerial,
            QStringLiteral("дата, время: ") + X5DateTimeText(rec.DateTime),
            QStringLiteral("порядковый номер ФД: ") + QString::number(rec.DocNumber),
            QStringLiteral("ФП документа: ") + rec.FiscalSign};
}

QByteArray X5FileData(const QStringList &lines)
{
    QByteArray data;
    // Every line, the last one too, ends with CRLF, so an empty list gives empty data.
    for (const QString &line : lines)
        data += StringToCp1251(line) + "\r\n";
    return data;
}

void SaveTextLines(const QString &fileName, const QStringList &lines)
{
    const QByteArray data = X5FileData(lines);
    QSaveFile file(fileName);
    // A short write raises as well. QSaveFile replaces fileName only on commit, so a failure
    // leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Не удалось сохранить файл \"%1\". %2").arg(fileName, file.errorString()));
}

void SaveX5KKTParams(const QString &fileName, const TX5KKTParamsRec &rec)
{
    SaveTextLines(fileName, X5KKTParamsLines(rec));
}

void SaveX5RegReport(const QString &fileName, const TRegParams &p)
{
    SaveTextLines(fileName, X5RegReportLines(p));
}

void SaveX5CloseReport(const QString &fileName, const TX5CloseFNRec &rec)
{
    SaveTextLines(fileName, X5CloseReportLines(rec));
}

QString DecodeX5Text(const QByteArray &data)
{
    // The marks are checked in this order and dropped before decoding: three bytes for UTF-8, then
    // two each for little-endian and big-endian UTF-16. Data without a mark goes to
    // Cp1251ToString.
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE"))
        return FromUtf16(data.mid(2), false);
    if (data.startsWith("\xFE\xFF"))
        return FromUtf16(data.mid(2), true);
    return Cp1251ToString(data);
}

quint8 X5WorkModeEx(const TRegParams &p)
{
    quint8 bits = 0;
    // The signs map to bits 0 to 3, so excise plus lottery gives 0b0101, which is 5.
    SetBit(bits, 0, p.ExciseSign);
    SetBit(bits, 1, p.GameSign);
    SetBit(bits, 2, p.LotterySign);
    SetBit(bits, 3, p.PrinterInAutomat);
    return bits;
}

void ReadX5RegParams(const QString &text, TRegParams &p)
{
    // "\r\n" is tried first, so a CRLF ending splits once instead of leaving an empty line after
    // each line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);

    // Each key is required: the first missing one raises and leaves p with the values read so far.
    p.User = X5Value(lines, QStringLiteral("наименование пользователя"));
    p.Address = X5Value(lines, QStringLiteral("Адрес"));
    p.INN = X5Value(lines, QStringLiteral("ИНН пользователя"));
    p.RNM = X5Value(lines, QStringLiteral("рег. номер ККТ"));
    const int tax = X5Int(lines, QStringLiteral("системы налогообложения"));
    // The range 0 to 5 keeps the shift below within the bits X5RegReportLines reports; 2, for
    // instance, stores 0b100.
    if (tax < 0 || tax > 5)
        throw Exception(QStringLiteral("Некорректная система налогообложения: ") + QString::number(tax));
    // Assigning through TRegChoice's constructor marks the value as chosen.
    p.TaxSystem = quint8(1u << tax);

    static const char *const agentKeys[] = {"Признак банковского агента", "Признак банковского субагента",
                                            "признак платежного агента", "Признак платежного субагента"};
    quint8 agent = 0;
    // Keys match ignoring case, so the capitals here still match lines written in lower case.
    for (int bit = 0; bit < 4; ++bit)
        SetBit(agent, bit, X5Bool(lines, QString::fromUtf8(agentKeys[bit])));
    p.Agent = agent;

    static const struct {
        const char *key;
        int bit;
    } workModeKeys[] = {{"автономный режим", 1}, {"признак АС БСО", 4},           {"признак шифрования", 0},
                        {"автоматический режим", 2}, {"признак услуги", 3}, {"признак расчетов в интернете", 5}};
    quint8 workMode = 0;
    for (const auto &item : workModeKeys)
        SetBit(workMode, item.bit, X5Bool(lines, QString::fromUtf8(item.key)));
    p.WorkMode = workMode;

    p.LotterySign = X5Bool(lines, QStringLiteral("признак лотереи"));
    p.DeliveryTradeSign = X5Bool(lines, QStringLiteral("признак развозной торговли"));
    p.ExciseSign = X5Bool(lines, QStringLiteral("признак продажи подакцизных товаров"));
    p.GameSign = X5Bool(lines, QStringLiteral("признак проведения игр"));
    p.PayTerminalSign = X5Bool(lines, QStringLiteral("признак платежный терминал"));
    p.PrinterInAutomat = X5Bool(lines, QStringLiteral("признак установки принтера в автомате"));
    p.PayPlace = X5Value(lines, QStringLiteral("место расчетов"));
    p.OFDName = X5Value(lines, QStringLiteral("наименование ОФД"));
    p.OFDINN = X5Value(lines, QStringLiteral("ИНН ОФД"));
    p.OFDServer = X5Value(lines, QStringLiteral("Сервер ОФД"));
    // Fields the file has no key for, such as FFD, ReasonCode and AutomatNumber, keep whatever p
    // held.
    p.OFDPort = X5Int(lines, QStringLiteral("Порт"));
    // Derived from the signs read above, so this line must stay after them.
    p.WorkModeEx = X5WorkModeEx(p);
}

void LoadX5RegParams(const QString &fileName, TRegParams &p)
{
    ReadX5RegParams(DecodeX5Text(ReadFileData(fileName)), p);
}

QString AskTextSaveName(QWidget *parent, const QString &proposedName)
{
    QString name = Prompter().SaveFileName(parent, QString(), proposedName, kFileFilter);
    // An empty name means the dialog returned none and is passed back as is. "report" becomes
    // "report.txt", while "report.dat" stays as it is.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    return name;
}

QString AskX5OpenName(QWidget *parent)
{
    return Prompter().OpenFileName(parent, QString(), QString(), kFileFilter);
}
