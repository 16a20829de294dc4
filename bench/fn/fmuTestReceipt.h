#pragma once
// "Тестовый чек": one receipt of N sales of one kopeck each, with M text
// lines printed after each sale, under the port lock.

#include "untPageWait.h"

class QPushButton;
class QSpinBox;

class TfmTestReceipt : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmTestReceipt(QWidget *parent = nullptr);

    QSpinBox *seSaleCount;
    QSpinBox *seLineCount;
    QPushButton *btnTestReceipt;

private:
    void btnTestReceiptClick();
    // Locked is set once the port lock is asked for.
    void PrintTestReceipt(bool &locked);
};
