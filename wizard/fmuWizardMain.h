#pragma once
// Pelvane's main window: the caption band, the docking area that shows one
// page at a time and the band of navigation buttons.

#include "untParamPage.h"

#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace Pelvane {

class TfmMain;
// Builds the page list of a main window.
using TPageRegistration = std::function<void(TfmMain &)>;
// The wizard's pages, in their order.
void RegisterPages(TfmMain &form);

class TfmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfmMain(const TPageRegistration &registration = RegisterPages, QWidget *parent = nullptr);
    ~TfmMain() override;

    template <class T> T *AddPage()
    {
        T *page = new T;
        InsertPage(page);
        return page;
    }

    // "Далее >", "< Назад" as if pressed: nothing while the button is disabled.
    void Next();
    void Prev();
    // Shows page 0, the next page to be the work types.
    void Home();
    void EnableNext(bool enable);
    void EnablePrev(bool enable);
    void EnableHome(bool enable);
    void EnableSettings(bool enable);

    TParamPages &Pages() { return *FPages; }
    // Index of the page shown, -1 before the first.
    int PageIndex() const { return FIndex; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InsertPage(TParamPage *page);
    void FormShow();
    void ShowPageAt(int index);
    void ShowHome();
    void btnNextClick();
    void btnPrevClick();
    void btnHomeClick();
    void btnMenuClick();
    void PlaceButtons();

    QLabel *pnlTop = nullptr;
    QFrame *bvl2 = nullptr;
    QWidget *pnlSite = nullptr;
    QFrame *bvl1 = nullptr;
    QWidget *pnlBottom = nullptr;
    QToolButton *btnHome = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QToolButton *btnMenu = nullptr;

    int FIndex = -1;
    std::unique_ptr<TParamPages> FPages;
};

} // namespace Pelvane
