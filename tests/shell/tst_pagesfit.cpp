// Every built page in the main window at its default size, in Russian and in
// English: nothing scrolls sideways, no text is cut, the buttons are in view,
// the memos show their lines, the window keeps its size from group to group,
// and in English no text of ours is left Russian. With ZENTOR_SCREENSHOT_DIR
// set, the window is saved there once per page.

#include "EmuTablesDialog.h"
#include "ScriptedPrompter.h"
#include "fmuReasonCodes.h"
#include "untDriver.h"
#include "ShellTestKit.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"
#include "untControls.h"
#include "untAllPages.h"
#include "untRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

namespace {

// Lines a result memo shows at least.
constexpr int kMemoLines = 8;

// Needs at least two Cyrillic letters in a row, so a single stray Cyrillic character is not
// counted.
bool IsRussian(const QString &text)
{
    static const QRegularExpression words(QStringLiteral("[А-Яа-яЁё]{2,}"));
    return words.match(text).hasMatch();
}

// The class name plus the object name, or "(unnamed)", starts each fault line so the widget can be
// found.
QString Describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
        + (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
}

// A part of a composite control (the edit of a spin box, the arrows of a tab bar).
bool IsInternal(const QWidget *w, const QWidget *root)
{
    // Walks from w up to the page, root excluded. An ancestor whose name starts with qt_ marks w
    // as internal, unless that ancestor's parent is a QScrollArea. That exception is the viewport
    // holding the scroll area's content, so the content is still checked.
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<const QScrollArea *>(p->parentWidget()))
            return true;
    // Direct children of spin boxes, combo boxes and tab bars are internal even when they carry no
    // qt_ name.
    const QWidget *parent = w->parentWidget();
    return parent && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)
                      || qobject_cast<const QTabBar *>(parent));
}

int ComboFieldWidth(const QComboBox *combo)
{
    // Asks the style for the text field of the combo, without its frame and arrow, the same way
    // the combo itself is drawn.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
}

// What does not fit on the page as it is shown now.
QStringList PageFaults(QWidget *page, bool english)
{
    // Every fault is collected instead of stopping at the first one, so one run lists them all.
    QStringList faults;
    const auto fault = [&](const QWidget *w, const QString &what) { faults << Describe(w) + QStringLiteral(": ") + what; };
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // Hidden widgets and parts of composite controls are skipped.
        if (!w->isVisibleTo(page) || IsInternal(w, page))
            continue;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (area->horizontalScrollBar()->isVisible())
                fault(w, QStringLiteral("scrolls sideways"));
            auto *memo = qobject_cast<QPlainTextEdit *>(w);
            // Only read-only memos are held to kMemoLines lines. With a line spacing of 16 px, for
            // example, the viewport needs at least 128 px.
            if (memo && memo->isReadOnly() && memo->viewport()->height() < kMemoLines * memo->fontMetrics().lineSpacing())
                fault(w, QStringLiteral("shows fewer than %1 lines").arg(kMemoLines));
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // The +1 allows one pixel of rounding. Word-wrapped labels are skipped because they
            // can be narrower than their hint.
            if (!label->wordWrap() && !label->text().isEmpty() && label->width() + 1 < label->sizeHint().width())
                fault(w, QStringLiteral("\"%1\" cut (%2 of %3 px)").arg(label->text()).arg(label->width()).arg(label->sizeHint().width()));
            if (english && IsRussian(label->text()))
                fault(w, QStringLiteral("Russian text \"%1\"").arg(label->text()));
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // The 8 px allow for margins. Text 60 px wide needs a button at least 68 px wide.
            if (!button->text().isEmpty()
                && button->fontMetrics().horizontalAdvance(button->text()) + 8 > button->width())
                fault(w, QStringLiteral("\"%1\" cut").arg(button->text()));
            // A visible region smaller than the button means a parent clips it or it lies partly
            // outside the view.
            if (qobject_cast<QPushButton *>(w) && button->visibleRegion().boundingRect().size() != button->size())
                fault(w, QStringLiteral("\"%1\" not in view").arg(button->text()));
            if (english && IsRussian(button->text()))
                fault(w, QStringLiteral("Russian text \"%1\"").arg(button->text()));
        }
        if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (box->width() + 1 < box->minimumSizeHint().width())
                fault(w, QStringLiteral("\"%1\" cut").arg(box->title()));
            if (english && IsRussian(box->title()))
                fault(w, QStringLiteral("Russian text \"%1\"").arg(box->title()));
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const int widest = WidestComboItem(combo);
            // The fault needs both conditions: the widest item, as WidestComboItem gives it, is
            // wider than the field, and the popup view's minimum width is also too small. Either a
            // wide enough field or a widened popup is enough.
            if (widest > ComboFieldWidth(combo) && combo->view()->minimumWidth() < widest)
                fault(w, QStringLiteral("items cut: neither the list nor its popup shows %1 px").arg(widest));
            for (int i = 0; english && i < combo->count(); ++i)
                if (IsRussian(combo->itemText(i)))
                    fault(w, QStringLiteral("Russian item \"%1\"").arg(combo->itemText(i)));
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Only Normal echo mode is checked, because masked text is not shown as typed.
            if (edit->echoMode() == QLineEdit::Normal && !edit->text().isEmpty()
                && edit->fontMetrics().horizontalAdvance(edit->text()) + 8 > edit->width())
                fault(w, QStringLiteral("\"%1\" cut").arg(edit->text()));
            if (english && IsRussian(edit->text()))
                fault(w, QStringLiteral("Russian text \"%1\"").arg(edit->text()));
        }
        if (auto *dates = qobject_cast<QDateTimeEdit *>(w)) {
            // Any edit that shows a date section must use dd.MM.yyyy. Time-only edits pass.
            if ((dates->displayedSections() & QDateTimeEdit::DateSections_Mask)
                && !dates->displayFormat().contains(QLatin1String("dd.MM.yyyy")))
                fault(w, QStringLiteral("date shown as \"%1\", not dd.mm.yyyy").arg(dates->text()));
        }
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            // Compares the width against the minimum size hint, allowing one pixel as for group
            // boxes.
            if (spin->width() + 1 < spin->minimumSizeHint().width())
                fault(w, QStringLiteral("\"%1\" cut").arg(spin->text()));
        }
    }
    return faults;
}

} // namespace

class TstPagesFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesFit_data();
    void pagesFit();
    void userSizeSurvivesRestart();
    void qtDialogsSpeakTheLanguage_data();
    void qtDialogsSpeakTheLanguage();
    void dialogsShowTheirContent();

private:
    void InstallLanguage(const QString &language);
    // Holds the English catalogue. Deleting a QTranslator removes it from the application, so
    // reset uninstalls the previous one.
    std::unique_ptr<QTranslator> FCatalogue;
};

void TstPagesFit::initTestCase()
{
    // Every page TravonTst builds, later page libraries too.
    RegisterAllPages();
    // The screen the programs are laid out for.
    QScreen *screen = QGuiApplication::primaryScreen();
    // The layout checks below assume at least 1280x1024 pixels of available screen.
    QVERIFY(screen);
    QVERIFY2(screen->availableGeometry().width() >= 1280 && screen->availableGeometry().height() >= 1024,
             "run with the screen of 1280x1024 pixels the CTest set-up gives");
}

void TstPagesFit::InstallLanguage(const QString &language)
{
    // Removes every translator that is a child of the application, so the catalogues of earlier
    // rows do not stack up.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
    FCatalogue.reset();
    SetLanguage(language);
    ResetLanguageForTests();
    // The chosen language must already be in force before any window is built.
    QCOMPARE(GetLanguage(), language);
    InstallQtTranslation(language);
    // Only English loads a program catalogue here. Russian installs none.
    if (language == QLatin1String("EN")) {
        FCatalogue = std::make_unique<QTranslator>();
        QVERIFY(FCatalogue->load(QStringLiteral("TravonTst_en"), QStringLiteral(TRAVONTST_LOCALE_DIR)));
        QVERIFY(QCoreApplication::installTranslator(FCatalogue.get()));
    }
}

void TstPagesFit::pagesFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << QStringLiteral("RU");
    QTest::newRow("English") << QStringLiteral("EN");
}

void TstPagesFit::pagesFit()
{
    QFETCH(QString, language);
    TShellTestEnv env;
    TScriptedPrompter prompter;
    InstallLanguage(language);
    const bool english = language == QLatin1String("EN");
    // An empty value means no screenshots are saved.
    const QString shots = qEnvironmentVariable("ZENTOR_SCREENSHOT_DIR");

    TfmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The size right after showing is the reference every page is compared against.
    const QSize size = main.size();
    // Checks that the frame's bottom-right pixel lies inside the available size. A 1280x1000
    // frame, for example, tests point (1279, 999) against a 1280x1024 rectangle. Only the size is
    // checked here, not the position.
    QVERIFY2(QRect(QPoint(), main.screen()->availableGeometry().size()).contains(main.frameGeometry().size().width() - 1,
                                                                                 main.frameGeometry().size().height() - 1),
             "the default size is larger than the screen");
    auto *list = main.findChild<QListWidget *>(QStringLiteral("ListBox"));
    QVERIFY(list);
    QStringList faults;
    const QFontMetrics listMetrics(list->font());
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        // The same 8 px allowance as for buttons, measured against the list's viewport.
        if (listMetrics.horizontalAdvance(text) + 8 > list->viewport()->width())
            faults << QStringLiteral("group list: \"%1\" cut").arg(text);
        if (english && IsRussian(text))
            faults << QStringLiteral("group list: Russian text \"%1\"").arg(text);
    }

    int pages = 0;
    for (int group = 0; group < main.GroupPages().size(); ++group) {
        TfmTabbedPage *tabbed = main.GroupPages()[group];
        // Selecting a row brings up that group's tabbed page, then SetTab shows each tab in turn.
        list->setCurrentRow(group);
        for (int tab = 0; tab < tabbed->TabCount(); ++tab) {
            main.SetTab(tab);
            // Pending layout requests are handled first, so the geometry has settled before
            // anything is measured.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            TPage *page = tabbed->TabPage(tab);
            const QString where = QStringLiteral("%1 / %2: ").arg(list->item(group)->text().trimmed(),
                                                                 tabbed->PageControl()->tabText(tab));
            if (main.size() != size)
                faults << where + QStringLiteral("the window changed its size from %1x%2 to %3x%4")
                                      .arg(size.width()).arg(size.height()).arg(main.width()).arg(main.height());
            if (english && IsRussian(tabbed->PageControl()->tabText(tab)))
                faults << where + QStringLiteral("Russian tab caption");
            for (const QString &fault : PageFaults(page, english))
                faults << where + fault;
            if (!shots.isEmpty())
                main.grab().save(QStringLiteral("%1/%2-%3-%4.png").arg(shots, language.toLower())
                                     .arg(group + 1, 2, 10, QLatin1Char('0')).arg(tab + 1, 2, 10, QLatin1Char('0')));
            ++pages;
        }
    }
    // Guards against a run that checks no page and passes without testing anything.
    QVERIFY(pages > 0);
    // All faults are reported together in one message.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TstPagesFit::userSizeSurvivesRestart()
{
    TShellTestEnv env;
    TScriptedPrompter prompter;
    InstallLanguage(QStringLiteral("RU"));
    QSize chosen;
    {
        TfmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Grows the window by an uneven amount, so the chosen size cannot match the default.
        chosen = main.size() + QSize(37, 23);
        main.resize(chosen);
        QCOMPARE(main.size(), chosen);
        // Switching groups must keep the size the user chose.
        main.findChild<QListWidget *>(QStringLiteral("ListBox"))->setCurrentRow(2);
        QCOMPARE(main.size(), chosen);
    }
    // The first window is destroyed before this one is built, so this window can only get chosen
    // from what the first one left behind.
    TfmMain again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), chosen);
}

void TstPagesFit::qtDialogsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Russian") << QStringLiteral("RU") << QStringLiteral("Отмена");
    QTest::newRow("English") << QStringLiteral("EN") << QStringLiteral("Cancel");
}

void TstPagesFit::qtDialogsSpeakTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    TShellTestEnv env;
    InstallLanguage(language);
    QFileDialog dialog(nullptr, QStringLiteral("Open"));
    // A non-native dialog has Qt widgets as buttons, which findChild can reach and Qt's
    // translation applies to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // Translated button texts may carry a mnemonic '&', so it is removed before comparing.
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

void TstPagesFit::dialogsShowTheirContent()
{
    TShellTestEnv env;
    InstallLanguage(QStringLiteral("RU"));
    QStringList faults;
    {
        // The scope closes the reason-codes dialog before the tables part starts.
        TfmReasonCodes codes;
        codes.show();
        QVERIFY(QTest::qWaitForWindowExposed(&codes));
        for (const QString &fault : PageFaults(&codes, false))
            faults << QStringLiteral("reason codes: ") + fault;
    }
    // The emulator's tables dialog, as the driver opens it, every table in
    // turn: the grid scrolls sideways only when the table's fields are wider
    // than the screen allows the dialog to be; the headers are whole.
    int tables = 0;
    // The hook takes the place of showing the tables dialog. It builds the dialog itself from the
    // driver's data and checks each table.
    SetEmuTablesDialogHook([&](TEmuTablesDialogData &data) {
        TfmEmuTables dialog(data.tables);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            faults << QStringLiteral("tables dialog not shown");
        // The dialog counts as screen-wide at 90% of the available width, minus one pixel. On a
        // 1280 px screen that is 1151 px or more. Only then may the grid scroll sideways.
        const bool screenWide = dialog.width() >= dialog.screen()->availableGeometry().width() * 9 / 10 - 1;
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("sgFields"));
        // tables is both the loop index and the count of checked tables, so it equals the number
        // of tables afterwards.
        for (tables = 0; tables < data.tables.size(); ++tables) {
            dialog.SelectTable(tables);
            QCoreApplication::processEvents();
            const QString table = QStringLiteral("tables dialog, table %1: ").arg(data.tables[tables].number);
            if (grid->horizontalScrollBar()->isVisible() && !screenWide)
                faults << table + QStringLiteral("scrolls sideways in a dialog narrower than the screen allows");
            const QFontMetrics header(grid->horizontalHeader()->font());
            for (int column = 0; column < grid->columnCount(); ++column) {
                // A column without a header item is measured by its number, the text Qt's header
                // shows by default.
                const QString text = grid->horizontalHeaderItem(column) ? grid->horizontalHeaderItem(column)->text()
                                                                        : QString::number(column + 1);
                if (header.horizontalAdvance(text) + 8 > grid->columnWidth(column))
                    faults << table + QStringLiteral("header \"%1\" cut").arg(text);
            }
            // Sideways scrolling of the grid was already judged above against screenWide, so the
            // general check's own fault for it is dropped.
            for (const QString &fault : PageFaults(&dialog, false))
                if (!fault.startsWith(QLatin1String("QTableWidget sgFields: scrolls sideways")))
                    faults << table + fault;
        }
        return false;
    });
    TDriverOperation operation;
    // ShowTablesDlg is what calls the hook.
    operation->ShowTablesDlg();
    // Clears the hook so nothing later can call the lambda, which refers to locals of this test.
    SetEmuTablesDialogHook(nullptr);
    QVERIFY(tables > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstPagesFit)
#include "tst_pagesfit.moc"
