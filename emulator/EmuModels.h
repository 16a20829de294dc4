#pragma once
// The models the emulator knows: identity, printer and fonts, the physical
// numbers of the model-dependent tables, and the model parameters.

#include "EmuDevice.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

struct TEmuFont {
    int charWidth = 0;    // dots; 0 for a proportional font
    int charHeight = 0;   // dots
    int lineChars = 0;    // characters a line holds
};

struct TEmuModelParam {
    int number = 0;
    QString description;
    QVariant value;       // int, bool or QString
};

struct TEmuModelDef {
    TEmuModel kind = TEmuModel::Classic;
    int id = 0;                 // model parameter 32
    QString name;
    int printWidth = 0;         // dots of a printed line
    QVector<TEmuFont> fonts;    // font 1 first
    int fsTable = 0;            // physical number of logical table 18 (parameter 72)
    int ofdTable = 0;           // physical number of logical table 19 (parameter 73)
    int exchangeTable = 0;      // physical number of the exchange status table (parameter 75)
    QString softVersion;
    int softBuild = 0;
    QDate softDate;
    QList<TEmuModelParam> params;   // ascending numbers
    // The fiscal memory of a model without fiscal storage.
    bool hasFiscalStorage = true;
    QString fmSoftVersion;
    int fmBuild = 0;
    QDate fmSoftDate;

    const TEmuFont *Font(int number) const;
    const TEmuModelParam *Param(int number) const;
    bool CashCore() const { return kind == TEmuModel::CashCore; }
};

const TEmuModelDef &ModelDef(TEmuModel model);
