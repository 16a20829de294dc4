/*
 * Builds the wizard's main window: a caption band, a site where one page at a time is shown, and a
 * button band with Back, Next, home and driver-settings buttons. Pages are registered into an
 * owned list whose first entry is the start page. Navigation goes through the controller: a page's
 * Next sets NextPageClass, btnNextClick looks that class up, records the old page as PrevPage and
 * shows the new one, and Back returns to PrevPage. Button handlers and showing run through
 * Guarded, and an exception from a page's Next or Prev stops the switch.
 */
#include "fmuWizardMain.h"

#include "Prompter.h"
#include "VersionInfo.h"
#include "untController.h"
#include "untWizardDriver.h"

#include "fmuBeforeCloseFN.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckEthernet.h"
#include "fmuCheckRNDIS.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuCloseFN.h"
#include "fmuConnectDevice.h"
#include "fmuEnterSerial.h"
#include "fmuEthernetParams.h"
#include "fmuFFD.h"
#include "fmuFinalMessage.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuINN.h"
#include "fmuKKTParamsX5.h"
#include "fmuOFDExchangeState.h"
#include "fmuOFDParams.h"
#include "fmuOpenRegParamsX5.h"
#include "fmuRNDISParams.h"
#include "fmuRegParamsX5.h"
#include "fmuSearchDevice.h"
#include "fmuSelectClientType.h"
#include "fmuSelectNetType.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuTCPParams.h"
#include "fmuUserParams.h"
#include "fmuWiFiParams.h"
#include "fmuWorkMode.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <exception>

namespace Pelvane {

namespace {

// Sizes in pixels: the starting window, the caption and button bands, the image buttons and the
// margin at each side of the button band.
constexpr int InitialClientWidth = 730;
constexpr int InitialClientHeight = 458;
constexpr int CaptionBandHeight = 41;
constexpr int ButtonBandHeight = 66;
constexpr int ImageButtonSize = 48;
constexpr int BandMargin = 10;

QString BuildWidth()
{
    // The pointer size tells a 64-bit build from a 32-bit one.
    return sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)");
}

QFrame *HorizontalLine(const QString &name, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The images of the home and settings buttons.
QIcon HomeImage()
{
    // Drawn at 64 pixels and shown at 36 by ImageButton. The roof and the walls are separate
    // subpaths, so they are not joined by a line.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2f, 0x5f, 0x9e), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xd6, 0xe6, 0xf7));
    QPainterPath house;
    house.moveTo(8, 32);
    house.lineTo(32, 8);
    house.lineTo(56, 32);
    house.moveTo(15, 26);
    house.lineTo(15, 56);
    house.lineTo(49, 56);
    house.lineTo(49, 26);
    painter.drawPath(house);
    painter.setBrush(QColor(0x2f, 0x5f, 0x9e));
    painter.drawRect(27, 38, 10, 18);
    return QIcon(pixmap);
}

QIcon SettingsImage()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(32, 32);
    const QColor ink(0x4a, 0x4a, 0x4a);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Eight teeth at 45 degrees each make one full turn, so the painter ends where it began.
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRoundedRect(QRectF(-6, -28, 12, 14), 2, 2);
        painter.rotate(45);
    }
    // The body, of radius 20, covers the inner ends of the teeth, which run from 28 to 14 pixels
    // from the centre; the light disc of radius 8 is the hole.
    painter.drawEllipse(QPointF(0, 0), 20, 20);
    painter.setBrush(QColor(0xf0, 0xf0, 0xf0));
    painter.drawEllipse(QPointF(0, 0), 8, 8);
    return QIcon(pixmap);
}

QToolButton *ImageButton(const QString &name, const QIcon &icon, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(36, 36));
    button->setFixedSize(ImageButtonSize, ImageButtonSize);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    return button;
}

} // namespace

// The order sets the indexes. Index 0, the connection page, is the start page that FormShow and
// ShowHome open, and it is also where btnNextClick and btnPrevClick fall back when a page cannot
// be found.
void RegisterPages(TfmMain &form)
{
    form.AddPage<TfmConnectDevice>();
    form.AddPage<TfmSearchDevice>();
    form.AddPage<TfmSelectWorkType>();
    form.AddPage<TfmSelectClientType>();
    form.AddPage<TfmEnterSerial>();
    form.AddPage<TfmOFDParams>();
    form.AddPage<TfmUserParams>();
    form.AddPage<TfmWorkMode>();
    form.AddPage<TfmINN>();
    form.AddPage<TfmFiscalizationBefore>();
    form.AddPage<TfmFiscalizationInfo>();
    form.AddPage<TfmSelectNetType>();
    form.AddPage<TfmEthernetParams>();
    form.AddPage<TfmRNDISParams>();
    form.AddPage<TfmWiFiParams>();
    form.AddPage<TfmCheckRNDIS>();
    form.AddPage<TfmOFDExchangeState>();
    form.AddPage<TfmFinalMessage>();
    form.AddPage<TfmSelectPortType>();
    form.AddPage<TfmTCPParams>();
    form.AddPage<TfmCheckEthernet>();
    form.AddPage<TfmBeforeCloseFN>();
    form.AddPage<TfmFFD>();
    form.AddPage<TfmCloseFN>();
    form.AddPage<TfmKKTParamsX5>();
    form.AddPage<TfmOpenRegParamsX5>();
    form.AddPage<TFmCheckStatusBeforeCloseFN>();
    form.AddPage<TfmRegParamsX5>();
    form.AddPage<TfmCalculationStateReport>();
    form.AddPage<TFmCheckStatusBeforeRegistration>();
    form.AddPage<TFmCheckStatusBeforeReRegistration>();
}

TfmMain::TfmMain(const TPageRegistration &registration, QWidget *parent)
    : QWidget(parent), FPages(std::make_unique<TParamPages>())
{
    setObjectName(QStringLiteral("fmMain"));
    // The controller knows the form before any page is built.
    Controller().SetMainForm(this);

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(CaptionBandHeight);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setAutoFillBackground(true);
    pnlTop->setBackgroundRole(QPalette::Base);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(15);
    captionFont.setBold(true);
    pnlTop->setFont(captionFont);
    bvl2 = HorizontalLine(QStringLiteral("bvl2"), this);

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    // The filters let eventFilter resize the shown page with the site and reposition the buttons
    // when the band changes size.
    pnlSite->installEventFilter(this);

    bvl1 = HorizontalLine(QStringLiteral("bvl1"), this);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(ButtonBandHeight);
    pnlBottom->installEventFilter(this);
    btnHome = ImageButton(QStringLiteral("btnHome"), HomeImage(), QStringLiteral("Вернуться в начало"), pnlBottom);
    btnMenu = ImageButton(QStringLiteral("btnMenu"), SettingsImage(), QStringLiteral("Настройки драйвера"), pnlBottom);
    pnlButtons = new QWidget(pnlBottom);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    btnPrev = new QPushButton(QStringLiteral("< Назад"), pnlButtons);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(QStringLiteral("Далее >"), pnlButtons);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    for (QPushButton *button : {btnPrev, btnNext}) {
        button->setMinimumSize(100, 30);
        buttons->addWidget(button);
    }
    // pnlButtons is in no layout, so it takes its size here and PlaceButtons only moves it.
    pnlButtons->adjustSize();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(bvl2);
    layout->addWidget(pnlSite, 1);
    layout->addWidget(bvl1);
    layout->addWidget(pnlBottom);

    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { Prev(); });
    connect(btnHome, &QToolButton::clicked, this, [this] { Guarded([this] { btnHomeClick(); }, this); });
    connect(btnMenu, &QToolButton::clicked, this, [this] { Guarded([this] { btnMenuClick(); }, this); });

    // FormCreate
    Controller().X5Mode = QFile::exists(GetProgramFolder() + QStringLiteral("X5.ini"));
    QString caption = QStringLiteral("Регента ") + GetModuleVersion() + BuildWidth();
    if (Controller().X5Mode)
        caption += QStringLiteral(" [X5]");
    setWindowTitle(caption);

    // Activating the layout gives pnlSite its real size before pages are inserted, because
    // InsertPage compares each page with that size.
    resize(InitialClientWidth, InitialClientHeight);
    layout->activate();
    // -1 means no page is shown, so the first ShowPageAt always shows page 0.
    FIndex = -1;
    if (registration)
        registration(*this);
    // With no pages registered, CurrentPage is null and the navigation handlers do nothing on it.
    Controller().CurrentPage = FPages->Count() > 0 ? FPages->GetItem(0) : nullptr;
    // Centres the window after its final size is known, including any growth from InsertPage.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmMain::~TfmMain()
{
    // Workers of the pages end before the driver control they use goes.
    try {
        FPages->CloseEvent();
    } catch (...) {  // nothing is shown while the window goes
    }
    FreeDriver();
    // Pages are destroyed after the driver is freed. The controller's page and form pointers are
    // then cleared so they do not outlive this window, and the form is cleared only if it is still
    // this one.
    FPages.reset();
    TController &controller = Controller();
    controller.CurrentPage = nullptr;
    if (controller.MainForm() == this)
        controller.SetMainForm(nullptr);
}

// The window only grows, never shrinks. For example, a 700x380 site and a page needing 720x380
// give dw 20 and dh 0, so the window widens by 20.
void TfmMain::InsertPage(TParamPage *page)
{
    page->SetOwner(FPages.get());
    page->setParent(pnlSite);
    page->hide();
    // The window grows to fit the largest page.
    const QSize need = page->minimumSizeHint();
    const QSize site = pnlSite->size();
    const int dw = need.width() - site.width();
    const int dh = need.height() - site.height();
    if (dw > 0 || dh > 0) {
        resize(width() + qMax(dw, 0), height() + qMax(dh, 0));
        // Activating at once lets the next InsertPage see the enlarged site.
        layout()->activate();
    }
}

void TfmMain::Next()
{
    // Checking the enabled state makes the Enter key obey a disabled "Далее".
    if (btnNext->isEnabled())
        Guarded([this] { btnNextClick(); }, this);
}

void TfmMain::Prev()
{
    if (btnPrev->isEnabled())
        Guarded([this] { btnPrevClick(); }, this);
}

void TfmMain::Home()
{
    Guarded([this] { ShowHome(); }, this);
}

void TfmMain::EnableNext(bool enable)
{
    // The state is set only when it differs.
    if (btnNext->isEnabled() != enable)
        btnNext->setEnabled(enable);
}

void TfmMain::EnablePrev(bool enable)
{
    if (btnPrev->isEnabled() != enable)
        btnPrev->setEnabled(enable);
}

void TfmMain::EnableHome(bool enable)
{
    btnHome->setEnabled(enable);
}

void TfmMain::EnableSettings(bool enable)
{
    btnMenu->setEnabled(enable);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring the window from the task bar is no new showing of the wizard.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); }, this);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    Guarded([this] { FPages->CloseEvent(); }, this);
    // The close is accepted whatever the pages report.
    event->accept();
}

void TfmMain::keyPressEvent(QKeyEvent *event)
{
    // "Далее >" is the default button of the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Next();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The bounds check covers FIndex -1, before any page is shown.
        if (watched == pnlSite && FIndex >= 0 && FIndex < FPages->Count())
            FPages->GetItem(FIndex)->setGeometry(pnlSite->rect());
        else if (watched == pnlBottom)
            PlaceButtons();
    }
    return QWidget::eventFilter(watched, event);
}

void TfmMain::PlaceButtons()
{
    const int bandHeight = pnlBottom->height();
    btnHome->move(BandMargin, (bandHeight - btnHome->height()) / 2);
    btnMenu->move(pnlBottom->width() - BandMargin - btnMenu->width(), (bandHeight - btnMenu->height()) / 2);
    // The band spans the whole window because the layout has no margins, so centring on width()
    // centres the buttons in the band.
    pnlButtons->move((width() - pnlButtons->width()) / 2, (bandHeight - pnlButtons->height()) / 2);
}

void TfmMain::FormShow()
{
    // NextPageClass is preset, so leaving the start page leads to the work menu unless that page's
    // Next picks another.
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
    ShowPageAt(0);
}

void TfmMain::ShowPageAt(int index)
{
    // Buttons are enabled before PageShown runs, so a page can disable them in PageShown and keep
    // that. An index out of range still re-enables them.
    EnableNext(true);
    EnablePrev(true);
    EnableHome(true);
    EnableSettings(true);
    if (index < 0 || index >= FPages->Count())
        return;
    std::exception_ptr failure;
    // Reshowing the current index does not call PageShown again.
    if (index != FIndex) {
        TParamPage *page = FPages->GetItem(index);
        page->setGeometry(pnlSite->rect());
        page->show();
        try {
            page->PageShown();
        } catch (...) {
            // the switch completes first; the failure is reported afterwards
            failure = std::current_exception();
        }
        // Geometry is set again in case PageShown changed the page. The old page is hidden only
        // after the new one is visible.
        page->setGeometry(pnlSite->rect());
        pnlTop->setText(page->Caption());
        if (FIndex >= 0 && FIndex < FPages->Count())
            FPages->GetItem(FIndex)->hide();
        FIndex = index;
    }
    // The start page never offers "Назад".
    if (index == 0)
        EnablePrev(false);
    if (failure)
        std::rethrow_exception(failure);
}

void TfmMain::ShowHome()
{
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
    if (FPages->Count() > 0)
        Controller().CurrentPage = FPages->GetItem(0);
    ShowPageAt(0);
}

void TfmMain::btnNextClick()
{
    TController &controller = Controller();
    TParamPage *old = controller.CurrentPage;
    if (old)
        old->Next();
    // Any exception from old->Next leaves before this point, so the page stays. A negative index
    // becomes 0, the start page.
    const int index = qMax(FPages->PageIndexByClass(controller.NextPageClass), 0);
    if (index >= FPages->Count())
        return;
    TParamPage *page = FPages->GetItem(index);
    controller.CurrentPage = page;
    // PrevPage is set before PageShown, so a page may override it there.
    page->PrevPage = old;
    ShowPageAt(index);
}

void TfmMain::btnPrevClick()
{
    TController &controller = Controller();
    TParamPage *current = controller.CurrentPage;
    if (current)
        current->Prev();
    // With no current page, or a PrevPage that cannot be found, Back goes to index 0.
    const int index = current ? qMax(FPages->IndexOfPage(current->PrevPage), 0) : 0;
    if (index >= FPages->Count())
        return;
    controller.CurrentPage = FPages->GetItem(index);
    ShowPageAt(index);
}

void TfmMain::btnHomeClick()
{
    // The current page's Home hook runs first; an exception from it cancels the return to the
    // start page.
    if (TParamPage *current = Controller().CurrentPage)
        current->Home();
    ShowHome();
}

void TfmMain::btnMenuClick()
{
    TZentor &driver = Driver();
    // The connection is closed before the driver's properties dialog opens.
    driver.Disconnect();
    driver.ShowProperties();
}

} // namespace Pelvane
