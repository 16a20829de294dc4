#pragma once
// Symbols the emulated printer draws (barcodes, QR codes and the like): one
// wrapper over the symbol library that turns a symbology, the data, the
// module size and the height into a picture of dots, or a refusal.

#include "EmuPaper.h"

#include <QByteArray>
#include <QString>

// Symbology numbers of the symbol library the emulator uses.
enum TEmuSymbology {
    SymCode128 = 20,
    SymEan13 = 13,
    SymQrCode = 58,
    SymPdf417 = 55,
    SymDataMatrix = 71,
    SymAztec = 92,
};

struct TEmuSymbolRequest {
    int symbology = SymQrCode;
    QByteArray data;
    int moduleSize = 2;      // dots a module takes, both ways
    int height = 0;          // dots of a linear symbol (0: the library's own)
    int quietModules = 0;    // white modules around the symbol
    // The library's options of the symbology (version, error correction,
    // columns, mask, ...; -1 and 0: its own choice), whether the data is
    // GS1 data with its application identifiers in brackets, and the dots
    // a row of a stacked symbol takes (0: as the library says).
    int option1 = -1;
    int option2 = 0;
    int option3 = 0;
    bool gs1 = false;
    int rowHeight = 0;
};

struct TEmuSymbolResult {
    bool ok = false;
    TEmuBitmap picture;
    QString error;           // the library's reason for a refusal
    QString text;            // the human-readable text the library gives
};

TEmuSymbolResult EmuDrawSymbol(const TEmuSymbolRequest &request);
