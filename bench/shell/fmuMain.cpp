/*
 * Builds and runs the driver test window: a band with the logo, a list of page groups beside a
 * stacked site holding one tabbed page per group, and an info panel with the last operation's
 * frames, result, time and operator. The constructor makes the controls and menu, then FormCreate
 * adds one lazily built TfmTabbedPage per group (its builder calls BuildGroup on first need), fits
 * the window to the pages and restores the saved values under ParamKey. PageNotifier's OnChange
 * drives the panel: false clears it and starts the timer, true fills it from the driver. The
 * destructor calls SaveParams, which writes the control values, the page and tab, the geometry,
 * the dock state and each dock's settings, and sends the password to the secret store.
 */
#include "fmuMain.h"
#include "ComPort.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "VersionInfo.h"
#include "fmuAbout.h"
#include "fmuTabbedPage.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untLogo.h"
#include "untPasswordEdit.h"
#include "untRegistry.h"
#include "untSecretStore.h"
#include "SysUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The design-time client area; the constructor sizes the window to it plus the menu bar, and
// FitWindowToPages never goes below it.
constexpr int kClientWidth = 745;
constexpr int kClientHeight = 510;
// The logo pixmap is made 8 pixels shorter than the band so it fits inside the layout's 4-pixel
// top and bottom margins.
constexpr int kTopBandHeight = 41;
// The list's starting width and the floor of the width FitWindowToPages gives it.
constexpr int kListWidth = 165;
// The room the pages take at the default size: the largest page whole.
constexpr QSize kDefaultSite(840, 780);
// The floor of the room UpdateListBox leaves the list; the result is raised to kSplitterMinSize
// afterwards anyway.
constexpr int kListMinWidth = 14;
// The drag limit is at least this, or wider when a group name needs more.
constexpr int kListMaxDragWidth = 200;
// The minimum width of both splitter panes, so neither can be squeezed away.
constexpr int kSplitterMinSize = 60;
constexpr int kListItemHeight = 22;
constexpr int kInfoPanelHeight = 86;
constexpr int kPasswordMaxLength = 100;
// The name the password is read and written under in the secret store.
const QString kPasswordSecret = QStringLiteral("Password");
// The shown state and place of the views of the menu "Вид".
const QString kViewDocksValue = QStringLiteral("ViewDocks");

// A read-only field of the info panel; the hint, empty by default, becomes its tooltip.
QLineEdit *ResultField(const char *name, QWidget *parent, const QString &hint = QString())
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setToolTip(hint);
    return edit;
}

// A label whose mnemonic moves the focus to its buddy.
QLabel *FieldLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The one registry key for the window's values, the group pages' values, the dock state and the
// docks' own settings.
QString TfmMain::ParamKey()
{
    return QStringLiteral("\\SOFTWARE\\QZ\\Tests\\Travon\\A4\\Param");
}

// The controls and menu come first: the starting size uses the menu bar's height, and FormCreate
// needs the list and the site. FStarting makes BuildGroup load unguarded during start-up, so a
// read error reaches the Guarded around FormCreate and ends it.
TfmMain::TfmMain(QList<TPageGroup> groups, QWidget *parent)
    : QMainWindow(parent), FGroups(std::move(groups))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(GetRes("Тест драйвера"));
    CreateControls();
    CreateMenu();
    // The client area at design time, centred on the screen.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Without a primary screen the window keeps the position Qt gives it.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    FStarting = true;
    Guarded([this] { FormCreate(); }, this);
    FStarting = false;
}

// Saving runs first, while every page still exists; then no page is current, no group can be built
// any more, and the pages are freed before the driver.
TfmMain::~TfmMain()
{
    Guarded([this] { SaveParams(); }, this);
    FPage = nullptr;
    // A group shown while the others go is not made any more.
    for (TfmTabbedPage *group : std::as_const(FGroupPages))
        group->SetBuilder(nullptr);
    FPages.reset();
    FreeDriver();
}

void TfmMain::CreateControls()
{
    auto *pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(pnlMain);

    auto *pnlTop = new QWidget(pnlMain);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kTopBandHeight);
    pnlTop->setAutoFillBackground(true);
    // The band's colour is set through the palette, which autoFillBackground paints.
    QPalette band = pnlTop->palette();
    band.setColor(QPalette::Window, BandColor);
    pnlTop->setPalette(band);
    auto *imgLogo = new QLabel(pnlTop);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(LogoPixmap(kTopBandHeight - 8, devicePixelRatioF()));
    auto *topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(8, 4, 12, 4);
    // The stretch pushes the logo to the right edge of the band.
    topLayout->addStretch();
    topLayout->addWidget(imgLogo);

    // The splitter only lays out the list and the site.
    Splitter = new QSplitter(Qt::Horizontal, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setProperty(kLayoutOnlyProperty, true);
    Splitter->setOpaqueResize(true);
    // Together with the minimum widths, no drag can collapse the list or the site.
    Splitter->setChildrenCollapsible(false);

    ListBox = new QListWidget(Splitter);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setMinimumWidth(kSplitterMinSize);
    ListBox->setUniformItemSizes(true);
    ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row change goes through ListBoxClick; LoadParams blocks this signal when it sets the
    // row itself.
    connect(ListBox, &QListWidget::currentRowChanged, this, [this] { ListBoxClick(); });

    pnlSite = new QWidget(Splitter);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    pnlSite->setMinimumWidth(kSplitterMinSize);
    // All groups stay in the site's layout, shown or not, so the window's
    // minimum size is that of the largest page and never changes with the
    // group shown.
    FSiteLayout = new QStackedLayout(pnlSite);
    FSiteLayout->setContentsMargins(0, 0, 0, 0);

    Splitter->addWidget(ListBox);
    Splitter->addWidget(pnlSite);
    // Only the site takes extra width when the window grows; the list keeps its width.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({kListWidth, kClientWidth - kListWidth});
    // Keeps the total width while clamping: with a limit of 200 and panes of 230 and 470, the
    // sizes become 200 and 500.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        // The list grows by dragging only up to its drag limit.
        if (ListBox->width() > FListMaxWidth) {
            const QList<int> sizes = Splitter->sizes();
            Splitter->setSizes({FListMaxWidth, sizes[0] + sizes[1] - FListMaxWidth});
        }
    });

    // Top to bottom: the fixed-height band, the splitter taking all extra height, the fixed-height
    // info panel.
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(pnlTop);
    mainLayout->addWidget(Splitter, 1);
    mainLayout->addWidget(CreateInfoPanel());

}

// Its parent is the central widget, so it must run after setCentralWidget; the grid has three
// rows, with the result, input and output fields in the stretching column 1.
QWidget *TfmMain::CreateInfoPanel()
{
    auto *pnlInfo = new QWidget(centralWidget());
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setFixedHeight(kInfoPanelHeight);

    edtResult = ResultField("edtResult", pnlInfo);
    edtInput = ResultField("edtInput", pnlInfo, GetRes("Передано"));
    edtOutput = ResultField("edtOutput", pnlInfo, GetRes("Принято"));
    edtTime = ResultField("edtTime", pnlInfo);
    edtOperator = ResultField("edtOperator", pnlInfo);

    // The password is a secret: never stored with the control values.
    edtPassword = new TPasswordEdit(pnlInfo);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMaxLength(kPasswordMaxLength);
    edtPassword->setToolTip(QStringLiteral("Password"));
    SetControlTag(edtPassword, NotStoredTag);
    // textEdited fires only on user typing, not on setText, so ShowDriverPassword and
    // RestorePassword do not reach PasswordEdited.
    connect(edtPassword, &QLineEdit::textEdited, this, &TfmMain::PasswordEdited);
    // Leaving the field shows the driver's password again, which refills a field the user emptied.
    connect(edtPassword, &TPasswordEdit::Left, this,
            [this] { Guarded([this] { ShowDriverPassword(); }, this); });

    btnProperties = new QPushButton(GetRes("Настройка свойств"), pnlInfo);
    btnProperties->setObjectName(QStringLiteral("btnProperties"));
    btnProperties->setToolTip(QStringLiteral("ShowProperties"));
    connect(btnProperties, &QPushButton::clicked, this, &TfmMain::btnPropertiesClick);
    btnClose = new QPushButton(GetRes("Закрыть"), pnlInfo);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Closing goes through closeEvent, which may put it off until the running operation ends.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout(pnlInfo);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(FieldLabel(GetRes("Результат:"), edtResult, pnlInfo), 0, 0);
    grid->addWidget(edtResult, 0, 1);
    grid->addWidget(FieldLabel(GetRes("Время:"), edtTime, pnlInfo), 0, 2);
    grid->addWidget(edtTime, 0, 3);
    grid->addWidget(FieldLabel(GetRes("Оператор:"), edtOperator, pnlInfo), 0, 4);
    grid->addWidget(edtOperator, 0, 5);
    grid->addWidget(FieldLabel(GetRes("Передано:"), edtInput, pnlInfo), 1, 0);
    grid->addWidget(edtInput, 1, 1);
    grid->addWidget(FieldLabel(GetRes("Пароль:"), edtPassword, pnlInfo), 1, 2);
    // The password spans columns 3 to 5, under the time and operator fields.
    grid->addWidget(edtPassword, 1, 3, 1, 3);
    grid->addWidget(FieldLabel(GetRes("Принято:"), edtOutput, pnlInfo), 2, 0);
    grid->addWidget(edtOutput, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnProperties);
    buttons->addWidget(btnClose);
    // The two buttons share row 2 from column 2 to 5.
    grid->addLayout(buttons, 2, 2, 1, 4);
    grid->setColumnStretch(1, 1);
    edtTime->setFixedWidth(70);
    edtOperator->setFixedWidth(50);
    return pnlInfo;
}

// FHelpMenu is kept so that AddViewDock can put the view menu before it.
void TfmMain::CreateMenu()
{
    QMenu *file = menuBar()->addMenu(GetRes("Файл"));
    QAction *miShowProperties = file->addAction(GetRes("Свойства драйвера..."));
    miShowProperties->setObjectName(QStringLiteral("miShowProperties"));
    connect(miShowProperties, &QAction::triggered, this, &TfmMain::miShowPropertiesClick);
    file->addSeparator();
    QAction *miExit = file->addAction(GetRes("В&ыход"));
    miExit->setObjectName(QStringLiteral("miExit"));
    connect(miExit, &QAction::triggered, this, &QWidget::close);

    QMenu *language = menuBar()->addMenu(GetRes("Язык"));
    miRussian = language->addAction(QStringLiteral("Русский"));
    miRussian->setObjectName(QStringLiteral("miRussian"));
    miRussian->setCheckable(true);
    connect(miRussian, &QAction::triggered, this, [this] { LanguageClick(QStringLiteral("RU")); });
    miEnglish = language->addAction(QStringLiteral("English"));
    miEnglish->setObjectName(QStringLiteral("miEnglish"));
    miEnglish->setCheckable(true);
    connect(miEnglish, &QAction::triggered, this, [this] { LanguageClick(QStringLiteral("EN")); });

    QMenu *help = FHelpMenu = menuBar()->addMenu(GetRes("Справка"));
    QAction *miAbout = help->addAction(GetRes("О программе..."));
    miAbout->setObjectName(QStringLiteral("miAbout"));
    connect(miAbout, &QAction::triggered, this, &TfmMain::btnAboutClick);
}

// The view menu is made with the first dock and placed before the help menu. Each dock is added
// hidden, then the saved dock state is restored again, so a dock shown at the last exit comes back
// shown once it has been added.
void TfmMain::AddViewDock(QDockWidget *dock, Qt::DockWidgetArea area)
{
    if (!FViewMenu) {
        FViewMenu = new QMenu(GetRes("Вид"), this);
        FViewMenu->setObjectName(QStringLiteral("miView"));
        menuBar()->insertMenu(FHelpMenu->menuAction(), FViewMenu);
    }
    addDockWidget(area, dock);
    dock->hide();
    // "fmPaper" is toggled by "miPaper".
    QAction *item = dock->toggleViewAction();
    item->setObjectName(QStringLiteral("mi") + dock->objectName().mid(2));
    FViewMenu->addAction(item);
    // The key is opened without creating it; a read error is reported but does not stop the dock
    // being added.
    Guarded([this] {
        TRegistry reg;
        if (reg.OpenKey(ParamKey(), false) && reg.ValueExists(kViewDocksValue))
            restoreState(reg.ReadBinaryData(kViewDocksValue));
    }, this);
}

// FPages must exist before CreatePages, which hands it to every group as owner. LoadParams runs
// after the fitting so saved geometry wins over the fitted size, and the driver's password is
// shown before the stored one arrives through RestorePassword.
void TfmMain::FormCreate()
{
    // The texts are translated as the controls are made (GetRes).
    FPages = std::make_unique<TPages>();
    connect(&PageNotifier(), &TPageNotifier::OnChange, this, &TfmMain::PagesChanged);
    CreatePages();
    FitWindowToPages();
    LoadParams();
    // Pasting into the password field is checked by the field itself.
    QCoreApplication::setApplicationName(GetRes("Тест драйвера") + QLatin1Char(' ')
                                         + GetRes("кассовой техники"));
    UpdateCaption();
    UpdateLanguageMenu(GetLanguage());
    ShowDriverPassword();
    SecretStore().Read(kPasswordSecret, this, [this](const QString &value) { RestorePassword(value); });
}

// One tabbed page and one list row per group; each builder keeps its group's index. SetMakeAll
// lets FPages build every remaining group when it needs all pages.
void TfmMain::CreatePages()
{
    // A group's pages are made when the group is first shown (or asked for
    // its tabs, or a page of a class not made yet is looked for): the window
    // comes up without making every page of the program.
    for (int index = 0; index < FGroups.size(); ++index) {
        TfmTabbedPage *tabbed = AddTabbedPage(FGroups[index].name);
        tabbed->SetBuilder([this, index](TfmTabbedPage *group) { BuildGroup(index, group); });
    }
    FPages->SetMakeAll([this] {
        for (TfmTabbedPage *group : std::as_const(FGroupPages))
            group->EnsureBuilt();
    });
    // Puts the info panel after the pages in the tab order.
    OrderFocusChain();
}

// Nothing is built once FPages is gone. Only the pages added since first are initialized; the loop
// reads Count on every pass, so pages added to FPages during Initialize are initialized too.
void TfmMain::BuildGroup(int index, TfmTabbedPage *group)
{
    if (!FPages)
        return;
    const int first = FPages->Count();
    for (const TPageFactory &factory : FGroups[index].tabs)
        AddTabItem(group, factory);
    // The pages of other groups a page looks for are made as it asks.
    for (int i = first; i < FPages->Count(); ++i)
        FPages->Items(i)->Initialize();
    // The lists have their items now.
    FitControlsToContents(group);
    OrderFocusChain();
    // The values the user left in these pages. A read error during start-up
    // ends the start-up, as one in the window's own values does.
    ResetComboBoxes(group);
    const auto load = [this, group] {
        TRegistry reg;
        if (reg.OpenKey(ParamKey(), false))
            LoadControlParams((QStringList{objectName()} + ControlPath(this, group)).join(QLatin1Char('.')), group, reg);
    };
    // During start-up a read error propagates to the Guarded around FormCreate; later it is
    // reported here and the group stays built.
    if (FStarting)
        load();
    else
        Guarded(load, this);
}

// The first group is named "fmTabbedPage", the next ones "fmTabbedPage_1", "fmTabbedPage_2" and so
// on, and these names are part of the keys of saved values, so the order of the groups decides
// where values go. The row text numbers groups from 01 with two digits.
TfmTabbedPage *TfmMain::AddTabbedPage(const QString &name)
{
    auto *page = new TfmTabbedPage(pnlSite);
    const QString base = QStringLiteral("fmTabbedPage");
    page->setObjectName(FGroupPages.isEmpty() ? base
                                              : QStringLiteral("%1_%2").arg(base).arg(FGroupPages.size()));
    page->SetOwner(FPages.get());
    FSiteLayout->addWidget(page);
    FGroupPages.append(page);

    auto *item = new QListWidgetItem(
        QStringLiteral("  %1. %2").arg(FGroupPages.size(), 2, 10, QLatin1Char('0')).arg(name), ListBox);
    item->setSizeHint(QSize(1, kListItemHeight));
    item->setToolTip(name);
    return page;
}

// The factory gets the window; the page joins its group's tabs before FPages owns it.
void TfmMain::AddTabItem(TfmTabbedPage *group, const TPageFactory &factory)
{
    TPage *page = factory(this);
    group->AddTab(page);
    page->SetOwner(FPages.get());
}

// The list width is the widest of kListWidth and each name plus frames, focus margins and 8
// pixels: a 180-pixel name with a 1-pixel frame and 2-pixel margins gives 180+2+8+8 = 198. The
// window is then held to the design size and the minimum size hint, and to 90% of the screen, but
// the minimum size hint wins over the screen limit.
void TfmMain::FitWindowToPages()
{
    // The list shows whole group names.
    int listWidth = kListWidth;
    const QFontMetrics metrics(ListBox->font());
    for (int row = 0; row < ListBox->count(); ++row)
        listWidth = qMax(listWidth, metrics.horizontalAdvance(ListBox->item(row)->text()) + 2 * ListBox->frameWidth()
                                        + 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
    FListMaxWidth = qMax(kListMaxDragWidth, listWidth);
    ListBox->setMaximumWidth(FListMaxWidth);
    // The site holds the largest page whole, on the screen there is (the
    // pages are not made yet: tst_pagesfit holds every page to this size).
    const QSize site = kDefaultSite.expandedTo(pnlSite->sizeHint());
    const int siteWidth = qMax(kClientWidth - kListWidth, site.width());
    Splitter->setSizes({listWidth, siteWidth});
    QSize size(listWidth + Splitter->handleWidth() + siteWidth, height() - pnlSite->height() + site.height());
    size = size.expandedTo(QSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height())).expandedTo(minimumSizeHint());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(area.size() * 9 / 10).expandedTo(minimumSizeHint());
        resize(size);
        move(area.center() - QPoint(width() / 2, height() / 2));
    } else {
        resize(size);
    }
}

// Chains the panel's widgets after the last widget of the window's chain; it runs again after each
// group is built, so new page widgets never land after the panel.
void TfmMain::OrderFocusChain()
{
    // Tab order: the list, the site, the result fields, the password, the buttons.
    // The pages are made after the panel, so the panel moves to the end.
    QWidget *previous = previousInFocusChain();
    for (QWidget *w : {static_cast<QWidget *>(edtResult), static_cast<QWidget *>(edtInput),
                       static_cast<QWidget *>(edtOutput), static_cast<QWidget *>(edtTime),
                       static_cast<QWidget *>(edtOperator), static_cast<QWidget *>(edtPassword),
                       static_cast<QWidget *>(btnProperties), static_cast<QWidget *>(btnClose)}) {
        if (w != previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// Showing the current page does nothing. The page left gets UpdateObject first; a tabbed page is
// built here on first show; a null page only hides the current one. UpdateListBox runs after FPage
// changes because its limit depends on that page's minimum width.
void TfmMain::ShowPage(TPage *page)
{
    if (page == FPage)
        return;
    if (FPage)
        FPage->UpdateObject();
    if (page) {
        if (auto *tabbed = qobject_cast<TfmTabbedPage *>(page))
            tabbed->EnsureBuilt();
        FSiteLayout->setCurrentWidget(page);
        page->UpdatePage();
    } else if (FPage) {
        FPage->setVisible(false);
    }
    FPage = page;
    UpdateListBox();
}

// A row out of range, such as -1, hides the current page.
void TfmMain::ListBoxClick()
{
    const int row = ListBox->currentRow();
    TPage *page = row >= 0 && row < FGroupPages.size() ? FGroupPages[row] : nullptr;
    Guarded([this, page] { ShowPage(page); }, this);
}

// Gives 0 when no tabbed page is current or none of its tabs is.
int TfmMain::GetTabIndex() const
{
    auto *tabbed = qobject_cast<TfmTabbedPage *>(FPage);
    return tabbed ? qMax(0, tabbed->PageControl()->currentIndex()) : 0;
}

// An index out of range, such as the -1 LoadParams starts from, is ignored.
void TfmMain::SetTab(int index)
{
    auto *tabbed = qobject_cast<TfmTabbedPage *>(FPage);
    if (tabbed && index >= 0 && index < tabbed->TabCount())
        tabbed->PageControl()->setCurrentIndex(index);
}

// With a 900-pixel window and a page needing 700, the limit is 180 and the list may grow to
// min(drag limit, 180); a page needing 880 gives 14, raised to 60.
void TfmMain::UpdateListBox()
{
    const int pageMinWidth = FPage ? FPage->minimumSizeHint().width() : 0;
    const int limit = qMax(kListMinWidth, width() - pageMinWidth - 20);
    ListBox->setMaximumWidth(qMax(kSplitterMinSize, qMin(FListMaxWidth, limit)));
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    UpdateListBox();
}

// The request is remembered; PagesChanged closes the window when the operation reports its end.
void TfmMain::closeEvent(QCloseEvent *event)
{
    // Never close under a running operation: close when it has ended.
    if (OperationRunning()) {
        FCloseRequested = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// False comes before an operation, true after it. The close is queued with a zero timer so it runs
// after the notifier's call returns, and it runs even when filling the panel failed.
void TfmMain::PagesChanged(TPageNotifier *sender, bool value)
{
    try {
        // An operation that never reached the driver has no code of its own:
        // the panel stays empty but for the error that ended it.
        if (value && sender && sender->Outcome() && !sender->Outcome()->driverCalled) {
            edtResult->setText(sender->Outcome()->error);
            edtResult->setCursorPosition(0);
        } else if (!value) {
            // The time shown is measured from here to the end of the operation.
            FTickCount.start();
            for (QLineEdit *edit : {edtInput, edtOutput, edtResult, edtTime, edtOperator})
                edit->clear();
            // Paint the cleared panel before the operation blocks; no user
            // input is taken meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            ShowOperationResult();
        }
    } catch (...) {
        // The panel keeps what it got so far.
    }
    if (value && FCloseRequested) {
        FCloseRequested = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Reads the driver's result of the last operation; the elapsed time is 0 if the timer was never
// started.
void TfmMain::ShowOperationResult()
{
    TDriverOperation operation;
    const int code = operation->ResultCode();
    const QString description = operation->ResultCodeDescription();
    edtInput->setText(operation->ECRInput());
    edtOutput->setText(operation->ECROutput());
    // Shows the result as "(5) text", the code in brackets before its description.
    edtResult->setText(QStringLiteral("(%1) %2").arg(QString::number(code), description));
    // Long frames are read from their start.
    for (QLineEdit *edit : {edtInput, edtOutput, edtResult})
        edit->setCursorPosition(0);
    const qint64 elapsed = FTickCount.isValid() ? FTickCount.elapsed() : 0;
    edtTime->setText(QString::number(elapsed) + QLatin1Char(' ') + GetRes("мс"));
    edtOperator->setText(QString::number(operation->OperatorNumber()));
    UpdateCaption();
}

// The bitness comes from the pointer size of this build.
QString TfmMain::GetDefCaption() const
{
    const QString bits = sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)");
    return GetRes("Тест драйвера") + QLatin1Char(' ') + GetRes("кассовой техники") + QLatin1Char(' ')
        + GetFileVersionInfoStr() + bits;
}

// Serial, the two DCOM types and TCP add their connection data to the caption; any other
// connection type shows only the default caption.
void TfmMain::UpdateCaption()
{
    TDriverOperation operation;
    TDriver &driver = operation.Driver();
    QString caption = GetDefCaption();
    switch (driver.ConnectionType()) {
    case 0:
        caption += QStringLiteral(" [Serial: COM%1 Baudrate %2]")
                       .arg(driver.ComNumber())
                       .arg(IntToBaudRate(driver.BaudRate()));
        break;
    case 1:
    case 2:
        caption += QStringLiteral(" [DCOM:%1 COM%2 Baudrate %3]")
                       .arg(driver.ComputerName(), QString::number(driver.ComNumber()),
                            QString::number(IntToBaudRate(driver.BaudRate())));
        break;
    case 6:
        caption += QStringLiteral(" [TCP: %1: %2]").arg(driver.IPAddress(), QString::number(driver.TCPPort()));
        break;
    default:
        break;
    }
    setWindowTitle(caption);
}

// Combo boxes are reset before loading. A saved page index out of range falls back to 0, and each
// geometry value missing keeps the current one. The list row is set with signals blocked and the
// page shown directly, unguarded, so errors reach the caller; with no groups nothing is shown.
void TfmMain::LoadParams()
{
    ResetComboBoxes(this);
    int pageIndex = 0;
    int tabIndex = -1;
    TRegistry reg;
    if (reg.OpenKey(ParamKey(), false)) {
        LoadControlParams(objectName(), this, reg);
        if (reg.ValueExists(QStringLiteral("PageIndex"))) {
            pageIndex = reg.ReadInteger(QStringLiteral("PageIndex"));
            if (pageIndex < 0 || pageIndex >= FGroupPages.size())
                pageIndex = 0;
        }
        if (reg.ValueExists(QStringLiteral("TabIndex")))
            tabIndex = reg.ReadInteger(QStringLiteral("TabIndex"));
        QRect geometry(pos(), size());
        if (reg.ValueExists(QStringLiteral("MPWidth")))
            geometry.setWidth(reg.ReadInteger(QStringLiteral("MPWidth")));
        if (reg.ValueExists(QStringLiteral("MPHeigth")))
            geometry.setHeight(reg.ReadInteger(QStringLiteral("MPHeigth")));
        if (reg.ValueExists(QStringLiteral("MPTop")))
            geometry.moveTop(reg.ReadInteger(QStringLiteral("MPTop")));
        if (reg.ValueExists(QStringLiteral("MPLeft")))
            geometry.moveLeft(reg.ReadInteger(QStringLiteral("MPLeft")));
        resize(geometry.size());
        move(geometry.topLeft());
    }
    if (pageIndex < FGroupPages.size()) {
        {
            const QSignalBlocker blocker(ListBox);
            ListBox->setCurrentRow(pageIndex);
        }
        ShowPage(FGroupPages[pageIndex]);
    }
    SetTab(tabIndex);
}

// The docks write their settings into the same open key. The password is written only when it is a
// number and differs from the last one stored or read, so an unchanged password is not rewritten
// on every exit.
void TfmMain::SaveParams()
{
    TRegistry reg;
    if (reg.OpenKey(ParamKey(), true)) {
        SaveControlParams(objectName(), this, reg);
        // The current row can be -1; LoadParams maps it back to the first group.
        reg.WriteInteger(QStringLiteral("PageIndex"), ListBox->currentRow());
        reg.WriteInteger(QStringLiteral("TabIndex"), GetTabIndex());
        reg.WriteInteger(QStringLiteral("MPWidth"), width());
        reg.WriteInteger(QStringLiteral("MPHeigth"), height());
        reg.WriteInteger(QStringLiteral("MPTop"), y());
        reg.WriteInteger(QStringLiteral("MPLeft"), x());
        if (FViewMenu)
            reg.WriteBinaryData(kViewDocksValue, saveState());
        for (QDockWidget *dock : findChildren<QDockWidget *>())
            if (auto *part = dynamic_cast<ISavesSettings *>(dock))
                part->SaveSettings(reg);
    }
    // The password goes to the desktop's secret store, when there is one.
    bool ok = false;
    edtPassword->text().toInt(&ok);
    if (ok && edtPassword->text() != FStoredPassword) {
        SecretStore().Write(kPasswordSecret, edtPassword->text());
        FStoredPassword = edtPassword->text();
    }
}

// The properties dialog can change the password, so the field and the current page are refreshed
// afterwards.
void TfmMain::btnPropertiesClick()
{
    Guarded([this] {
        TOperationScope running;
        TDriverOperation operation;
        operation->ShowProperties();
        ShowDriverPassword();
        if (FPage)
            FPage->UpdatePage();
    }, this);
}

// Unlike the button, this leaves the password field and the page as they are.
void TfmMain::miShowPropertiesClick()
{
    Guarded([] {
        TOperationScope running;
        TDriverOperation operation;
        operation->ShowProperties();
    }, this);
}

void TfmMain::btnAboutClick()
{
    TfmAbout about(this);
    about.exec();
}

// The language is saved and the menu ticked at once; the texts change only after a restart.
void TfmMain::LanguageClick(const QString &code)
{
    Guarded([&] {
        SetLanguage(code);
        UpdateLanguageMenu(code);
        Prompter().Message(this, TPromptKind::Information, GetRes("Внимание"),
                           GetRes("Для измения языка необходимо перезапустить приложение"));
    }, this);
}

// Any code but "EN" ticks Russian.
void TfmMain::UpdateLanguageMenu(const QString &code)
{
    miEnglish->setChecked(code == QLatin1String("EN"));
    miRussian->setChecked(code != QLatin1String("EN"));
}

void TfmMain::ShowDriverPassword()
{
    edtPassword->setText(QString::number(Driver().Password()));
}

// The flag is set even for an empty field, so a password arriving later from the secret store does
// not override the user's editing.
void TfmMain::PasswordEdited(const QString &text)
{
    FPasswordEdited = true;
    // A field emptied while typing sets nothing: the driver keeps its
    // password, and the field shows it again when it is left.
    if (text.isEmpty())
        return;
    // A text that does not convert is reported by Guarded and leaves the driver's password as it
    // was.
    Guarded([&] { Driver().setPassword(StrToInt(text)); }, this);
}

// FStoredPassword is taken even when the user has already typed, so SaveParams compares with what
// the store holds.
void TfmMain::RestorePassword(const QString &value)
{
    // A value that is not a password is not ours: ignored.
    bool ok = false;
    const int password = value.toInt(&ok);
    if (!ok)
        return;
    FStoredPassword = value;
    if (FPasswordEdited)
        return;
    Guarded([&] {
        Driver().setPassword(password);
        edtPassword->setText(value);
    }, this);
}
