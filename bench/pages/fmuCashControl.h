#pragma once
// "CashControl": listens on a TCP or UDP port for the data stream a cash
// register sends and shows it, counting the lines received.

#include "untPages.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTcpSocket;
class QUdpSocket;
class TTCPServer;
class TUDPServer;

class TfmCashControl : public TPage {
    Q_OBJECT
public:
    explicit TfmCashControl(QWidget *parent = nullptr);

    // Lines of a text: breaks are CR, LF or CR LF; a text without a break
    // is one line, an empty text none.
    static int LineCount(const QString &text);

    QRadioButton *rbTCP;
    QRadioButton *rbUDP;
    QLineEdit *edtPort;
    QCheckBox *chbShowData;
    QCheckBox *chbCP866;
    QPlainTextEdit *Memo;
    QLabel *lblLineCount;
    QPushButton *btnOpenPort;
    QPushButton *btnClosePort;
    QPushButton *btnClear;
    QPushButton *btnSaveData;

    TTCPServer *TCPServer() const { return FTCPServer; }
    TUDPServer *UDPServer() const { return FUDPServer; }

    // Arriving data, one character per byte: shown and counted.
    void ServerData(const QString &data);

private:
    void btnOpenPortClick();
    void btnClosePortClick();
    void btnSaveDataClick();
    QString GetLineData(const QByteArray &data) const;

    TTCPServer *FTCPServer;
    TUDPServer *FUDPServer;
    int FLineCount = 0;
};
