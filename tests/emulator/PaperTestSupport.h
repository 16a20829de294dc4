#pragma once
// Looking at the emulated paper in tests: the symbols a picture holds, read
// back by a decoder of its own, and pictures compared with golden ones.
//
// Golden pictures live in tests/emulator/golden. A compare that fails writes
// the actual picture and a picture of the differences (red) into the build
// folder; with ZENTOR_UPDATE_GOLDEN=1 in the environment the compare rewrites
// the golden picture instead.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

struct TDecodedSymbol {
    QString format;      // the decoder's name of the symbology ("QRCode", ...)
    QByteArray data;     // the bytes the symbol holds
};

QList<TDecodedSymbol> DecodeSymbols(const QImage &image);
// The symbols of a picture of the tape: the part the print covers, with the
// paper's white margins around it (the decoder misses a small symbol put
// against an edge of a picture much wider than it).
QList<TDecodedSymbol> DecodePrinted(const QImage &tape);

// Pixels that differ between two pictures; pixels of one not covered by the
// other count as differing.
int DifferingPixels(const QImage &a, const QImage &b);

// Compares the picture with the golden one of that name; an empty text when
// at most `tolerance` pixels differ, else what went wrong.
QString CompareGolden(const QImage &actual, const QString &name, int tolerance);
