#pragma once
// "Кодировки": code page tables in a memo, printed line by line in a font.

#include "untTextPrint.h"

class QSpinBox;

class TfmTestEncoding : public TMemoPrintPage {
    Q_OBJECT
public:
    explicit TfmTestEncoding(QWidget *parent = nullptr);

    QSpinBox *seFontType;
    QPushButton *btnCodePage;
    QPushButton *btnDeviceCodePage;
    QPushButton *btnArmenian;
    QPushButton *btnFont;
};

// The generators of the page's memo texts.
// Code page 1251 in 16 lines of 16 characters; the codes without a
// character there (00h..1Fh, 98h) show a placeholder.
QStringList CodePageLines();
// The device's code page as references "&#N;", 32 lines of 8 codes.
QStringList DeviceCodePageLines();
// The Armenian block U+0530..U+058F in 12 lines of 8 characters.
QStringList ArmenianLines();
