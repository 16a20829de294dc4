#pragma once
// "Операционные регистры": every operation register, with the 32-bit totals
// of the register pairs.

#include "untMemoLines.h"
#include "untStoppablePage.h"

class QPlainTextEdit;
class QPushButton;

class TfmWorkTotalizer : public TStoppablePage {
    Q_OBJECT
public:
    explicit TfmWorkTotalizer(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnReadAll;
    QPushButton *btnStop;

private:
    void btnReadAllClick();
    void ReadAll();

    TMemoLines FLines;
};
