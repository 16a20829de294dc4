#pragma once
// A small line formatter for slips and the registration report built with it.

#include <QString>
#include <QStringList>

class TSlip {
public:
    explicit TSlip(int width = 0) : FWidth(width) {}

    void Clear() { FLines.clear(); }
    // Centred: one line indented by half the free width. Otherwise the text
    // cut into lines of FWidth characters; an empty text adds nothing.
    void AddStr(const QString &text, bool centred = false);
    // Right-aligned pairs: label and value at the two ends of a line (at
    // least one blank between them), wrapped like AddStr; otherwise AddPair2.
    void AddPair(const QString &label, const QString &value);
    // The label padded to FWidth2, ": " and the value, on one line.
    void AddPair2(const QString &label, const QString &value);

    QStringList FLines;
    int FWidth = 0;
    int FWidth2 = 0;
    bool FRightAligned = false;
};

// The name of a fiscal data format code ("ФФД 1.05"), empty for an unknown one.
QString FFDName(int code);
// The name of a re-registration reason code, empty for an unknown one.
QString ReasonName(int code);

// Appends the report of Controller().RegParams; full adds the heading and
// the document's date, number and fiscal sign.
void BuildRegReport(TSlip &target, bool full);
