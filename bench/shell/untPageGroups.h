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
};

// The twelve groups of TravonTst, in list order, with their names translated;
// each group's tabs are the pages added to it, in the order they were added.
QList<TPageGroup> PageGroups();

// Adds a page to the tabs of a group (0-based, in list order). The page
// libraries call it from their registration function, which the program
// runs before it creates the main window.
void AddGroupPage(int group, TPageFactory factory);
