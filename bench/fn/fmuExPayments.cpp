/*
 * Builds a dialog of numbered amount edits, restores them from the registry form store, and saves
 * them back when the dialog is destroyed. Summs holds the amounts parsed at construction or at the
 * last OK. TfmExPayments keeps a single program-wide dialog in gInstance: the first one
 * constructed registers itself, and Instance creates one only when none exists.
 */
#include "fmuExPayments.h"

#include "Errors.h"
#include "Prompter.h"
#include "LangUtils.h"
#include "fmuFNFiscalization.h"
#include "untUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TfmExPayments *gInstance = nullptr;

} // namespace

TSummsDialog::TSummsDialog(QWidget *parent, const QString &name, int first, int count, const QString &lastEditName)
    : QDialog(parent), FFirst(first)
{
    setObjectName(name);
    setWindowTitle(GetRes("Доп. типы оплаты"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < count; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        // Only the last edit takes LastEditName, and only when that name is not empty. The others
        // are named edtSumm plus their sum number.
        const bool renamed = i == count - 1 && !lastEditName.isEmpty();
        edit->setObjectName(renamed ? lastEditName : QStringLiteral("edtSumm%1").arg(first + i));
        edit->setToolTip(FieldName(i));
        grid->addWidget(new QLabel(GetRes("Сумма %1:").arg(first + i), this), i, 0);
        grid->addWidget(edit, i, 1);
        edtSumm.append(edit);
    }
    auto *ok = new QPushButton(GetRes("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Guarded keeps a parse error from closing the dialog, because done is then never reached.
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }, this); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ok, 0, Qt::AlignRight);

    TRegistryFormStore().Load(objectName(), this);
    // A stored value that does not parse loads as 0.
    for (int i = 0; i < count; ++i) {
        try {
            GetSumm(edtSumm[i]->text(), FieldName(i));
        } catch (const Exception &) {
            edtSumm[i]->setText(QStringLiteral("0"));
        }
    }
    ParseSumms();
}

TSummsDialog::~TSummsDialog()
{
    Guarded([this] { TRegistryFormStore().Save(objectName(), this); });
}

void TSummsDialog::ParseSumms()
{
    // Parses into a local list first, so an edit that fails to parse leaves FSumms as it was.
    QList<Currency> summs;
    for (int i = 0; i < edtSumm.size(); ++i)
        summs.append(GetSumm(edtSumm[i]->text(), FieldName(i)));
    FSumms = summs;
}

void TSummsDialog::btnOKClick()
{
    ParseSumms();
    done(QDialog::Accepted);
}

TfmExPayments::TfmExPayments(QWidget *parent) : TSummsDialog(parent, QStringLiteral("fmExPayments"), 3, 11)
{
    if (!gInstance)
        gInstance = this;
}

TfmExPayments::~TfmExPayments()
{
    if (gInstance == this)
        gInstance = nullptr;
}

TfmExPayments &TfmExPayments::Instance()
{
    if (!gInstance)
        gInstance = new TfmExPayments;
    return *gInstance;
}

void TfmExPayments::FreeInstance()
{
    // The destructor clears gInstance, so a later Instance call makes a new dialog.
    delete gInstance;
}
