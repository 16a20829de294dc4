/*
 * Builds the shared form of the link setting pages and moves its values between the fields and the
 * device tables. The constructor creates every field, but only AddRow puts one into the grid, so
 * each page places just the rows it uses. Each address is stored in the Ethernet table as four
 * integer cells, one octet each, through ReadOctets and WriteOctets. The port and the link kind
 * are stored in the network table. UpdateDHCP must follow any change of the DHCP box, as the
 * constructor's own last call does, to keep the address fields' enabled state in step with it.
 */
#include "untNetParamsPage.h"

#include "Errors.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {

constexpr int EthernetTable = 16;
constexpr int NetworkTable = 21;

QLineEdit *AddressEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The pattern accepts up to four dot-separated numbers from 0 to 255, any of which may still
    // be empty, so half-typed text such as "192.168." passes while the user types; AddressOctets
    // and CheckStaticAddress deal with the gaps later.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)?\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$")),
        edit));
    edit->setFixedWidth(140);
    return edit;
}

} // namespace

TNetParamsPage::TNetParamsPage(const QString &caption, const QString &hint, bool withDHCP, QWidget *parent)
    : TParamPage(caption, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 20, 40, 16);
    FGrid = new QGridLayout;
    FGrid->setHorizontalSpacing(12);
    // The stretch goes to column 2, which no row uses, so the label and field columns keep their
    // natural widths.
    FGrid->setColumnStretch(2, 1);
    column->addLayout(FGrid);
    column->addStretch(1);
    lblHint = new QLabel(hint, this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    column->addWidget(lblHint);

    if (withDHCP) {
        chkDHCP = new QCheckBox(QStringLiteral("Использовать DHCP"), this);
        chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
        chkDHCP->setChecked(true);
        connect(chkDHCP, &QCheckBox::clicked, this, [this] { UpdateDHCP(); });
    }
    ipStatic = AddressEdit(QStringLiteral("ipStatic"), this);
    lblStatic = new QLabel(QStringLiteral("IP адрес:"), this);
    ipMask = AddressEdit(QStringLiteral("ipMask"), this);
    lblMask = new QLabel(QStringLiteral("Маска:"), this);
    ipGateway = AddressEdit(QStringLiteral("ipGateway"), this);
    lblGateway = new QLabel(QStringLiteral("Шлюз:"), this);
    ipDNS = AddressEdit(QStringLiteral("ipDNS"), this);
    lblDNS = new QLabel(QStringLiteral("DNS:"), this);
    edtTCPPort = new QLineEdit(QStringLiteral("7779"), this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    // Up to five digits pass here, so "99999" is accepted by the field and the range is left to
    // Port.
    edtTCPPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,5}$")), edtTCPPort));
    edtTCPPort->setFixedWidth(80);
    lblTCPPort = new QLabel(QStringLiteral("Порт:"), this);
    // With the DHCP box checked the address fields start disabled; a page without the box starts
    // with them enabled.
    UpdateDHCP();
}

void TNetParamsPage::AddRow(QLabel *label, QWidget *field)
{
    const int row = FGrid->rowCount();
    if (label) {
        label->setBuddy(field);
        FGrid->addWidget(label, row, 0);
    }
    // Without a label the field spans both columns 0 and 1.
    FGrid->addWidget(field, row, label ? 1 : 0, 1, label ? 1 : 2);
}

void TNetParamsPage::UpdateDHCP()
{
    const bool manual = !chkDHCP || !chkDHCP->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{lblStatic, ipStatic, lblMask, ipMask, lblGateway,
                                                             ipGateway, lblDNS, ipDNS})
        control->setEnabled(manual);
}

QList<int> TNetParamsPage::AddressOctets(const QString &address)
{
    QList<int> octets;
    const QStringList parts = address.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        octets.append(i < parts.size() ? qBound(0, parts.at(i).trimmed().toInt(), 255) : 0);
    return octets;
}

QString TNetParamsPage::ReadOctets(int firstField)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(ReadTableInt(EthernetTable, 1, firstField + i));
    return parts.join(QLatin1Char('.'));
}

void TNetParamsPage::WriteOctets(int firstField, const QString &address)
{
    const QList<int> octets = AddressOctets(address);
    for (int i = 0; i < 4; ++i)
        WriteTableInt(EthernetTable, 1, firstField + i, octets.at(i));
}

void TNetParamsPage::ReadPort()
{
    edtTCPPort->setText(QString::number(ReadTableInt(NetworkTable, 1, 4)));
}

int TNetParamsPage::Port() const
{
    return PortOf(edtTCPPort->text(), QStringLiteral("Порт"));
}

void TNetParamsPage::CheckStaticAddress() const
{
    const QString address = ipStatic->text().trimmed();
    if (address.isEmpty())
        throw Exception(QStringLiteral("Введите значение \"IP адрес\"!"));
    const QStringList parts = address.split(QLatin1Char('.'));
    // Empty parts fail, so "10.0..1" and "10.0.0." are refused, as is the all-zero address.
    if (parts.size() != 4 || parts.contains(QString()) || address == QStringLiteral("0.0.0.0"))
        throw Exception(QStringLiteral("Введен некорректный IP адрес: %1").arg(address));
}

void TNetParamsPage::WriteLinkKind(bool wifi)
{
    WriteTableInt(NetworkTable, 1, 3, 1);
    WriteTableInt(NetworkTable, 1, 6, wifi ? 1 : 0);
}

void TNetParamsPage::ReadEthernetAddresses()
{
    // Each address takes four consecutive fields, so the static address, gateway, mask and DNS
    // start at 3, 7, 11 and 15.
    ipStatic->setText(ReadOctets(3));
    ipGateway->setText(ReadOctets(7));
    ipMask->setText(ReadOctets(11));
    ipDNS->setText(ReadOctets(15));
}

void TNetParamsPage::WriteEthernetAddresses()
{
    WriteOctets(3, ipStatic->text());
    WriteOctets(7, ipGateway->text());
    WriteOctets(11, ipMask->text());
}
