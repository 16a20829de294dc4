#pragma once
// The wizard's page base and the list of pages.

#include <QList>
#include <QString>
#include <QWidget>

class TParamPage;
class TParamPages;

// A page class, as the wizard names the page to show next: tells whether a
// page is an instance of the class or of a descendant.
struct TParamPageClassInfo {
    bool (*IsInstance)(const TParamPage *page);
};
using TParamPageClass = const TParamPageClassInfo *;

template <class T> TParamPageClass PageClass()
{
    static const TParamPageClassInfo info{
        [](const TParamPage *page) { return dynamic_cast<const T *>(page) != nullptr; }};
    return &info;
}

// One step of the wizard. The page is created once and kept while the main
// window lives; the virtual operations are empty here.
class TParamPage : public QWidget {
public:
    explicit TParamPage(const QString &caption, QWidget *parent = nullptr);
    ~TParamPage() override;

    QString Caption() const { return windowTitle(); }

    virtual QString Info() const { return QString(); }
    // The main window closes.
    virtual void CloseEvent() {}
    // "Далее >": sets Controller().NextPageClass; raises to stay on the page.
    virtual void Next() {}
    // "< Назад".
    virtual void Prev() {}
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}
    // The home button.
    virtual void Home() {}
    // The show handler: runs each time the wizard shows the page (not when
    // the window is restored from the task bar). May raise.
    virtual void PageShown() {}

    // Moves the page from its list (if any) into owner (if not null).
    void SetOwner(TParamPages *owner);
    TParamPages *Owner() const { return FOwner; }
    // Position in the list, -1 when in none.
    int Index() const;

    // The page to go back to.
    TParamPage *PrevPage = nullptr;
    int Tag = 0;

private:
    friend class TParamPages;
    TParamPages *FOwner = nullptr;
};

// The pages of the wizard, in registration order; owns them.
class TParamPages {
public:
    TParamPages() = default;
    ~TParamPages();  // frees every page, first to last
    TParamPages(const TParamPages &) = delete;
    TParamPages &operator=(const TParamPages &) = delete;

    int Count() const { return int(FList.size()); }
    TParamPage *GetItem(int index) const { return FList.at(index); }
    // The first page that is an instance of pageClass, else null.
    TParamPage *PageByClass(TParamPageClass pageClass) const;
    int PageIndexByClass(TParamPageClass pageClass) const;
    int PageIndexByTag(int tag) const;
    int IndexOfPage(const TParamPage *page) const;

    void CloseEvent();
    void UpdatePage();
    void UpdateObject();

private:
    friend class TParamPage;
    void AttachPage(TParamPage *page);
    void DetachPage(TParamPage *page);

    QList<TParamPage *> FList;
};

// The port typed in a field named name: a number from 1 to 65535, else raises
// "Введите в поле "<name>" число от 1 до 65535".
int PortOf(const QString &text, const QString &name);
