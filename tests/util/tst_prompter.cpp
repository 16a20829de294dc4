// The handler guard and the scripted prompter.

#include "ComputerNameDialog.h"
#include "Errors.h"
#include "Prompter.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <stdexcept>

// Each slot feeds calls through a TScriptedPrompter and checks what it recorded, so no real dialog
// opens. The last two slots use the computer name chooser widget instead.
class TstPrompter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void guard_data();
    void guard();
    void questions_data();
    void questions();
    void fileDialogs();
    void installsAndRestores();
    void computerNameDialog_data();
    void computerNameDialog();
};

void TstPrompter::initTestCase()
{
    // The guard test expects every error record to carry this caption, so the error prompts must
    // take their caption from the application display name.
    QApplication::setApplicationDisplayName(QStringLiteral("Тестовая программа"));
}

using THandler = std::function<void()>;
// The declaration lets a std::function be stored in a QTest data column.
Q_DECLARE_METATYPE(THandler)

void TstPrompter::guard_data()
{
    QTest::addColumn<THandler>("handler");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("errors");
    // Each row gives a handler, the value Guarded must return, and the error texts expected.
    // EAbort fails quietly, and any other exception shows its own text.
    QTest::newRow("normal end") << THandler([] {}) << true << QStringList();
    QTest::newRow("silent abort") << THandler([] { throw EAbort(); }) << false << QStringList();
    QTest::newRow("own error") << THandler([] { throw EConvertError(QStringLiteral("Некорректное значение")); })
                               << false << QStringList{QStringLiteral("Некорректное значение")};
    QTest::newRow("automation error") << THandler([] { throw EOleError(QStringLiteral("Type mismatch")); })
                                      << false << QStringList{QStringLiteral("Type mismatch")};
    QTest::newRow("standard error") << THandler([] { throw std::runtime_error("сбой"); }) << false
                                    << QStringList{QStringLiteral("сбой")};
    // A thrown value that is no exception class at all, here an int, still must not escape
    // Guarded. It is reported with a fixed text.
    QTest::newRow("anything else") << THandler([] { throw 42; }) << false
                                   << QStringList{QStringLiteral("Неизвестная ошибка")};
}

void TstPrompter::guard()
{
    QFETCH(THandler, handler);
    QFETCH(bool, result);
    QFETCH(QStringList, errors);
    // A scripted prompter becomes the current prompter while it lives (see installsAndRestores).
    // Guarded's error reports land in it.
    TScriptedPrompter prompter;
    QCOMPARE(Guarded(handler), result);
    QCOMPARE(prompter.Messages(TPromptKind::Error), errors);
    // One record per expected message, so a failing handler produces exactly one error prompt and
    // nothing else.
    QCOMPARE(prompter.Records().size(), errors.size());
    for (const TPromptRecord &r : prompter.Records())
        QCOMPARE(r.caption, QStringLiteral("Тестовая программа"));
    // Error messages need no scripted answer, so none are counted as unexpected.
    QVERIFY(prompter.Unexpected().isEmpty());
}

Q_DECLARE_METATYPE(TPromptButton)

void TstPrompter::questions_data()
{
    QTest::addColumn<QList<TPromptButton>>("script");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("unexpected");
    QTest::newRow("yes") << QList<TPromptButton>{TPromptButton::Yes} << true << 0;
    QTest::newRow("no") << QList<TPromptButton>{TPromptButton::No} << false << 0;
    // With nothing queued, Confirm gets no Yes and returns false. The missing answer is logged
    // once in Unexpected.
    QTest::newRow("nothing queued") << QList<TPromptButton>{} << false << 1;
    // Retry is not among the buttons Confirm offers. It is refused, yet Pending falls to 0, so a
    // button that was not offered is consumed.
    QTest::newRow("button not offered") << QList<TPromptButton>{TPromptButton::Retry} << false << 1;
}

void TstPrompter::questions()
{
    QFETCH(QList<TPromptButton>, script);
    QFETCH(bool, confirmed);
    QFETCH(int, unexpected);
    TScriptedPrompter prompter;
    // Answers are queued before the calls that consume them, in the same order.
    for (TPromptButton b : script)
        prompter.Answer(b);
    // A plain notice takes no scripted answer.
    ShowInfo(QStringLiteral("Готово"));
    // ShowInfo did not take anything from the queue.
    QCOMPARE(prompter.Pending(), qsizetype(script.size()));
    // Confirm returns true only when the answer is Yes.
    QCOMPARE(Confirm(QStringLiteral("Продолжить?")), confirmed);
    QCOMPARE(prompter.Messages(TPromptKind::Information), QStringList{QStringLiteral("Готово")});
    QCOMPARE(prompter.Messages(TPromptKind::Question), QStringList{QStringLiteral("Продолжить?")});
    QCOMPARE(prompter.Unexpected().size(), unexpected);
    QCOMPARE(prompter.Pending(), qsizetype(0));
}

void TstPrompter::fileDialogs()
{
    TScriptedPrompter prompter;
    // The queue is a file name, then an empty file name, then Ok. AnswerFile returns the prompter,
    // so calls chain.
    prompter.AnswerFile(QStringLiteral("/tmp/a.bin")).AnswerFile(QString()).Answer(TPromptButton::Ok);
    QCOMPARE(Prompter().OpenFileName(nullptr, QStringLiteral("Открыть"), QStringLiteral("/tmp"), QString()),
             QStringLiteral("/tmp/a.bin"));
    // A queued empty name comes back as an empty string.
    QCOMPARE(Prompter().SaveFileName(nullptr, QStringLiteral("Сохранить"), QString(), QString()), QString());
    // A button where a file name is due: refused and reported.
    QCOMPARE(Prompter().ExistingDirectory(nullptr, QStringLiteral("Папка"), QString()), QString());
    QCOMPARE(prompter.Unexpected().size(), 1);
    // The button is still there for the question that follows.
    QCOMPARE(Prompter().Message(nullptr, TPromptKind::Warning, QStringLiteral("c"), QStringLiteral("t"),
                                {TPromptButton::Ok, TPromptButton::Cancel}),
             TPromptButton::Ok);
    // Four records: open, save, directory and message. The refused directory dialog is still
    // recorded.
    QCOMPARE(prompter.Records().size(), 4);
    QCOMPARE(prompter.Records()[0].dialog, TPromptDialog::OpenFile);
    // For an open-file dialog the record's text holds the start directory, not the caption.
    QCOMPARE(prompter.Records()[0].text, QStringLiteral("/tmp"));
    QCOMPARE(prompter.Records()[2].dialog, TPromptDialog::Directory);
    QCOMPARE(prompter.Pending(), qsizetype(0));
}

void TstPrompter::installsAndRestores()
{
    // This is whatever prompter is current before any scripted one is created.
    IPrompter *real = &Prompter();
    {
        TScriptedPrompter outer;
        // Constructing a scripted prompter makes it current at once.
        QCOMPARE(&Prompter(), static_cast<IPrompter *>(&outer));
        {
            TScriptedPrompter inner;
            QCOMPARE(&Prompter(), static_cast<IPrompter *>(&inner));
            ShowError(QStringLiteral("inner"));
            QCOMPARE(inner.Messages(TPromptKind::Error), QStringList{QStringLiteral("inner")});
        }
        // Destroying the inner prompter brings back the outer one, so installations nest like a
        // stack.
        QCOMPARE(&Prompter(), static_cast<IPrompter *>(&outer));
        // The inner prompter's error never reached the outer one.
        QVERIFY(outer.Records().isEmpty());
    }
    // Once both are gone, the prompter from before is back.
    QCOMPARE(&Prompter(), real);
}

void TstPrompter::computerNameDialog_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("shown");
    // The current name is among the names: the list is kept as given and the current name is
    // selected.
    QTest::newRow("current among the names") << QStringList{"HOST", "SERVER"} << "SERVER"
                                             << QStringList{"HOST", "SERVER"} << "SERVER";
    // The current name is missing from the list: it is trimmed and put first, so " OTHER " gives
    // "OTHER" ahead of "HOST".
    QTest::newRow("current added first") << QStringList{"HOST"} << " OTHER " << QStringList{"OTHER", "HOST"}
                                         << "OTHER";
    // With no current name, the first of the names is shown.
    QTest::newRow("no current: the first name") << QStringList{"HOST", "SERVER"} << ""
                                                << QStringList{"HOST", "SERVER"} << "HOST";
}

// The chooser offers the names and the current one; an empty name cannot be chosen.
void TstPrompter::computerNameDialog()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QStringList, items);
    QFETCH(QString, shown);
    TfmComputerName dialog(QStringLiteral("Укажите имя компьютера"), names, current);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Укажите имя компьютера"));
    QStringList offered;
    // This collects the combo box entries in display order.
    for (int i = 0; i < dialog.cbComputerName->count(); ++i)
        offered << dialog.cbComputerName->itemText(i);
    QCOMPARE(offered, items);
    QCOMPARE(dialog.Name(), shown);
    // The chooser has a single button box, and its OK button is found by role.
    auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    // Text of only blanks counts as empty, so OK turns off.
    dialog.cbComputerName->setCurrentText(QStringLiteral("  "));
    QVERIFY(!ok->isEnabled());
    dialog.cbComputerName->setCurrentText(QStringLiteral(" PC-9 "));
    QVERIFY(ok->isEnabled());
    // Name() returns the text trimmed: " PC-9 " gives "PC-9".
    QCOMPARE(dialog.Name(), QStringLiteral("PC-9"));
}

QTEST_MAIN(TstPrompter)
#include "tst_prompter.moc"
