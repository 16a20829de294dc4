#pragma once
// The GS1 parser: the marking-code pages cut the product code (GTIN) out of a
// full marking code with it, the emulated fiscal storage recognises the codes
// it is given.

#include <QByteArray>
#include <QString>

// Code types found by the parser (the driver's marking types).
enum : int {
    GS1TypeEAN8 = 0x4508,
    GS1TypeEAN13 = 0x450D,
    GS1TypeITF14 = 0x490E,
    GS1TypeFur = 0x5246,
    GS1TypeDataMatrix = 0x444D,
};

// Result codes of parse_gs1.
enum : int {
    GS1Ok = 0,
    GS1BadIdentifier = 1,  // not a digit where an identifier is expected, or an unknown one
    GS1Truncated = 2,      // the data end inside an identifier or a fixed-length value
    GS1EmptyValue = 3,     // a group separator right after a variable-length identifier
    GS1BadFurCode = 5,     // 20 characters without the hyphens of a fur code
};

// Where an element was found: the position of its identifier (0-based) and
// the length of its value; -1 when it was not met.
struct TGS1Element {
    int pos = -1;
    int length = 0;
};

struct TGS1Result {
    int result = GS1Ok;
    int codeType = 0;
    bool shortCode = false;   // the 29-character short marking code
    int productPos = -1;      // identifier 00 or 01, the last one met
    TGS1Element ai17, ai21, ai91, ai92, ai93, ai8005;
};

// The group separator.
constexpr char GS1Separator = 0x1D;

// Parses the bytes of a code (one byte per character).
TGS1Result parse_gs1(const QByteArray &data);

// The product code within a marking code; empty when the text is no valid
// GS1 Data Matrix code.
QString GetGTIN(const QString &text);
