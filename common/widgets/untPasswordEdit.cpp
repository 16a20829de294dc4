/*
 * Restricts a password line edit to digits and the full stop. Typed keys and input-method commits
 * are filtered character by character. Every paste path (shortcut, context menu, middle click and
 * drop) sends the whole text through CheckPasteText before it is inserted, and any error from that
 * check makes AcceptsPaste false. Focus switches the echo between visible and masked, and losing
 * the focus to another control of the window emits Left.
 */
#include "untPasswordEdit.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "untUtil.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Digits and the full stop; control characters (backspace, tab, shortcuts)
// are not typed text and pass.
bool IsAllowedChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || !c.isPrint();
}

QString AllowedChars(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (IsAllowedChar(c))
            out.append(c);
    return out;
}

} // namespace

TPasswordEdit::TPasswordEdit(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

// The length limit is checked first, then StrToInt raises for a text that is not a decimal
// integer; its result is discarded. So "1.5" can be typed key by key but cannot be pasted.
void TPasswordEdit::CheckPasteText(const QString &text)
{
    CheckIntStr(text, QStringLiteral("Password"));
    StrToInt(text);
}

bool TPasswordEdit::AcceptsPaste(const QString &text)
{
    return Guarded([&] { CheckPasteText(text); }, this);
}

void TPasswordEdit::PasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (AcceptsPaste(text))
        insert(text);
}

void TPasswordEdit::keyPressEvent(QKeyEvent *event)
{
    // The paste shortcut is caught before the character filter; otherwise QLineEdit would paste
    // the text unchecked.
    if (event->matches(QKeySequence::Paste)) {
        PasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    const QString text = event->text();
    // The whole key is dropped if any character in it is not allowed. Keys without text, such as
    // the arrows, give an empty string and pass.
    if (AllowedChars(text) != text) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPasswordEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = AllowedChars(event->commitString());
    if (commit == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // A copy of the event keeps the same preedit text and attributes but commits only the allowed
    // characters, so the composition in progress is not lost.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void TPasswordEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The edit's own menu, with Qt's texts, whose paste goes through the check.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    // Cut and copy are disabled while the text is masked, so a hidden password cannot reach the
    // clipboard from this menu.
    const bool visible = echoMode() == QLineEdit::Normal;
    // Each label is translated in the "QLineEdit" context, so it matches the standard menu in the
    // current language.
    auto add = [&](const char *name, const char *text, bool enabled, auto slot) {
        QAction *action = menu->addAction(QCoreApplication::translate("QLineEdit", text));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    add("edit-undo", "&Undo", editable && isUndoAvailable(), &QLineEdit::undo);
    add("edit-redo", "&Redo", editable && isRedoAvailable(), &QLineEdit::redo);
    menu->addSeparator();
    add("edit-cut", "Cu&t", editable && visible && hasSelectedText(), &QLineEdit::cut);
    add("edit-copy", "&Copy", visible && hasSelectedText(), &QLineEdit::copy);
    add("edit-paste", "&Paste", editable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { PasteFrom(QClipboard::Clipboard); });
    add("edit-delete", "Delete", editable && hasSelectedText(), [this] { del(); });
    menu->addSeparator();
    add("select-all", "Select All", !text().isEmpty(), &QLineEdit::selectAll);
    menu->popup(event->globalPos());
}

void TPasswordEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle click pastes only where the platform has a selection clipboard; elsewhere the
    // default handling runs.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        PasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TPasswordEdit::dropEvent(QDropEvent *event)
{
    // A drop is refused as a whole when its text fails the paste check or the field is read-only.
    if (isReadOnly() || !event->mimeData()->hasText() || !AcceptsPaste(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void TPasswordEdit::focusInEvent(QFocusEvent *event)
{
    // The digits are shown while editing; the mask comes back in focusOutEvent.
    setEchoMode(QLineEdit::Normal);
    QLineEdit::focusInEvent(event);
}

void TPasswordEdit::focusOutEvent(QFocusEvent *event)
{
    setEchoMode(QLineEdit::Password);
    QLineEdit::focusOutEvent(event);
    // A message box or a switch to another window does not leave the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Left();
}
