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

constexpr int kFirstSumm = 3;
constexpr int kSummCount = 11;
TfmExPayments *gInstance = nullptr;

QString FieldName(int index) { return QStringLiteral("Summ%1").arg(kFirstSumm + index); }

} // namespace

TfmExPayments::TfmExPayments(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmExPayments"));
    setWindowTitle(GetRes("Доп. типы оплаты"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < kSummCount; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setObjectName(QStringLiteral("edtSumm%1").arg(kFirstSumm + i));
        edit->setToolTip(FieldName(i));
        grid->addWidget(new QLabel(GetRes("Сумма %1:").arg(kFirstSumm + i), this), i, 0);
        grid->addWidget(edit, i, 1);
        edtSumm.append(edit);
    }
    auto *ok = new QPushButton(GetRes("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }, this); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ok, 0, Qt::AlignRight);

    TRegistryFormStore().Load(objectName(), this);
    // A stored value that does not parse loads as 0.
    for (int i = 0; i < kSummCount; ++i) {
        try {
            GetSumm(edtSumm[i]->text(), FieldName(i));
        } catch (const Exception &) {
            edtSumm[i]->setText(QStringLiteral("0"));
        }
    }
    ParseSumms();
    if (!gInstance)
        gInstance = this;
}

TfmExPayments::~TfmExPayments()
{
    Guarded([this] { TRegistryFormStore().Save(objectName(), this); });
    if (gInstance == this)
        gInstance = nullptr;
}

TfmExPayments &TfmExPayments::Instance()
{
    if (!gInstance)
        gInstance = new TfmExPayments;
    return *gInstance;
}

void TfmExPayments::ParseSumms()
{
    QList<Currency> summs;
    for (int i = 0; i < kSummCount; ++i)
        summs.append(GetSumm(edtSumm[i]->text(), FieldName(i)));
    FSumms = summs;
}

void TfmExPayments::btnOKClick()
{
    ParseSumms();
    done(QDialog::Accepted);
}
