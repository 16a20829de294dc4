#pragma once
// The page groups of the main window: each a name and the pages of its tabs.

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TPage;

// Creates one test page with the given owner window.
using TPageFactory = std::function<TPage *(QWidget *owner)>;

template <typename T> TPageFactory PageFactory()
{
    return [](QWidget *owner) -> TPage * { return new T(owner); };
}

struct TPageGroup {
    QString name;
    std::vector<TPageFactory> tabs;
    // The place each tab declared, in tab order (empty for groups built by hand).
    std::vector<int> places = {};
};

// The twelve groups of TravonTst, in list order, with their names translated;
// each group's tabs are the pages added to it, ordered by their place.
QList<TPageGroup> PageGroups();

// Group numbers, 0-based in list order.
enum TPageGroupId {
    kGroupStatus = 0,
    kGroupFNService = 1,
    kGroupFNReceipts = 2,
    kGroupReceipts = 3,
    kGroupReports = 4,
    kGroupPrintText = 5,
    kGroupPrintGraphics = 6,
    kGroupDeviceParams = 7,
    kGroupService = 8,
    kGroupReceiptDB = 9,
    kGroupOther = 10,
    kGroupPayManager = 11,
};

// Adds a page to the tabs of a group. `place` is the page's 0-based position
// among all tabs of its group in the program's tab table; the shell orders
// the tabs by it, whatever order the page libraries register in. The page
// libraries call it from their registration function, which the program runs
// before it creates the main window.
void AddGroupPage(int group, int place, TPageFactory factory);
