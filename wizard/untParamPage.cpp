/*
 * Pages and their list keep each other in step. A page enters or leaves a TParamPages only through
 * SetOwner, which calls the list's private AttachPage and DetachPage, and a page's destructor
 * detaches it. The list's broadcast calls go to every page in list order.
 */
#include "untParamPage.h"

#include "Errors.h"

TParamPage::TParamPage(const QString &caption, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(caption);
}

TParamPage::~TParamPage()
{
    // Removes the page from its list, so the list never keeps a pointer to a deleted page.
    SetOwner(nullptr);
}

void TParamPage::SetOwner(TParamPages *owner)
{
    // Because the page detaches first, passing its current owner again moves it to the end of that
    // list.
    if (FOwner)
        FOwner->DetachPage(this);
    if (owner)
        owner->AttachPage(this);
}

int TParamPage::Index() const
{
    return FOwner ? FOwner->IndexOfPage(this) : -1;
}

TParamPages::~TParamPages()
{
    // Each delete shrinks FList through the page's destructor, and that is what ends this loop.
    while (!FList.isEmpty())
        delete FList.first();  // the page detaches itself
}

TParamPage *TParamPages::PageByClass(TParamPageClass pageClass) const
{
    const int index = PageIndexByClass(pageClass);
    return index < 0 ? nullptr : FList.at(index);
}

int TParamPages::PageIndexByClass(TParamPageClass pageClass) const
{
    if (!pageClass)
        return -1;
    for (int i = 0; i < FList.size(); ++i)
        if (pageClass->IsInstance(FList.at(i)))
            return i;
    return -1;
}

int TParamPages::PageIndexByTag(int tag) const
{
    for (int i = 0; i < FList.size(); ++i)
        if (FList.at(i)->Tag == tag)
            return i;
    return -1;
}

int TParamPages::IndexOfPage(const TParamPage *page) const
{
    return page ? int(FList.indexOf(const_cast<TParamPage *>(page))) : -1;
}

void TParamPages::CloseEvent()
{
    for (TParamPage *page : FList)
        page->CloseEvent();
}

void TParamPages::UpdatePage()
{
    for (TParamPage *page : FList)
        page->UpdatePage();
}

void TParamPages::UpdateObject()
{
    for (TParamPage *page : FList)
        page->UpdateObject();
}

void TParamPages::AttachPage(TParamPage *page)
{
    FList.append(page);
    page->FOwner = this;
}

void TParamPages::DetachPage(TParamPage *page)
{
    FList.removeOne(page);
    page->FOwner = nullptr;
}

int PortOf(const QString &text, const QString &name)
{
    bool ok = false;
    // The text is trimmed first, so " 8080 " gives 8080, while "0", "65536" or "80a" raise.
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw Exception(QStringLiteral("Введите в поле \"%1\" число от 1 до 65535").arg(name));
    return port;
}
