/*
 * Disables a form's push and tool buttons for the span of an operation and afterwards re-enables
 * exactly those. Each button it disables is marked with a dynamic property, and the focused one is
 * remembered in a QPointer, so a deleted button reads as null.
 */
#include "BaseForm.h"
#include "untControls.h"

#include <QPushButton>
#include <QToolButton>

namespace {
// Marks a button that EnableButtons(false) disabled itself.
constexpr const char *kDisabledByForm = "disabledByForm";
} // namespace

TBaseForm::TBaseForm(QWidget *parent) : QWidget(parent) {}

QList<QAbstractButton *> TBaseForm::PushButtons() const
{
    QList<QAbstractButton *> buttons;
    ForEachControl(this, [&](QWidget *w) {
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
            buttons.append(static_cast<QAbstractButton *>(w));
    });
    return buttons;
}

bool TBaseForm::HasFocus(const QAbstractButton *button)
{
    // hasFocus is false while the window is inactive, so the window's focus widget is checked as
    // well.
    return button->hasFocus() || button->window()->focusWidget() == button;
}

void TBaseForm::EnableButtons(bool value)
{
    if (!value)
        FActiveControl = nullptr;
    for (QAbstractButton *button : PushButtons()) {
        if (!value) {
            if (HasFocus(button))
                FActiveControl = button;
            // Buttons that are already disabled are neither marked nor touched, so the later true
            // call leaves them disabled.
            if (button->isEnabled()) {
                button->setProperty(kDisabledByForm, true);
                button->setEnabled(false);
            }
        } else {
            if (button->property(kDisabledByForm).toBool()) {
                button->setProperty(kDisabledByForm, false);
                button->setEnabled(true);
            }
            // Focus goes back only to a button that can still take it.
            if (button == FActiveControl && button->isEnabled() && button->isVisible()
                && button->focusPolicy() != Qt::NoFocus)
                button->setFocus();
        }
    }
}
