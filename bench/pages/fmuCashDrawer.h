#pragma once
// "Денежный ящик": opens a cash drawer.

#include "untPages.h"

class QPushButton;
class QSpinBox;

class TfmCashDrawer : public TPage {
    Q_OBJECT
public:
    explicit TfmCashDrawer(QWidget *parent = nullptr);

    QSpinBox *seDrawer;
    QPushButton *btnOpenDrawer;
};
