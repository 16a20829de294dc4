#include "untPageGroups.h"
#include "LangUtils.h"

#include <map>

namespace {

// The pages added by the page libraries, by group.
std::map<int, std::vector<TPageFactory>> &AddedPages()
{
    static std::map<int, std::vector<TPageFactory>> pages;
    return pages;
}

} // namespace

void AddGroupPage(int group, TPageFactory factory)
{
    AddedPages()[group].push_back(std::move(factory));
}

// Each page adds its factory to its group, in tab order:
//   {GetRes("Состояние"), {PageFactory<TfmDeviceStatus>(), PageFactory<TfmFullStatus>()}},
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
    for (const auto &[group, pages] : AddedPages())
        if (group >= 0 && group < groups.size())
            groups[group].tabs.insert(groups[group].tabs.end(), pages.begin(), pages.end());
    return groups;
}
