#pragma once
// The program's logo, drawn in code: a receipt beside the letters "QZ".

#include <QColor>
#include <QPixmap>

// The colour of the top band of the main window: red 0, green 124, blue 176.
inline const QColor BandColor(0, 124, 176);

// The logo in white on a transparent background, Height pixels high.
QPixmap LogoPixmap(int height, qreal devicePixelRatio = 1.0);
