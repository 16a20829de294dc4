#pragma once
// The test page base, the page registry and the notifier through which pages
// tell the main window that an operation starts and ends.

#include "BaseForm.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TPages;

class TPage : public TBaseForm {
    Q_OBJECT
public:
    explicit TPage(QWidget *parent = nullptr);
    ~TPage() override;

    // Moves the page from its registry, if any, to the end of AOwner's list.
    void SetOwner(TPages *owner);
    TPages *Owner() const { return FOwner; }

    // A non-zero result code ends the operation with the silent abort.
    static void Check(int resultCode);

    // Tells the main window that an operation starts (false) or ended (true),
    // then disables or enables every push button of the page.
    void EnableButtons(bool value) override;

    // Called once after every page exists, before the saved values are loaded.
    virtual void Initialize() {}
    // The page comes into view: it reads what it shows from the driver.
    virtual void UpdatePage() {}
    // The page leaves view: it writes its edited values to the driver.
    virtual void UpdateObject() {}

    // One operation of the page: EnableButtons(false); Body under the
    // driver's operation lock, guarded (the silent abort ends it quietly, any
    // other error goes to the standard error box); EnableButtons(true) in any
    // case. While an operation runs (its body may process pending events) a
    // second one is refused: false is returned and nothing happens.
    bool RunOperation(const std::function<void()> &body);

    // A click on Button runs Handler as one operation of the page.
    template <typename Page> void BindOperation(QAbstractButton *button, void (Page::*handler)())
    {
        Page *page = static_cast<Page *>(this);
        connect(button, &QAbstractButton::clicked, this,
                [this, page, handler] { RunOperation([page, handler] { (page->*handler)(); }); });
    }
    // As above while Ready returns true; otherwise the click does nothing at
    // all (no operation starts, no button is disabled).
    template <typename Page>
    void BindOperation(QAbstractButton *button, void (Page::*handler)(), bool (Page::*ready)() const)
    {
        Page *page = static_cast<Page *>(this);
        connect(button, &QAbstractButton::clicked, this, [this, page, handler, ready] {
            if ((page->*ready)())
                RunOperation([page, handler] { (page->*handler)(); });
        });
    }

private:
    QPointer<QAbstractButton> FButton;
    TPages *FOwner = nullptr;
};

// The page registry: owns its pages, in registration order.
class TPages {
public:
    TPages() = default;
    ~TPages();                       // destroys every page in it
    TPages(const TPages &) = delete;
    TPages &operator=(const TPages &) = delete;

    int Count() const { return int(FList.size()); }
    TPage *Items(int index) const { return FList.at(std::size_t(index)); }

    // The first page, in registration order, of the class or of a class derived from it.
    TPage *PageByClass(const QMetaObject &cls) const;
    template <typename T> T *PageByClass() const
    {
        return static_cast<T *>(PageByClass(T::staticMetaObject));
    }

    // Pages can be made on demand: when a class is not found, MakeAll is run
    // once (it makes every page still missing) and the class looked up again.
    void SetMakeAll(std::function<void()> makeAll) { FMakeAll = std::move(makeAll); }

private:
    friend class TPage;
    void Add(TPage *page) { FList.push_back(page); }
    void Remove(TPage *page);

    std::vector<TPage *> FList;
    std::function<void()> FMakeAll;
};

// What a page operation came to, as far as the page knows it.
struct TOperationOutcome {
    bool driverCalled = true;   // a method of the driver was called
    QString error;              // the error that ended it, shown to the user; empty if none
};

// The one notifier of operation start (false) and end (true).
class TPageNotifier : public QObject {
    Q_OBJECT
public:
    void DoChange(bool value);
    // The outcome of the operation that ends with the next DoChange(true);
    // forgotten after it and at the next start.
    void SetOutcome(const TOperationOutcome &outcome) { FPending = outcome; }
    // While OnChange(true) is raised: the outcome given for it, if any.
    const std::optional<TOperationOutcome> &Outcome() const { return FCurrent; }

signals:
    void OnChange(TPageNotifier *sender, bool value);

private:
    std::optional<TOperationOutcome> FPending;
    std::optional<TOperationOutcome> FCurrent;
};

TPageNotifier &PageNotifier();

// True while a page operation runs on the GUI thread.
bool OperationRunning();

// Marks an operation as running for its lifetime (page operations, and the
// main window's own driver calls that open a dialog).
class TOperationScope {
public:
    TOperationScope();
    ~TOperationScope();
    TOperationScope(const TOperationScope &) = delete;
    TOperationScope &operator=(const TOperationScope &) = delete;
};
