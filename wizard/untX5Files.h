#pragma once
// The X5 parameter files: the device-parameters file the wizard saves, the
// registration-parameters file the customer returns, and the registration
// and archive closing reports. Files are written in code page 1251 with CR LF
// line ends and no byte-order mark; the registration-parameters file is read
// in code page 1251 unless a byte-order mark names UTF-8 or UTF-16.

#include "ValueTypes.h"
#include "untRegParams.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

struct TX5KKTParamsRec {
    QString FactoryCode;
    QString KKTSerial;
    QString KKTModel;
    QString FNSerial;
    QString FNModel;
    QString KKTModelNumber;
    QString AutomatNumber;
};

struct TX5CloseFNRec {
    QString UserName;
    QString Address;
    QString PayPlace;
    QString INN;
    QString RNM;
    QString KKTSerial;
    int FFD = 0;
    int SessionNumber = 0;
    QString Cashier;
    QString CashierINN;
    QString FNSerial;
    TDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
};

// Document types of the X5 file names.
enum TX5DocType {
    X5DocRegistration = 1,
    X5DocReregistration = 2,
    X5DocCloseArchive = 3,
    X5DocKKTParams = 4,
};

// The customer's sender address, preset on the X5 registration page.
extern const QString X5SenderEmail;

// "<yyyymmdd>_<type, two digits>_<factory code>_<serial>.txt". Path
// separators, control characters and ".." in the factory code or the serial
// become "_", so the name always names a file in the folder it is put in.
QString X5FileName(int docType, const QString &serial, const QString &factoryCode, const QDate &date);

// The fiscal storage model text of the device-parameters file for the model
// list's item (0 "1.0", 1 "1.05", 2 "1.1").
QString FNModelText(int index);

// The lines of the three files the wizard writes.
QStringList X5KKTParamsLines(const TX5KKTParamsRec &rec);
QStringList X5RegReportLines(const TRegParams &p);
QStringList X5CloseReportLines(const TX5CloseFNRec &rec);

// The lines in code page 1251, each ended by CR LF.
QByteArray X5FileData(const QStringList &lines);
// Writes the lines as above; raises EFileError naming the file when it cannot
// be written (the file is then left as it was).
void SaveTextLines(const QString &fileName, const QStringList &lines);

void SaveX5KKTParams(const QString &fileName, const TX5KKTParamsRec &rec);
void SaveX5RegReport(const QString &fileName, const TRegParams &p);
void SaveX5CloseReport(const QString &fileName, const TX5CloseFNRec &rec);

// The text of a registration-parameters file: a byte-order mark selects UTF-8
// or UTF-16 (and is dropped), otherwise the bytes are code page 1251.
QString DecodeX5Text(const QByteArray &data);

// Reads the registration parameters from the text into p, key by key in a
// fixed order; fields without a key keep their values. A missing key or a bad
// number raises, leaving p with the fields read before it. The extended work
// modes are made from the signs read (excise goods bit 0, gambling bit 1,
// lottery bit 2, printer in an automatic device bit 3).
void ReadX5RegParams(const QString &text, TRegParams &p);
// The same from a file; a file that cannot be read raises EFileError naming it.
void LoadX5RegParams(const QString &fileName, TRegParams &p);

// The extended work modes that the X5 signs of p stand for.
quint8 X5WorkModeEx(const TRegParams &p);

// The save dialog of the text files of the wizard: proposes the name, adds
// ".txt" to a name chosen without extension; empty when cancelled.
QString AskTextSaveName(QWidget *parent, const QString &proposedName);
// The open dialog of the X5 pages; empty when cancelled.
QString AskX5OpenName(QWidget *parent);
