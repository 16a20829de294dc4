#pragma once
// Every message box, question and file dialog goes through the prompter, so
// that tests can replace it with a scripted one. The handler guard runs one
// handler: the silent abort (EAbort) is swallowed, any other error is shown in
// the standard error box, and no exception leaves it.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QWidget;

enum class TPromptButton { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class TPromptKind { Information, Warning, Error, Question };

// What a save dialog that offers several file kinds returned: the name
// (empty when cancelled) and the 0-based position of the chosen filter
// among the ";;"-separated filters offered.
struct TSaveFileChoice {
    QString fileName;
    int filterIndex = 0;
};

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A message box; returns the button pressed. For Question the buttons are
    // Yes and No unless given otherwise. `defaultButton` is the button that
    // Enter presses (one of the offered ones); none leaves the platform's.
    virtual TPromptButton Message(QWidget *parent, TPromptKind kind, const QString &caption,
                                  const QString &text,
                                  std::initializer_list<TPromptButton> buttons = {},
                                  std::optional<TPromptButton> defaultButton = std::nullopt) = 0;
    // File dialogs: an empty string when cancelled.
    virtual QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // A save dialog that also reports the filter chosen; InitialFilter is
    // the position of the filter selected at first.
    virtual TSaveFileChoice SaveFileChoice(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter, int initialFilter = 0) = 0;
    virtual QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // The computer chooser: an editable list of computer names (Names
    // offered, Current shown first); the name chosen, an empty string when
    // cancelled.
    virtual QString ComputerName(QWidget *parent, const QString &caption, const QStringList &names,
                                 const QString &current) = 0;
    // The font dialog: the font chosen (Initial shown first), nothing when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget *parent, const QString &caption, const QFont &initial) = 0;
};

// The buttons a message box offers: the given ones, else Yes and No for a
// question and Ok for the other kinds.
QList<TPromptButton> PromptButtons(TPromptKind kind, std::initializer_list<TPromptButton> buttons);

// The prompter in use: the real dialogs unless a test installed its own.
IPrompter &Prompter();
// Installs a prompter (not owned); nullptr restores the real one. Returns the previous.
IPrompter *SetPrompter(IPrompter *prompter);

// Shortcuts.
void ShowInfo(const QString &text, QWidget *parent = nullptr);
void ShowError(const QString &text, QWidget *parent = nullptr);
// A Yes/No question; true when answered Yes. Enter presses `defaultButton`.
bool Confirm(const QString &text, QWidget *parent = nullptr,
             TPromptButton defaultButton = TPromptButton::Yes);

// The standard error box's caption: the application title.
QString ApplicationTitle();

// Runs Handler; EAbort is swallowed, Exception and std::exception are shown in
// the standard error box (parent may be null). Returns true when the handler
// ended normally.
bool Guarded(const std::function<void()> &handler, QWidget *parent = nullptr);
