/*
 * Builds the dialog for choosing a range of fiscal storage documents and the call that runs it.
 * The constructor limits both spin boxes to 1 through FCount and starts them at the full range.
 * After that, UpdateRanges narrows each box's limit by the other box's value whenever either one
 * changes, so first ≤ last holds. QuerySelectFNDocumentRange uses the incoming last as the count,
 * runs either the installed hook or the modal loop, and reads both numbers back whichever way the
 * dialog ended. The hook is a function-local static that SetSelectFNDocumentRangeHook swaps.
 */
#include "fmuSelectFNDocumentRange.h"

#include "LangUtils.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

TSelectFNDocumentRangeHook &Hook()
{
    static TSelectFNDocumentRangeHook hook;
    return hook;
}

QSpinBox *NumberBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setMinimumWidth(110);
    return box;
}

} // namespace

// qMax keeps the range non-empty: with last 0 the boxes run 1..1, while the label still shows the
// 0 that was passed.
TfmSelectFNDocumentRange::TfmSelectFNDocumentRange(int last, QWidget *parent)
    : QDialog(parent), FCount(qMax(1, last))
{
    setObjectName(QStringLiteral("fmSelectFNDocumentRange"));
    setWindowTitle(GetRes("Выберите диапазон документов"));
    lblFNInfo = new QLabel(GetRes("В ФН доступно ") + QString::number(last) + GetRes(" документов"), this);
    lblFNInfo->setObjectName(QStringLiteral("lblFNInfo"));
    udFirstDocumentNumber = NumberBox(this, "udFirstDocumentNumber");
    udLastDocumentNumber = NumberBox(this, "udLastDocumentNumber");
    udFirstDocumentNumber->setRange(1, FCount);
    udLastDocumentNumber->setRange(1, FCount);
    udFirstDocumentNumber->setValue(1);
    udLastDocumentNumber->setValue(FCount);
    // Runs once before the valueChanged connections exist, so the starting limits are set here:
    // first at most FCount, last at least 1.
    UpdateRanges();

    auto *range = new QHBoxLayout;
    range->addWidget(udFirstDocumentNumber);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(udLastDocumentNumber);
    range->addStretch(1);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(GetRes("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(GetRes("Отмена"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFNInfo);
    layout->addWidget(new QLabel(GetRes("Выберите диапазон документов:"), this));
    layout->addLayout(range);
    layout->addWidget(buttons);
    setTabOrder(udFirstDocumentNumber, udLastDocumentNumber);
    setTabOrder(udLastDocumentNumber, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(udFirstDocumentNumber, &QSpinBox::valueChanged, this, [this] { UpdateRanges(); });
    connect(udLastDocumentNumber, &QSpinBox::valueChanged, this, [this] { UpdateRanges(); });
}

void TfmSelectFNDocumentRange::UpdateRanges()
{
    udFirstDocumentNumber->setMaximum(udLastDocumentNumber->value());
    udLastDocumentNumber->setMinimum(udFirstDocumentNumber->value());
}

bool QuerySelectFNDocumentRange(QWidget *parent, int &first, int &last)
{
    TfmSelectFNDocumentRange dialog(last, parent);
    // An empty std::function tests false, so the modal exec runs only when no hook is set.
    const bool ok = Hook() ? Hook()(dialog) : dialog.exec() == QDialog::Accepted;
    first = dialog.udFirstDocumentNumber->value();
    last = dialog.udLastDocumentNumber->value();
    return ok;
}

TSelectFNDocumentRangeHook SetSelectFNDocumentRangeHook(TSelectFNDocumentRangeHook hook)
{
    // std::exchange hands back the old hook, and passing an empty function brings back the modal
    // path.
    return std::exchange(Hook(), std::move(hook));
}
