/*
 * Keeps the pages the libraries register in a static map by group, then by place, and builds the
 * fixed group list from it on each call. The multimap orders each group's tabs by place, keeping
 * registration order among equal places.
 */
#include "untPageGroups.h"
#include "LangUtils.h"

#include <map>

namespace {

// The pages added by the page libraries, by group and place.
std::map<int, std::multimap<int, TPageFactory>> &AddedPages()
{
    // A function-local static, so it exists for the first registration, whatever order static
    // objects are made in.
    static std::map<int, std::multimap<int, TPageFactory>> pages;
    return pages;
}

} // namespace

void AddGroupPage(int group, int place, TPageFactory factory)
{
    AddedPages()[group].emplace(place, std::move(factory));
}

QList<TPageGroup> PageGroups()
{
    QList<TPageGroup> groups = {
        {GetRes("Состояние"), {}},
        {GetRes("ФН сервис"), {}},
        {GetRes("ФН чеки (ФФД 1.05-1.2)"), {}},
        {GetRes("Чеки (ФФД 1.0)"), {}},
        {GetRes("Отчеты"), {}},
        {GetRes("Печать текста"), {}},
        {GetRes("Печать графики"), {}},
        {GetRes("Параметры устройства"), {}},
        {GetRes("Сервис"), {}},
        {GetRes("БД чеков"), {}},
        {GetRes("Прочее"), {}},
        {QStringLiteral("Pay Manager"), {}},
    };
    // A group number outside the twelve is dropped silently; tabs and places are filled in step,
    // one index each.
    for (const auto &[group, pages] : AddedPages())
        if (group >= 0 && group < groups.size())
            for (const auto &[place, factory] : pages) {
                groups[group].tabs.push_back(factory);
                groups[group].places.push_back(place);
            }
    return groups;
}
