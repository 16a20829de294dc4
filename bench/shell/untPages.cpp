#include "untPages.h"
#include "Errors.h"
#include "Prompter.h"
#include "untDriver.h"

#include <QAbstractButton>
#include <algorithm>
#include <utility>

namespace {
int runningOperations = 0;
} // namespace

// TPage

TPage::TPage(QWidget *parent) : TBaseForm(parent) {}

TPage::~TPage()
{
    SetOwner(nullptr);
}

void TPage::SetOwner(TPages *owner)
{
    if (FOwner)
        FOwner->Remove(this);
    FOwner = owner;
    if (FOwner)
        FOwner->Add(this);
}

void TPage::Check(int resultCode)
{
    TDriver::Check(resultCode);
}

void TPage::EnableButtons(bool value)
{
    PageNotifier().DoChange(value);
    if (!value)
        FButton = nullptr;
    for (QAbstractButton *button : PushButtons()) {
        if (!value) {
            if (HasFocus(button))
                FButton = button;
            button->setEnabled(false);
        } else {
            button->setEnabled(true);
            if (button == FButton)
                button->setFocus();
        }
    }
}

bool TPage::RunOperation(const std::function<void()> &body)
{
    if (OperationRunning())
        return false;
    TOperationScope running;
    Guarded([this] { EnableButtons(false); }, this);
    {
        std::unique_ptr<TDriverOperation> operation;
        quint64 callsBefore = 0;
        TOperationOutcome outcome;
        Guarded([&] {
            operation = std::make_unique<TDriverOperation>();
            callsBefore = operation->Driver().CallCount();
            try {
                body();
            } catch (...) {
                outcome.error = ExceptionMessage(std::current_exception()).value_or(QString());
                throw;
            }
        }, this);
        outcome.driverCalled = operation && operation->Driver().CallCount() != callsBefore;
        PageNotifier().SetOutcome(outcome);
        // The lock is still held here, so the main window shows the
        // outcome of this operation and not that of a worker step.
        Guarded([this] { EnableButtons(true); }, this);
    }
    return true;
}

// TPages

TPages::~TPages()
{
    // A page leaves the list when it is destroyed, and a group page takes the
    // pages on its tabs with it.
    while (!FList.empty())
        delete FList.front();
}

TPage *TPages::PageByClass(const QMetaObject &cls) const
{
    const auto find = [&]() -> TPage * {
        for (TPage *page : FList)
            if (page->metaObject()->inherits(&cls))
                return page;
        return nullptr;
    };
    TPage *page = find();
    if (!page && FMakeAll) {
        // Once: a page made now may itself look for a class nobody has.
        const std::function<void()> makeAll = std::exchange(const_cast<TPages *>(this)->FMakeAll, nullptr);
        makeAll();
        page = find();
    }
    return page;
}

void TPages::Remove(TPage *page)
{
    FList.erase(std::remove(FList.begin(), FList.end(), page), FList.end());
}

// The notifier and the running operation

void TPageNotifier::DoChange(bool value)
{
    if (!value) {
        FPending.reset();
        emit OnChange(this, value);
        return;
    }
    FCurrent = std::exchange(FPending, std::nullopt);
    emit OnChange(this, value);
    FCurrent.reset();
}

TPageNotifier &PageNotifier()
{
    static TPageNotifier notifier;
    return notifier;
}

bool OperationRunning()
{
    return runningOperations > 0;
}

TOperationScope::TOperationScope()
{
    ++runningOperations;
}

TOperationScope::~TOperationScope()
{
    --runningOperations;
}
