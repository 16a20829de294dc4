#pragma once
// The main window of TravonTst: the list of page groups, the selected group's
// tabs, and the information panel with the outcome of the last operation.

#include "untPageGroups.h"
#include "untPages.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>

class QAction;
class QDockWidget;
class QMenu;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedLayout;
class TfmTabbedPage;
class TPasswordEdit;

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // Groups: the page groups to build; TravonTst's own by default.
    explicit TfmMain(QList<TPageGroup> groups = PageGroups(), QWidget *parent = nullptr);
    ~TfmMain() override;

    // The settings key of the window and its pages.
    static QString ParamKey();

    TPages &Pages() const { return *FPages; }
    const QList<TfmTabbedPage *> &GroupPages() const { return FGroupPages; }
    TPage *ShownPage() const { return FPage; }

    // Shows a group page in the site; the page left writes its values first.
    void ShowPage(TPage *page);
    // The active tab of the shown group (0 when none); SetTab ignores an index
    // outside the tabs of the shown group.
    int GetTabIndex() const;
    void SetTab(int index);

    // Adds a view of the menu "Вид" (made with the first one): the dock, its
    // checkable item named after the dock's title, its shown state and place
    // restored from the settings.
    void AddViewDock(QDockWidget *dock, Qt::DockWidgetArea area = Qt::RightDockWidgetArea);
    QMenu *ViewMenu() const { return FViewMenu; }

    QString GetDefCaption() const;
    void UpdateCaption();
    void LoadParams();
    void SaveParams();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls();
    void CreateMenu();
    QWidget *CreateInfoPanel();
    void FormCreate();
    void CreatePages();
    TfmTabbedPage *AddTabbedPage(const QString &name);
    void AddTabItem(TfmTabbedPage *group, const TPageFactory &factory);
    // Makes the pages of group Index, initialises them and loads their values.
    void BuildGroup(int index, TfmTabbedPage *group);
    // The default size: the list shows whole group names, the site the largest page.
    void FitWindowToPages();
    void OrderFocusChain();

    void PagesChanged(TPageNotifier *sender, bool value);
    // The driver's code, description, frames and operator, and the time taken.
    void ShowOperationResult();
    void UpdateListBox();
    void ListBoxClick();
    void btnPropertiesClick();
    void miShowPropertiesClick();
    void btnAboutClick();
    void LanguageClick(const QString &code);
    void UpdateLanguageMenu(const QString &code);

    void ShowDriverPassword();
    void PasswordEdited(const QString &text);
    void RestorePassword(const QString &value);

    QList<TPageGroup> FGroups;
    std::unique_ptr<TPages> FPages;
    TPage *FPage = nullptr;
    QList<TfmTabbedPage *> FGroupPages;
    QElapsedTimer FTickCount;
    bool FPasswordEdited = false;
    QString FStoredPassword;   // the password as the secret store holds it, when known
    bool FCloseRequested = false;
    bool FStarting = false;     // FormCreate runs

    QListWidget *ListBox = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *pnlSite = nullptr;
    QStackedLayout *FSiteLayout = nullptr;
    int FListMaxWidth = 200;
    QLineEdit *edtResult = nullptr;
    QLineEdit *edtInput = nullptr;
    QLineEdit *edtOutput = nullptr;
    QLineEdit *edtTime = nullptr;
    QLineEdit *edtOperator = nullptr;
    TPasswordEdit *edtPassword = nullptr;
    QPushButton *btnProperties = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *miRussian = nullptr;
    QAction *miEnglish = nullptr;
    QMenu *FHelpMenu = nullptr;
    QMenu *FViewMenu = nullptr;
};
