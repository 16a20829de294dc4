#pragma once
// An edit for a secret: its text is masked while the field does not have the
// focus, and shown while it is being edited.

#include <QLineEdit>

class TMaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskedEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
