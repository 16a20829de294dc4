/*
 * Switches the echo mode on focus changes: masked when constructed and when focus leaves, plain
 * while focused.
 */
#include "untMaskedEdit.h"

TMaskedEdit::TMaskedEdit(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

void TMaskedEdit::focusInEvent(QFocusEvent *event)
{
    setEchoMode(QLineEdit::Normal);
    QLineEdit::focusInEvent(event);
}

void TMaskedEdit::focusOutEvent(QFocusEvent *event)
{
    setEchoMode(QLineEdit::Password);
    QLineEdit::focusOutEvent(event);
}
