#pragma once
// "Шрифты": the metrics of the printer's fonts, a character chart of one
// font, and the user font (number 9): loading, its hash, its reset.

#include "untMemoLines.h"
#include "untPages.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmFont : public TPage {
    Q_OBJECT
public:
    explicit TfmFont(QWidget *parent = nullptr);

    QSpinBox *seFontType;
    QPlainTextEdit *Memo;
    QPushButton *btnGetFontMetrics;
    QPushButton *btnGetFontsMetrics;
    QPushButton *btnTestPrint;
    QPushButton *btnLoadFont;
    QPushButton *btnLoadSmallFont;
    QPushButton *btnReadFontHash;
    QPushButton *btnResetFont;

    // The small font file: the executable's folder, then "../Fonts/font_9.spf".
    static QString SmallFontPath(const QString &executable);

private:
    void btnGetFontMetricsClick();
    void btnGetFontsMetricsClick();
    void btnTestPrintClick();
    void btnLoadFontClick();
    void btnLoadSmallFontClick();
    void btnReadFontHashClick();
    void btnResetFontClick();

    // " %-24s: %s"
    void AddLine(const QString &caption, int value);
    // The width, height and characters-per-line lines of the metrics read.
    void AddFontLines();
    void LoadFontFile(const QString &fileName);

    TMemoLines FLines;
};
