#pragma once
// The common body of the link setting pages (Ethernet, RNDIS, WiFi): the
// DHCP box, the address fields, the TCP port and the hint, and the device
// table cells they read and write.

#include "untParamPage.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

class TNetParamsPage : public TParamPage {
public:
    TNetParamsPage(const QString &caption, const QString &hint, bool withDHCP, QWidget *parent = nullptr);

    // The address fields and their labels are enabled only without DHCP.
    void UpdateDHCP();

    // The four numbers of an address text; parts left empty count as 0.
    static QList<int> AddressOctets(const QString &address);

protected:
    // Table 16, row 1: the four octets from the first field on.
    static QString ReadOctets(int firstField);
    static void WriteOctets(int firstField, const QString &address);
    // Cells shared by the pages: (21, 1, 4) and the fields, and the writes
    // that start every page's Next: (21, 1, 3) := 1, (21, 1, 6) := wifi.
    void ReadPort();
    // The port field, 1 to 65535; raises otherwise.
    int Port() const;
    // A static configuration needs the device's own address, all four numbers.
    void CheckStaticAddress() const;
    static void WriteLinkKind(bool wifi);
    // The address fields as the Ethernet table holds them.
    void ReadEthernetAddresses();
    // Static address, gateway and mask into the Ethernet table (not DNS).
    void WriteEthernetAddresses();
    // Places a row of the form: the label (may be null) and its field.
    void AddRow(QLabel *label, QWidget *field);

    QCheckBox *chkDHCP = nullptr;
    QLabel *lblStatic = nullptr;
    QLineEdit *ipStatic = nullptr;
    QLabel *lblMask = nullptr;
    QLineEdit *ipMask = nullptr;
    QLabel *lblGateway = nullptr;
    QLineEdit *ipGateway = nullptr;
    QLabel *lblDNS = nullptr;
    QLineEdit *ipDNS = nullptr;
    QLabel *lblTCPPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QLabel *lblHint = nullptr;

private:
    QGridLayout *FGrid = nullptr;
};
