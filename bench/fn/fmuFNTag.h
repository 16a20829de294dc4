#pragma once
// "Теги ОФД": one tag of any type sent to the open document or bound to its
// last item, and the description of a tag number.

#include "untPages.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

class TfmFNTag : public TPage {
    Q_OBJECT
public:
    explicit TfmFNTag(QWidget *parent = nullptr);

    void UpdatePage() override { UpdateControls(); }

    QLineEdit *edtTagNumber;
    QComboBox *cbTagType;
    QLineEdit *edtTagValueInt;
    QLineEdit *edtTagValueStr;
    QLineEdit *edtTagVAlueFVLN;
    QLineEdit *edtTagValueBin;
    QLineEdit *edtTagValueLength;
    QDateEdit *dtPickerDate;
    QTimeEdit *dtPickerTime;
    QLineEdit *edtTagDescription;

private:
    // Enables the value fields of the selected type, disables the others.
    void UpdateControls();
    // The tag's number, type and the values of the enabled fields.
    void UpdateDrvObject();
    void btnSendTagClick();
    void btnSendTagOperationClick();
    void btnGetTagDescriptionClick();
    void btnCurrentDateTimeClick();
};
