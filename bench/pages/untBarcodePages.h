#pragma once
// The barcode printing pages of TravonTst ("Штрихкод", "Штрихкод 2",
// "2D штрихкод", "PDF417") and the steps they share: the cut, the line and
// the graphics across the whole print width, the alignment list and the
// data file of the two-dimensional codes.

#include <QByteArray>
#include <QString>

class QComboBox;
class QWidget;

void RegisterBarcodePages();

// The most data a two-dimensional code takes: 256 blocks of 64 bytes.
constexpr int kBarcodeBlockSize = 64;
constexpr int kBarcodeMaxFileSize = 256 * kBarcodeBlockSize;

// The cut: the receipt tape alone, 10 lines fed, a partial cut; both calls
// checked. The pauses (0: none) go before and after it.
void BarcodeCutPaper(int pauseBefore, int pauseAfter);
// A raster line of the whole print width in font 1's metrics, 10 rows high;
// a pause after it (0: none).
void BarcodePrintMaxWidthLine(int pauseAfter);
// Lines 1 to 10 of the graphics memory filled black and drawn, after a pause.
void BarcodePrintMaxWidthGraphics();
// The pause between the steps of these pages.
constexpr int kBarcodePause = 100;

// "Выравнивание:" items "По центру", "Влево", "Вправо" (index = alignment).
void FillAlignment(QComboBox *box);
QComboBox *CreateComboBox(QWidget *parent, const char *name, const char *tooltip = nullptr);

// Reads a data file of a two-dimensional code chosen in the open dialog
// (starting in the program's folder): false when cancelled; a file that
// cannot be read raises the platform's message, and one larger than the
// blocks hold raises a message of its own, Data unchanged in both cases.
bool ReadBarcodeFile(QWidget *parent, QByteArray &data);
// "Файл открыт, длина %d байт" of the length.
QString BarcodeFileStatus(qsizetype length);
