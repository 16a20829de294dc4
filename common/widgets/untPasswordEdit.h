#pragma once
// An edit for a decimal password: only digits (and the full stop) can be
// typed, every way of pasting is checked before the text arrives, and the text
// is masked while the field does not have the focus.

#include <QClipboard>
#include <QLineEdit>

class TPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPasswordEdit(QWidget *parent = nullptr);

    // Raises an error when Text may not be pasted: longer than 1024
    // characters, or not a decimal integer.
    static void CheckPasteText(const QString &text);

signals:
    // The focus moved to another control of the window.
    void Left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Inserts the clipboard text when it passes the check; otherwise shows
    // the error and leaves the field as it is.
    void PasteFrom(QClipboard::Mode mode);
    bool AcceptsPaste(const QString &text);
};
