// TravonTst's main window with every page library registered: the group list
// and the tabs of each group against the program's tab table. Pages that are
// not built yet are allowed to be missing; the ones that exist stand at their
// place of the table, in its order, with its captions.

#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"
#include "untAllPages.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTest>

namespace {

struct TTableGroup {
    const char *name;
    QStringList tabs;
};

// The groups of the list and the tabs of each group, in order.
const QList<TTableGroup> &TabTable()
{
    static const QList<TTableGroup> table = {
        {"Состояние", {"Запросы", "Полное состояние"}},
        {"ФН сервис", {"Состояние ФН", "Фискализация ФН", "Данные", "ОФД", "Архив ФН", "РНМ"}},
        {"ФН чеки (ФФД 1.05-1.2)",
         {"Операции ФН", "Атрибуты чека", "Теги ОФД", "Чек коррекции (ФФД 1.05)", "КТ", "КТ 2", "Агент"}},
        {"Чеки (ФФД 1.0)", {"Регистрация (устаревш.)", "Тестовый чек", "Тестовые чеки"}},
        {"Отчеты", {"Отчеты"}},
        {"Печать текста", {"Текст", "Клише", "Реквизиты", "Буфер", "Операции", "Тесты", "Кодировки"}},
        {"Печать графики",
         {"Изображение", "Изображение из файла", "Штрихкод", "Штрихкод 2", "Линия", "2D штрихкод", "PDF417"}},
        {"Параметры устройства",
         {"Таблицы", "Регистры", "Денежные регистры", "Операционные регистры", "Шрифты", "Товары", "Загрузчик",
          "Необнуляемые суммы", "Печать реквизитов", "Минимизация ЭФ"}},
        {"Сервис",
         {"Прошивка", "Дата и время", "Программирование", "Обнуление", "Дамп", "Денежный ящик", "SD-карта", "НИ",
          "НИ 2", "Авторизация", "Перезагрузка"}},
        {"БД чеков", {"БД чеков", "Контрольная лента"}},
        {"Прочее",
         {"Расширенное", "Проверка связи", "ЛУ", "Поиск устройства", "Сервер печати", "CashControl", "Презентер",
          "Принтер IBM", "Команда", "CashCore", "Тест", "Связь", "UserContext"}},
        {"Pay Manager", {"Pay Manager"}},
    };
    return table;
}

// Where the tabs of one group go wrong against the table: a caption that is
// not in the table, a tab out of the table's order, or a page that declared
// a place other than its caption's. Empty when all is well.
QStringList GroupFaults(const QStringList &table, const QStringList &captions, const std::vector<int> &places)
{
    QStringList faults;
    if (places.size() != std::size_t(captions.size()))
        faults << QStringLiteral("%1 tabs but %2 declared places").arg(captions.size()).arg(places.size());
    int previous = -1;
    for (int k = 0; k < captions.size(); ++k) {
        const int index = int(table.indexOf(captions[k]));
        if (index < 0) {
            faults << QStringLiteral("tab %1 \"%2\" is not in the table").arg(k).arg(captions[k]);
            continue;
        }
        if (index <= previous)
            faults << QStringLiteral("tab %1 \"%2\" comes after \"%3\"").arg(k).arg(captions[k], table[previous]);
        if (std::size_t(k) < places.size() && places[std::size_t(k)] != index)
            faults << QStringLiteral("\"%1\" declares place %2, the table has it at %3")
                          .arg(captions[k]).arg(places[std::size_t(k)]).arg(index);
        previous = std::max(previous, index);
    }
    return faults;
}

} // namespace

class TstTabTable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterAllPages(); }
    void faultsAreFound_data();
    void faultsAreFound();
    void groupsAndTabsFollowTheTable();
};

// The check itself: what it lets pass and what it refuses.
void TstTabTable::faultsAreFound_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<int>("faults");
    QTest::newRow("all in order") << QStringList{"A", "B", "C"} << QList<int>{0, 1, 2} << 0;
    QTest::newRow("some missing") << QStringList{"A", "C"} << QList<int>{0, 2} << 0;
    QTest::newRow("none yet") << QStringList{} << QList<int>{} << 0;
    QTest::newRow("swapped") << QStringList{"C", "A"} << QList<int>{0, 2} << 3;
    QTest::newRow("wrong place, order kept") << QStringList{"A", "C"} << QList<int>{0, 1} << 1;
    QTest::newRow("unknown caption") << QStringList{"A", "D"} << QList<int>{0, 1} << 1;
    QTest::newRow("caption twice") << QStringList{"B", "B"} << QList<int>{1, 1} << 1;
}

void TstTabTable::faultsAreFound()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, places);
    QFETCH(int, faults);
    const QStringList found = GroupFaults({"A", "B", "C"}, captions, std::vector<int>(places.begin(), places.end()));
    QVERIFY2(found.size() == faults, qPrintable(found.join(QLatin1Char('\n'))));
}

void TstTabTable::groupsAndTabsFollowTheTable()
{
    TShellTestEnv env;
    TScriptedPrompter prompter;
    const QList<TPageGroup> groups = PageGroups();
    TfmMain main;
    main.show();

    auto *list = main.findChild<QListWidget *>(QStringLiteral("ListBox"));
    QVERIFY(list);
    QCOMPARE(list->count(), TabTable().size());
    QCOMPARE(main.GroupPages().size(), TabTable().size());
    QCOMPARE(groups.size(), TabTable().size());
    int tabs = 0;
    QStringList faults;
    for (int g = 0; g < TabTable().size(); ++g) {
        const TTableGroup &row = TabTable()[g];
        const QString name = QString::fromUtf8(row.name);
        QCOMPARE(list->item(g)->text(), QStringLiteral("  %1. %2").arg(g + 1, 2, 10, QLatin1Char('0')).arg(name));
        QTabWidget *control = main.GroupPages().at(g)->PageControl();
        QStringList captions;
        for (int k = 0; k < control->count(); ++k)
            captions << control->tabText(k);
        tabs += int(captions.size());
        for (const QString &fault : GroupFaults(row.tabs, captions, groups[g].places))
            faults << name + QStringLiteral(": ") + fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(tabs > 0);
    QVERIFY(prompter.Unexpected().isEmpty());
}

QTEST_MAIN(TstTabTable)
#include "tst_tabtable.moc"
