#pragma once
// The picture of the paper: items rendered black on white at a print width,
// one dot a pixel. Text is drawn without smoothing in the paper fonts (DejaVu
// Sans Mono for the fonts with a fixed cell, DejaVu Sans for a proportional
// one), each character in its cell; raster rows and symbols dot for dot; a cut
// is a dashed line across the paper. The same items give the same picture.
// Needs a running QGuiApplication.

#include "EmuPaper.h"

#include <QImage>
#include <QList>

// Dots of paper the items take.
int EmuPaperHeight(const QList<TEmuPaperItem> &items);
// The picture of the items, width dots wide (what lies beyond it is cut
// off); a null picture when the items take no paper. Raises Exception when a
// paper font is missing.
QImage EmuRenderPaper(const QList<TEmuPaperItem> &items, int width);
