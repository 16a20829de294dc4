#pragma once
// The data pages of the registration chain: a hint above a form of labelled
// fields that scrolls when the window is smaller than the form, and the
// checks the pages share.

#include "untParamPage.h"

// The fiscal data format versions the pages offer (codes of TRegParams::FFD).
constexpr int FFD105 = 2;
constexpr int FFD12 = 4;

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class TDataPage : public TParamPage {
public:
    TDataPage(const QString &caption, const QString &hint, QWidget *parent = nullptr);

protected:
    // The column the page's controls go in, below the hint.
    QVBoxLayout *Body() const { return FBody; }
    // A form of labelled rows appended to the body.
    QFormLayout *AddForm();
    // An edit in a new row of form; maxLength 0 leaves the length free.
    QLineEdit *AddEdit(QFormLayout *form, const QString &name, const QString &label, int maxLength = 0,
                       bool digitsOnly = false);
    QCheckBox *AddCheck(QVBoxLayout *column, const QString &name, const QString &text);
    // The label of a form row (null when the widget has none).
    QLabel *LabelOf(QWidget *field) const;
    // Enables a field together with its label.
    void EnableField(QWidget *field, bool enable) const;

private:
    QVBoxLayout *FBody = nullptr;
};

// An empty text raises "Введите значение "<name>"!".
void RequireValue(const QString &text, const QString &name);
// An "@" after the first character that is not the text's last character.
bool IsValidEmail(const QString &text);
// The sender's e-mail must be given and look like an address.
void CheckSenderEmail(const QString &text);
// A question with OK and Cancel (Cancel preselected); anything but OK ends the
// action without a message.
void ConfirmOrAbort(QWidget *parent, const QString &caption, const QString &text);
