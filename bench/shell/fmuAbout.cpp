#include "fmuAbout.h"
#include "LangUtils.h"
#include "VersionInfo.h"
#include "untLogo.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString TfmAbout::WebSite()
{
    // A fixed address; the link label shows it as both the text and the target.
    return QStringLiteral("https://www.velmar-k.example/");
}

TfmAbout::TfmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(GetRes("О программе"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgLogo"));
    // The logo is drawn for the screen's pixel ratio, so it stays sharp on high-density displays.
    picture->setPixmap(LogoPixmap(48, devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    // The band colour shows only because the label fills its own background with the palette's
    // Window role.
    picture->setAutoFillBackground(true);
    QPalette palette = picture->palette();
    palette.setColor(QPalette::Window, BandColor);
    picture->setPalette(palette);
    picture->setMinimumHeight(64);

    auto *heading = new QLabel(GetRes("Драйвер кассовой техники"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading is bold and 1.3 times the default point size.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);

    // Both version rows show the same module version.
    const QString version = GetModuleVersion();
    auto *driverVersion = new QLabel(version, this);
    driverVersion->setObjectName(QStringLiteral("lblDriverVersion"));
    auto *testVersion = new QLabel(version, this);
    testVersion->setObjectName(QStringLiteral("lblTestVersion"));
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(WebSite()), this);
    link->setObjectName(QStringLiteral("lblWebSite"));
    link->setTextFormat(Qt::RichText);
    // Rich text with browser interaction and external links, so a click opens the site in the
    // system browser.
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(true);

    auto *form = new QFormLayout;
    form->addRow(GetRes("Версия драйвера:"), driverVersion);
    form->addRow(GetRes("Версия теста драйвера:"), testVersion);
    form->addRow(GetRes("Web-сайт: "), link);

    // The year is taken when the dialog is built.
    auto *maker = new QLabel(QStringLiteral("© VELMAR-K, %1").arg(QDate::currentDate().year()), this);
    maker->setObjectName(QStringLiteral("lblMaker"));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(maker);
    layout->addWidget(buttons);
    // The dialog takes the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
