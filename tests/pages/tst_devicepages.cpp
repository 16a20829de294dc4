// The device pages driven offscreen in the main window against the emulator.

#include "ScriptedPrompter.h"
#include "MainWindowKit.h"
#include "ShellTestKit.h"
#include "DriverClock.h"
#include "EmuSchema.h"
#include "fmuDeviceStatus.h"
#include "fmuFullStatus.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"
#include "fmuReports.h"
#include "fmuTable.h"
#include "untDevicePages.h"
#include "untMemoLines.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Fixed clock for every session; the date and time fields of the status lines and the first
// unconfirmed document stamp are expected to equal it, so changing it means changing those
// expected strings too.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

// Joins the pieces with '\n' and adds no trailing newline, so an empty first piece gives the
// leading empty line the memos start with; for example, Lines({"", "a"}) yields "\na".
QString Lines(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << QString::fromUtf8(line);
    return list.join(QLatin1Char('\n'));
}

// The flag lines that both status queries end with.
const QString kFlagBlock = QStringLiteral("\n") + Lines({
    " Флаги кассовой техники    : 0292h, 658",
    " ----------------------------------------",
    " Увеличенная точность количества  : [нет]",
    " Бумага на выходе из накопителя   : [нет]",
    " Бумага на входе в накопитель     : [нет]",
    " Денежный ящик открыт             : [нет]",
    " Крышка корпуса поднята           : [нет]",
    " Рычаг термоголовки чека опущен   : [да]",
    " Рычаг термоголовки журнала опущен: [нет]",
    " Оптический датчик чека           : [да]",
    " Оптический датчик журнала        : [нет]",
    " 2 знака после запятой в цене     : [да]",
    " Нижний датчик ПД                 : [нет]",
    " Верхний датчик ПД                : [нет]",
    " Рулон чековой ленты              : [да]",
    " Рулон контрольной ленты          : [нет]",
    " ----------------------------------------"});

} // namespace

// QtTest runs each private slot as a case, and it calls init before and cleanup after every case,
// so each case starts from a fresh session with a Registered device.
class TstDevicePages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Each *_data slot fills the table that the slot of the same name reads with QFETCH, and
    // QtTest runs that slot once per row; the row name appears in failure output.
    void padLine_data();
    void padLine();
    void statusQueries_data();
    void statusQueries();
    void failingQueryLeavesMemoEmpty_data();
    void failingQueryLeavesMemoEmpty();
    void fiscalMemoryModelLines();
    void fullStatusListsTablesAndRegisters();
    void fullStatusLongBlock_data();
    void fullStatusLongBlock();
    void fullStatusInterrupted_data();
    void fullStatusInterrupted();
    void fullStatusRegisterError();
    void reportsChangeShift();
    void updateKeysText_data();
    void updateKeysText();
    void tableReadAndWrite_data();
    void tableReadAndWrite();
    void tableInitAsksFirst_data();
    void tableInitAsksFirst();
    void tableExportImport();
    void tableCellSurvivesRestart();

private:
    // The whole memo as one string; callers split it on '\n' when they check single lines or
    // positions.
    QString MemoText(QPlainTextEdit *memo) { return memo->toPlainText(); }
    // Sends a left mouse press and release through the widget's event handling, the way a user
    // would click, instead of calling click() directly.
    void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

};

void TstDevicePages::initTestCase()
{
    // Set before any page is built, so locale-dependent text comes out the same on every machine
    // that runs the suite.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Registered once for the whole run, before any session builds the main window that holds
    // these pages.
    RegisterDevicePages();
}

void TstDevicePages::init()
{
    // Every case starts at kNow, so the date and time shown by the status pages are predictable.
    StartSession(kNow);
    // Registered is the baseline state; cases that switch the model call ApplyPreset again after
    // SetModel.
    FEnv->World->Device()->ApplyPreset(TEmuPreset::Registered);
}

void TstDevicePages::cleanup()
{
    // Ends the session opened in init, so the next case starts again from StartSession.
    EndSession();
}

void TstDevicePages::padLine_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // Widths count characters: Cyrillic labels pad like Latin ones.
    QTest::newRow("cyrillic padded") << "Дата" << 8 << "Дата    : v";
    QTest::newRow("latin padded") << "Date" << 8 << "Date    : v";
    // "Подрежим" is exactly 8 characters, so no spaces are added before ": ".
    QTest::newRow("exact width") << "Подрежим" << 8 << "Подрежим: v";
    // A label longer than the width is kept whole, and ": " follows it directly with no padding.
    QTest::newRow("longer label is not cut") << "Последняя закрытая смена" << 8 << "Последняя закрытая смена: v";
}

void TstDevicePages::padLine()
{
    QFETCH(QString, label);
    QFETCH(int, width);
    QFETCH(QString, expected);
    // PadLine puts the value after the padded label and ": "; for example, "Дата" with width 8
    // gets 4 spaces and gives "Дата    : v".
    QCOMPARE(PadLine(label, QStringLiteral("v"), width), expected);
}

void TstDevicePages::statusQueries_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    // The whole memo is compared exactly, so any change to rules, spacing or field order breaks
    // these rows; both status queries add kFlagBlock at the end.
    QTest::newRow("long status") << "btnEcrStatus"
        << Lines({
                  "",
                  " ----------------------------------------",
                  " Запрос состояния:",
                  " ----------------------------------------",
                  " Режим: ",
                  "  4, Закрытая смена",
                  " ----------------------------------------",
                  " Версия ПО                 : C.1",
                  " Сборка ПО                 : 25104",
                  " Дата ПО                   : 14.03.2024",
                  " ----------------------------------------",
                  " Подрежим                  : 0, Бумага есть",
                  " Статус режима             : 0",
                  " Номер ККМ в зале          : 1",
                  " Номер документа           : 1",
                  " Интерфейс подключения     : 0, RS-232",
                  " Последняя закрытая смена  : 0",
                  " Дата                      : 05.03.2026",
                  " Время                     : 14:07:09",
                  " Заводской номер           : 0000000000000001",
                  " ИНН                       : 7700000009",
                  " ----------------------------------------",
                  }) + kFlagBlock;
    // The mode value line here starts with one space, while the long status indents it by two.
    QTest::newRow("short status") << "btnShortEcrStatus"
        << Lines({
                  "",
                  " ----------------------------------------",
                  " Краткий запрос состояния:",
                  " ----------------------------------------",
                  " Режим: ",
                  " 4, Закрытая смена",
                  " ----------------------------------------",
                  " Подрежим                  : 0, Бумага есть",
                  " Статус режима             : 0",
                  " Количество операций в чеке: 0",
                  " Напряжение батареи, В     : 3.05",
                  " Напряжение источника, В   : 24.00",
                  " Предыдущий режим ККТ      : 0",
                  " Температура ТПГ           : 28",
                  " Результат последней печати: 0",
                  " ----------------------------------------",
                  }) + kFlagBlock;
    // Device metrics end on their last field, with no closing rule.
    QTest::newRow("device metrics") << "btnDeviceMetrics"
        << Lines({
                  "",
                  " ----------------------------------------",
                  " Параметры принтера:",
                  " ----------------------------------------",
                  " Кодовая страница    : 2, Русский",
                  " Описание устройства : ЭМУЛЯТОР-Ф",
                  " Версия протокола    : 1",
                  " Подверсия протокола : 4",
                  " Тип устройства      : 0",
                  " Подтип устройства   : 4",
                  " Модель устройства   : 16"});
    // The serial number is a single line with no leading empty line and no heading.
    QTest::newRow("serial number") << "btnSerial"
        << Lines({
                  " Заводской номер           : 0000000000000001"});
    // The full version joins version, subversion, release and build with dots: 5, 20, 0 and 1 give
    // 5.20.0.1.
    QTest::newRow("driver version") << "btnDriverVersion"
        << Lines({
                  "",
                  " ----------------------------------------",
                  " Версия драйвера:",
                  " ----------------------------------------",
                  " Версия        : 5",
                  " Подверсия     : 20",
                  " Релиз         : 0",
                  " Сборка        : 1",
                  " Полная версия : 5.20.0.1"});
}

// The memo is filled with "stale" first, so the exact comparison shows that each query replaces
// the memo text rather than appending to it.
void TstDevicePages::statusQueries()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    auto *page = Page<TfmDeviceStatus>();
    page->Memo->setPlainText(QStringLiteral("stale"));
    Click(page->findChild<QPushButton *>(button));
    QCOMPARE(MemoText(page->Memo), expected);
}

// The method column names the device call that is scripted to fail; the model parameters button is
// scripted on GetDeviceMetrics, so its query goes through that call.
void TstDevicePages::failingQueryLeavesMemoEmpty_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("method");
    QTest::newRow("long status") << "btnEcrStatus" << int(Method::GetECRStatus);
    QTest::newRow("short status") << "btnShortEcrStatus" << int(Method::GetShortECRStatus);
    QTest::newRow("device metrics") << "btnDeviceMetrics" << int(Method::GetDeviceMetrics);
    QTest::newRow("model parameters") << "btnGetModelParams" << int(Method::GetDeviceMetrics);
}

void TstDevicePages::failingQueryLeavesMemoEmpty()
{
    QFETCH(QString, button);
    QFETCH(int, method);
    auto *page = Page<TfmDeviceStatus>();
    page->Memo->setPlainText(QStringLiteral("stale"));
    // The scripted answer list makes the next call of that method return 115 instead of running.
    FEnv->World->Device()->ScriptResults(Method(method), {115});
    Click(page->findChild<QPushButton *>(button));
    // Even though the query failed, the memo ends up empty, so the stale text does not survive.
    QCOMPARE(MemoText(page->Memo), QString());
    // The main window shows the result as "(code) text", so the prefix carries the code the device
    // returned.
    QVERIFY2(Result().startsWith(QStringLiteral("(115) ")), qPrintable(Result()));
    // After a failure the button stays usable for another try.
    QVERIFY(page->findChild<QPushButton *>(button)->isEnabled());
}

void TstDevicePages::fiscalMemoryModelLines()
{
    // SetModel comes before ApplyPreset, so the preset is applied to the fiscal memory model.
    FEnv->World->Device()->SetModel(TEmuModel::FiscalMemory);
    FEnv->World->Device()->ApplyPreset(TEmuPreset::Registered);
    auto *page = Page<TfmDeviceStatus>();
    Click(page->btnEcrStatus);
    const QStringList lines = MemoText(page->Memo).split(QLatin1Char('\n'));
    // Only presence is checked, not order or position, because these lines sit among many others
    // in the long status.
    for (const char *line : {" Версия ПО ФП              : 1.2", " Сборка ПО ФП              : 521",
                             " Дата ПО ФП                : 02.11.2015", " Количество фискализаций   : 1",
                             " Осталось фискализаций     : 11", " Свободных записей в ФП    : 2100",
                             " Флаги ФП                  : 01h, 1", " ЭКЛЗ есть                        : [да]",
                             " Смена в ФП открыта               : [нет]", " ФП1 есть                         : [да]",
                             " Батарея ФП заряжена более 80 %   : [да]"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
}

void TstDevicePages::fullStatusListsTablesAndRegisters()
{
    // Cash register 241 holds 12345600 and is expected to show as "1234,56"; operation register
    // 144 holds 7 and is expected as "7,00".
    FEnv->World->Device()->Modify([](TEmuState &s) { s.cashRegisters[241] = 12345600; s.operationRegisters[144] = 7; });
    auto *page = Page<TfmFullStatus>();
    Click(page->btnFullEcrStatus);
    const QStringList lines = MemoText(page->Memo).split(QLatin1Char('\n'));
    // The full status opens with an empty line, a 52-dash rule, its heading and a second 52-dash
    // rule.
    QCOMPARE(lines.mid(0, 4), QStringList({QString(), QLatin1Char(' ') + QString(52, QLatin1Char('-')),
                                           QStringLiteral(" Полное состояние"), QLatin1Char(' ') + QString(52, QLatin1Char('-'))}));
    // Tables 1 and 2, then the device answers 93 for table 3.
    QVERIFY(lines.contains(QStringLiteral(" ТАБЛИЦА 1. Тип и режим кассы. Рядов:1 Полей:29")));
    QVERIFY(lines.contains(QStringLiteral(" ТАБЛИЦА 2. Пароли кассиров и администраторов. Рядов:30 Полей:2")));
    QVERIFY(lines.contains(QStringLiteral(" 30.02. Имя:СИС. АДМИНИСТРАТОР")));
    QVERIFY(!MemoText(page->Memo).contains(QStringLiteral("ТАБЛИЦА 3.")));
    // Both register sections are found by their headings; the cash section must come before the
    // operation section.
    const int cash = int(lines.indexOf(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:")));
    const int operation = int(lines.indexOf(QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")));
    QVERIFY(cash > 0 && operation > cash);
    // Register sections use a 54-dash rule, two dashes wider than the 52-dash rules of the other
    // blocks.
    QCOMPARE(lines[cash + 1], QLatin1Char(' ') + QString(54, QLatin1Char('-')));
    // Register n sits at heading + 2 + n, so registers 0 to 255 fill 256 lines; the empty line
    // after them separates the cash section from what follows.
    QCOMPARE(lines[cash + 2 + 256], QString());
    // Each register line is " n." plus its name left-justified to 44 characters, then " : " and
    // the value; register 241 is at cash + 243.
    QCOMPARE(lines[cash + 2 + 241],
             QStringLiteral(" 241.%1 : 1234,56").arg(QStringLiteral("Накопление наличности в кассе").leftJustified(44)));
    QCOMPARE(lines[operation + 2 + 144],
             QStringLiteral(" 144.%1 : 7,00").arg(QStringLiteral("Количество чеков прихода за смену").leftJustified(44)));
    // Nothing follows the operation registers except one closing 52-dash rule, so the memo has
    // exactly operation + 259 lines.
    QCOMPARE(lines.size(), operation + 2 + 256 + 1);
    QCOMPARE(lines.last(), QLatin1Char(' ') + QString(52, QLatin1Char('-')));
}

// The long status opens with its heading as on "Запросы"; the flags after
// the device flag block are framed once, whatever the model has.
void TstDevicePages::fullStatusLongBlock_data()
{
    // The same 52-dash rule is used for every frame in the full status.
    const QString rule = QLatin1Char(' ') + QString(52, QLatin1Char('-'));
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("tail");   // after the last device flag, up to the next block
    // Classic adds no flags of its own, so only one closing rule follows the last device flag.
    QTest::newRow("fiscal storage") << int(TEmuModel::Classic) << QStringList{rule};
    // Cash core adds one flag between two rules.
    QTest::newRow("cash core") << int(TEmuModel::CashCore)
                               << QStringList{rule, " Режим АСПД                       : [нет]", rule};
    // Fiscal memory adds its flag word between rules, then its flag bits, then one closing rule.
    QTest::newRow("fiscal memory") << int(TEmuModel::FiscalMemory)
                                   << QStringList{rule,
                                                  " Флаги ФП                : 01h, 1",
                                                  rule,
                                                  " 24 часа в ФП кончились           : [нет]",
                                                  " Смена в ФП открыта               : [нет]",
                                                  " Последняя запись в ФП повреждена : [нет]",
                                                  " Батарея ФП заряжена более 80 %   : [да]",
                                                  " Переполнение ФП                  : [нет]",
                                                  " ФП2 есть                         : [нет]",
                                                  " ФП1 есть                         : [да]",
                                                  rule};
}

void TstDevicePages::fullStatusLongBlock()
{
    QFETCH(int, model);
    QFETCH(QStringList, tail);
    const QString rule = QLatin1Char(' ') + QString(52, QLatin1Char('-'));
    FEnv->World->Device()->SetModel(TEmuModel(model));
    FEnv->World->Device()->ApplyPreset(TEmuPreset::Registered);
    auto *page = Page<TfmFullStatus>();
    Click(page->btnFullEcrStatus);
    const QStringList lines = MemoText(page->Memo).split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(4, 5), QStringList({QString(), rule, QStringLiteral(" Запрос состояния:"), rule,
                                           QStringLiteral(" Режим: ")}));
    // The last device flag line is matched by pattern, so any padding before the colon is
    // accepted.
    const int flagsEnd = int(lines.indexOf(QRegularExpression(QStringLiteral(" Рулон контрольной ленты +: .*"))));
    const int shortStatus = int(lines.indexOf(QStringLiteral(" Краткий запрос состояния:")));
    QVERIFY(flagsEnd > 0 && shortStatus > flagsEnd);
    // The short status begins with an empty line and its own rule.
    QCOMPARE(lines.mid(flagsEnd + 1, shortStatus - 2 - flagsEnd - 1), tail);
    // No two rules may be adjacent anywhere in the memo, which is what "framed once" requires.
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY2(!(lines[i] == rule && lines[i - 1] == rule), qPrintable(QString::number(i)));
}

void TstDevicePages::fullStatusInterrupted_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("Прервать") << false;
    // Closing the main window must stop the run in the same way as the Прервать button.
    QTest::newRow("window closed") << true;
}

// The stop comes while the tables are read: the run ends at the next step
// with the interruption line last.
void TstDevicePages::fullStatusInterrupted()
{
    QFETCH(bool, closeWindow);
    auto *page = Page<TfmFullStatus>();
    auto device = FEnv->World->Device();
    // A zero-interval timer fires only when the event loop runs, so this check depends on the full
    // status run processing events while Click is still inside it.
    QTimer stopper;
    stopper.setInterval(0);
    connect(&stopper, &QTimer::timeout, this, [&] {
        // The stop waits until at least three ReadTable calls have been made, so it lands in the
        // middle of the table reading.
        if (device->CallCount(Method::ReadTable) < 3)
            return;
        // Stopped first, so the window is closed or the button clicked only once.
        stopper.stop();
        if (closeWindow)
            Main().close();
        else
            page->btnInterrupt->click();
    });
    stopper.start();
    Click(page->btnFullEcrStatus);
    const QStringList lines = MemoText(page->Memo).split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QStringLiteral("<Прервано пользователем>"));
    // The line before the interruption mark is a row 01 field line, so the run ended at the next
    // step and wrote nothing further.
    QVERIFY(lines[lines.size() - 2].startsWith(QStringLiteral(" 01.0")));
    // Registers come after the tables, so a stop during the tables means GetCashReg is never
    // called.
    QCOMPARE(device->CallCount(Method::GetCashReg), 0);
    QVERIFY(page->btnFullEcrStatus->isEnabled());
    if (closeWindow) {
        // The close may be processed after Click returns, so the check is retried until it passes
        // or times out.
        QTRY_VERIFY(!Main().isVisible());
    }
}

void TstDevicePages::fullStatusRegisterError()
{
    // The first GetCashReg call answers 55, so the failure happens right after the cash register
    // heading and its rule.
    FEnv->World->Device()->ScriptResults(Method::GetCashReg, {55});
    auto *page = Page<TfmFullStatus>();
    Click(page->btnFullEcrStatus);
    const QStringList lines = MemoText(page->Memo).split(QLatin1Char('\n'));
    // The error mark holds both the code and its text, and it comes last, with no operation
    // registers after it.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"), QLatin1Char(' ') + QString(54, QLatin1Char('-')),
                          QStringLiteral("<Прервано в результате ошибки: 55 Команда не поддерживается>")}));
}

void TstDevicePages::reportsChangeShift()
{
    auto device = FEnv->World->Device();
    // Register 0 is expected to be cleared by the closing report, while register 244 is expected
    // to stay unchanged.
    device->Modify([](TEmuState &s) { s.cashRegisters[0] = 1000000; s.cashRegisters[244] = 5000000; });
    auto *reports = Page<TfmReports>();
    auto *status = Page<TfmDeviceStatus>();
    // Clicks the long status button again on each call, so the lines reflect the device state at
    // that moment.
    const auto statusLines = [&] {
        Click(status->btnEcrStatus);
        return MemoText(status->Memo).split(QLatin1Char('\n'));
    };
    // Collects the text of every line the emulator has printed so far in this session.
    const auto paper = [&] {
        QStringList texts;
        for (const TEmuPaperLine &line : device->Paper())
            texts << line.text;
        return texts;
    };

    // Opening the shift must move the mode to 2 and leave the last closed shift number at 0.
    Click(reports->btnOpenSession);
    QVERIFY2(Result().startsWith(QStringLiteral("(0) ")), qPrintable(Result()));
    QStringList lines = statusLines();
    QVERIFY(lines.contains(QStringLiteral("  2, Открытая смена, 24 часа не кончились")));
    QVERIFY(lines.contains(QStringLiteral(" Последняя закрытая смена  : 0")));

    // The report without clearing prints but leaves the shift open.
    Click(reports->btnPrintReportWithoutCleaning);
    QVERIFY(paper().contains(QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ")));
    QVERIFY(statusLines().contains(QStringLiteral("  2, Открытая смена, 24 часа не кончились")));

    // The closing report moves the mode to 4 and raises the last closed shift number from 0 to 1.
    Click(reports->btnPrintReportWithCleaning);
    QVERIFY(paper().contains(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")));
    lines = statusLines();
    QVERIFY(lines.contains(QStringLiteral("  4, Закрытая смена")));
    QVERIFY(lines.contains(QStringLiteral(" Последняя закрытая смена  : 1")));
    // The shift totals are cleared, the grand total stays.
    QCOMPARE(device->State().cashRegisters.value(0), 0);
    QCOMPARE(device->State().cashRegisters.value(244), 5000000);

    // No shift to close now: the device refuses, the main window shows it.
    Click(reports->btnPrintReportWithCleaning);
    QVERIFY2(Result().startsWith(QStringLiteral("(115) ")), qPrintable(Result()));

    // The shift documents since registration wait for the operator; the
    // fiscal sign is shown unsigned.
    Click(reports->btnBuildCalculationStateReport);
    // The driver's fiscal sign is converted to quint32 before formatting, so a negative signed
    // value appears as its unsigned number.
    const QString sign = QString::number(quint32(Driver().FiscalSign()));
    // The date of the first unconfirmed document equals kNow, because the session clock does not
    // advance.
    QCOMPARE(MemoText(reports->memResult),
             QStringList({QStringLiteral(" Номер ФД                : 4"),
                          QStringLiteral(" Фискальный признак      : ") + sign,
                          QStringLiteral(" Кол-во неподтвержденных документов: 2"),
                          QStringLiteral(" Дата первого неподтвержденного документа: 05.03.2026 14:07:09")})
                 .join(QLatin1Char('\n')));
}

void TstDevicePages::updateKeysText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    // The key count is shifted left by 2, so status 20 stands for 5 updated keys and the text
    // shows 5.
    QTest::newRow("updated") << 0 << (5 << 2) << "ОБНОВЛЕНО КЛЮЧЕЙ: 5, ОШИБОК НЕТ";
    QTest::newRow("not needed") << 254 << 0 << "Обновление не требуется";
    QTest::newRow("no link, bit 0") << 255 << 1 << "НЕТ СВЯЗИ\nОбновление ключей проверки не выполнено.";
    // Status 3 sets both low bits, and only the bit 1 text, with the support hint, is shown.
    QTest::newRow("both bits: bit 1 text only")
        << 255 << 3 << "НЕТ СВЯЗИ\nОбновление ключей проверки не выполнено. Обратитесь в службу технической поддержки";
}

void TstDevicePages::updateKeysText()
{
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // GetUpdateKeysResult is called directly, with no page, device or session involved.
    QCOMPARE(GetUpdateKeysResult(code, status), expected);
}

void TstDevicePages::tableReadAndWrite_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    // memo is the expected memo text, shown is the expected text of the value edit afterwards, and
    // code is the expected result code.
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("code");
    QTest::newRow("read number") << "btnReadTable" << 1 << 1 << 1 << "x"
                                 << Lines({"Название поля: Номер кассы в магазине", "Тип поля: число", "Размер поля: 1",
                                           "Мин. значение: 1", "Макс. значение: 99"})
                                 << "1" << 0;
    // The test body sets this cell to 0xFFFFFFFF, and the read must show it as 4294967295 rather
    // than -1.
    QTest::newRow("read -1 unsigned") << "btnReadTable" << 18 << 1 << 19 << "x"
                                      << Lines({"Название поля: Номер последнего ФД", "Тип поля: число",
                                                "Размер поля: 4", "Мин. значение: 0", "Макс. значение: 4294967295"})
                                      << "4294967295" << 0;
    // After a write the memo starts with "Структура поля:" and indents the name and size lines.
    QTest::newRow("write string") << "btnWriteTable" << 2 << 1 << 2 << "ПЕТРОВ"
                                  << Lines({"Структура поля:", "    Название поля: Имя", "Тип поля: строка",
                                            "    Размер поля: 21"})
                                  << "ПЕТРОВ" << 0;
    QTest::newRow("write number as text") << "btnWriteTable" << 1 << 1 << 1 << "42"
                                          << Lines({"Структура поля:", "    Название поля: Номер кассы в магазине",
                                                    "Тип поля: число", "    Размер поля: 1", "Мин. значение: 1",
                                                    "Макс. значение: 99"})
                                          << "42" << 0;
    // Table 3 answers 93; the memo is cleared and the typed value is left in the edit.
    QTest::newRow("missing table") << "btnReadTable" << 3 << 1 << 1 << "kept" << "" << "kept" << 93;
    // 100 is above the field maximum of 99, so the device answers 51 and the cell is not checked.
    QTest::newRow("value out of range") << "btnWriteTable" << 1 << 1 << 1 << "100" << "" << "100" << 51;
    // Structure queries leave the value edit as typed.
    QTest::newRow("table structure") << "btnGetTableStruct" << 2 << 1 << 1 << "kept"
                                     << Lines({"Название таблицы: Пароли кассиров и администраторов",
                                               "Количество рядов: 30", "Количество полей: 2"})
                                     << "kept" << 0;
    QTest::newRow("field structure") << "btnGetFieldStruct" << 2 << 1 << 1 << "kept"
                                     << Lines({"Название поля: Пароль", "Тип поля: число", "Размер поля: 4",
                                               "Мин. значение: 0", "Макс. значение: 99999999"})
                                     << "kept" << 0;
}

void TstDevicePages::tableReadAndWrite()
{
    QFETCH(QString, button);
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, memo);
    QFETCH(QString, shown);
    QFETCH(int, code);
    // Set on every row, so the "read -1 unsigned" row finds the all-ones value in table 18.
    FEnv->World->Device()->SetCell(18, 1, 19, qlonglong(0xFFFFFFFFLL));
    auto *page = Page<TfmTable>();
    page->seTableNumber->setValue(table);
    page->seRowNumber->setValue(row);
    page->seFieldNumber->setValue(field);
    page->edtValue->setText(value);
    // "stale" shows that every button, on success or failure, replaces the memo.
    page->Memo->setPlainText(QStringLiteral("stale"));
    Click(page->findChild<QPushButton *>(button));
    QCOMPARE(MemoText(page->Memo), memo);
    QCOMPARE(page->edtValue->text(), shown);
    QVERIFY2(Result().startsWith(QStringLiteral("(%1) ").arg(code)), qPrintable(Result()));
    // A successful write is checked in the emulator itself; a number cell written as "42" must
    // read back as the string "42".
    if (button == QLatin1String("btnWriteTable") && code == 0)
        QCOMPARE(FEnv->World->Device()->Cell(table, row, field).toString(), value);
}

void TstDevicePages::tableInitAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("name");
    // Yes lets InitTable run once, which returns the cashier name set below to the emulator's
    // initial value.
    QTest::newRow("yes") << int(TPromptButton::Yes) << 1 << "КАССИР 1";
    QTest::newRow("no") << int(TPromptButton::No) << 0 << "ПЕТРОВ";
}

void TstDevicePages::tableInitAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, calls);
    QFETCH(QString, name);
    auto device = FEnv->World->Device();
    // Counts are reset after the cell is set, so the InitTable count reflects only the click.
    device->SetCell(2, 1, 2, QStringLiteral("ПЕТРОВ"));
    device->ResetCallCounts();
    // The answer is queued before the click because the confirmation is taken from the scripted
    // prompter.
    FPrompter->Answer(TPromptButton(answer));
    Click(Page<TfmTable>()->btnInitTable);
    // Exactly one warning is shown whatever the answer, and it is shown before InitTable would
    // run.
    QCOMPARE(FPrompter->Records().size(), 1);
    QCOMPARE(FPrompter->Records()[0].kind, TPromptKind::Warning);
    QCOMPARE(FPrompter->Records()[0].caption, QStringLiteral("Инициализировать таблицы"));
    QCOMPARE(FPrompter->Records()[0].text, QStringLiteral("Вы уверены?"));
    QCOMPARE(device->CallCount(Method::InitTable), calls);
    QCOMPARE(device->Cell(2, 1, 2).toString(), name);
}

void TstDevicePages::tableExportImport()
{
    auto device = FEnv->World->Device();
    auto *page = Page<TfmTable>();
    const QString file = FEnv->Dir.filePath(QStringLiteral("tables.csv"));
    // The value holds quotes and a comma, so the round trip checks quoting in the exported file.
    device->SetCell(2, 3, 2, QStringLiteral("ОЛЕГ \"СТАРШИЙ\", КАССА"));
    page->edtFileName->setText(file);
    Click(page->btnExportTables);
    QVERIFY2(Result().startsWith(QStringLiteral("(0) ")), qPrintable(Result()));

    // Both cells are changed after the export; the import must put back the exported values, 7
    // returning to 1.
    device->SetCell(2, 3, 2, QStringLiteral("ДРУГОЙ"));
    device->SetCell(1, 1, 1, qlonglong(7));
    Click(page->btnImportTables);
    QVERIFY2(Result().startsWith(QStringLiteral("(0) ")), qPrintable(Result()));
    QCOMPARE(device->Cell(2, 3, 2).toString(), QStringLiteral("ОЛЕГ \"СТАРШИЙ\", КАССА"));
    QCOMPARE(device->Cell(1, 1, 1).toLongLong(), 1);

    // A file with one bad line changes nothing, not even the good lines before it.
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The header row is followed by a valid line setting 1,1,1 to 5, then a line with a
    // non-numeric value.
    broken.write("table,row,field,name,value\n1,1,1,\"x\",5\n1,1,2,\"y\",abc\n");
    broken.close();
    Click(page->btnImportTables);
    QVERIFY2(!Result().startsWith(QStringLiteral("(0) ")), qPrintable(Result()));
    QCOMPARE(device->Cell(1, 1, 1).toLongLong(), 1);

    // An unreadable file is a file error.
    page->edtFileName->setText(FEnv->Dir.filePath(QStringLiteral("missing.csv")));
    Click(page->btnImportTables);
    // A file that cannot be opened gives code -3 rather than a device error.
    QVERIFY2(Result().startsWith(QStringLiteral("(-3) ")), qPrintable(Result()));
}

void TstDevicePages::tableCellSurvivesRestart()
{
    // The state file lives in the session directory; CreatePersistent opens the world on that
    // file.
    const QString stateFile = FEnv->Dir.filePath(QStringLiteral("emulator-state.dat"));
    FEnv->World = TEmuWorld::CreatePersistent(stateFile);
    // InstallEmulator connects the driver used by the pages to this world instead of the session's
    // default one.
    InstallEmulator(FEnv->World);
    auto *page = Page<TfmTable>();
    page->seTableNumber->setValue(2);
    page->seRowNumber->setValue(5);
    page->seFieldNumber->setValue(2);
    page->edtValue->setText(QStringLiteral("СМИРНОВА"));
    Click(page->btnWriteTable);
    QVERIFY2(Result().startsWith(QStringLiteral("(0) ")), qPrintable(Result()));

    // TravonTst ends and starts again with the same state file.
    FMain.reset();
    FreeDriver();
    FEnv->World.reset();
    FEnv->World = TEmuWorld::CreatePersistent(stateFile);
    InstallEmulator(FEnv->World);
    page = Page<TfmTable>();
    // The edit is emptied first, so the comparison shows the value came from the read.
    page->edtValue->setText(QString());
    page->seTableNumber->setValue(2);
    page->seRowNumber->setValue(5);
    page->seFieldNumber->setValue(2);
    Click(page->btnReadTable);
    QCOMPARE(page->edtValue->text(), QStringLiteral("СМИРНОВА"));
}

// QTEST_MAIN supplies main(), and the moc include is needed because the test class is declared in
// this .cpp.
QTEST_MAIN(TstDevicePages)
#include "tst_devicepages.moc"
