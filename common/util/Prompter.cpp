/*
 * Routes message boxes and dialogs through one replaceable IPrompter. Prompter() returns the
 * prompter installed by SetPrompter, or the Qt-based TDialogPrompter when none is installed.
 * ShowInfo, ShowError and Confirm build on Message. Guarded turns any exception from a handler
 * into an error box, or a warning when the box itself fails.
 */
#include "Prompter.h"

#include "ComputerNameDialog.h"
#include "Errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include <atomic>

namespace {

struct TButtonMap {
    TPromptButton button;
    QMessageBox::StandardButton standard;
};

// Translates between the prompter's buttons and QMessageBox's in both directions; a button missing
// here could be neither offered nor returned.
constexpr TButtonMap ButtonMap[] = {
    {TPromptButton::Ok, QMessageBox::Ok},       {TPromptButton::Cancel, QMessageBox::Cancel},
    {TPromptButton::Yes, QMessageBox::Yes},     {TPromptButton::No, QMessageBox::No},
    {TPromptButton::Abort, QMessageBox::Abort}, {TPromptButton::Retry, QMessageBox::Retry},
    {TPromptButton::Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon IconOf(TPromptKind kind)
{
    switch (kind) {
    case TPromptKind::Information: return QMessageBox::Information;
    case TPromptKind::Warning: return QMessageBox::Warning;
    case TPromptKind::Error: return QMessageBox::Critical;
    case TPromptKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The real dialogs.
class TDialogPrompter : public IPrompter {
public:
    TPromptButton Message(QWidget *parent, TPromptKind kind, const QString &caption, const QString &text,
                          std::initializer_list<TPromptButton> buttons,
                          std::optional<TPromptButton> defaultButton) override
    {
        // The offered buttons, expanded by PromptButtons when none are given, are ORed into one
        // flag set.
        QMessageBox::StandardButtons standard;
        for (TPromptButton b : PromptButtons(kind, buttons))
            for (const TButtonMap &m : ButtonMap)
                if (m.button == b)
                    standard |= m.standard;
        QMessageBox box(IconOf(kind), caption, text, standard, parent);
        if (defaultButton)
            for (const TButtonMap &m : ButtonMap)
                if (m.button == *defaultButton && (standard & m.standard))
                    box.setDefaultButton(m.standard);
        const int result = box.exec();
        for (const TButtonMap &m : ButtonMap)
            if (m.standard == result)
                return m.button;
        // Closed by Escape or the window's close button.
        return kind == TPromptKind::Question ? TPromptButton::No : TPromptButton::Cancel;
    }

    QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }

    QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }

    TSaveFileChoice SaveFileChoice(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, int initialFilter) override
    {
        // With filter "Text (*.txt);;CSV (*.csv)" and initialFilter 1, "CSV (*.csv)" is
        // preselected; an index out of range gives an empty string and leaves the dialog's own
        // choice. If the user picks Text the index is 0; a selection not found (indexOf gives -1)
        // is clamped to 0.
        const QStringList filters = filter.split(QStringLiteral(";;"));
        QString selected = filters.value(initialFilter);
        TSaveFileChoice choice;
        choice.fileName = QFileDialog::getSaveFileName(parent, caption, dir, filter, &selected);
        choice.filterIndex = qMax(0, int(filters.indexOf(selected)));
        return choice;
    }

    QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }

    QString ComputerName(QWidget *parent, const QString &caption, const QStringList &names,
                         const QString &current) override
    {
        TfmComputerName dialog(caption, names, current, parent);
        return dialog.exec() == QDialog::Accepted ? dialog.Name() : QString();
    }

    std::optional<QFont> ChooseFont(QWidget *parent, const QString &caption, const QFont &initial) override
    {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent, caption);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    }
};

TDialogPrompter DialogPrompter;
// Null selects DialogPrompter; reads and swaps of the pointer are atomic.
std::atomic<IPrompter *> Installed{nullptr};

} // namespace

QList<TPromptButton> PromptButtons(TPromptKind kind, std::initializer_list<TPromptButton> buttons)
{
    if (buttons.size() > 0)
        return QList<TPromptButton>(buttons);
    if (kind == TPromptKind::Question)
        return {TPromptButton::Yes, TPromptButton::No};
    return {TPromptButton::Ok};
}

IPrompter &Prompter()
{
    IPrompter *p = Installed.load();
    return p ? *p : DialogPrompter;
}

IPrompter *SetPrompter(IPrompter *prompter)
{
    // Returning the old pointer lets the caller restore it later, so nested installs work when
    // they are undone in reverse order.
    return Installed.exchange(prompter);
}

void ShowInfo(const QString &text, QWidget *parent)
{
    Prompter().Message(parent, TPromptKind::Information, ApplicationTitle(), text);
}

void ShowError(const QString &text, QWidget *parent)
{
    Prompter().Message(parent, TPromptKind::Error, ApplicationTitle(), text);
}

bool Confirm(const QString &text, QWidget *parent, TPromptButton defaultButton)
{
    // With no buttons given, the box offers Yes and No; Escape or closing the box answers No, so
    // only an explicit Yes returns true.
    return Prompter().Message(parent, TPromptKind::Question, ApplicationTitle(), text, {}, defaultButton)
           == TPromptButton::Yes;
}

QString ApplicationTitle()
{
    // applicationDisplayName belongs to QGuiApplication, so it is used only when a GUI application
    // object exists; otherwise applicationName is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::applicationDisplayName();
    return QCoreApplication::applicationName();
}

bool Guarded(const std::function<void()> &handler, QWidget *parent)
{
    // The message is taken inside the catch but shown after it, so the box runs outside exception
    // handling. A null message, as for the silent abort, shows nothing yet still returns false.
    std::optional<QString> message;
    try {
        handler();
        return true;
    } catch (...) {
        message = ExceptionMessage(std::current_exception());
    }
    if (message) {
        try {
            ShowError(*message, parent);
        } catch (...) {
            // If showing the error throws too, the message goes to Qt's warning output, so no
            // exception escapes.
            qWarning("%s", qUtf8Printable(*message));
        }
    }
    return false;
}
