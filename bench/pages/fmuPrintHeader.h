#pragma once
// "Клише": the document title, cliche, advertising text and the end of a document.

#include "untPages.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmPrintHeader : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintHeader(QWidget *parent = nullptr);

    QLineEdit *edtDocumentName;
    QSpinBox *seDocumentNumber;
    QLineEdit *edtOpenDocumentNumber;
    QCheckBox *chkFinishDocumentMode;
    QPushButton *btnPrintDocumentTitle;
    QPushButton *btnPrintCliche;
    QPushButton *btnPrintTrailer;
    QPushButton *btnFinishDocument;

private:
    void btnPrintDocumentTitleClick();
};
