/*
 * A test receipt page: the constructor builds a sales count field (1 to 9999, default 3), a lines
 * count field (0 to 9999, default 5) and one button. A click runs PrintTestReceipt inside RunLoop
 * and then calls UnlockPortAfterRun. PrintTestReceipt locks the port, cancels a receipt already
 * open, registers one sale per count with the text lines after each sale, then closes the receipt.
 * The locked flag is shared between the two methods by reference.
 */
#include "fmuTestReceipt.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTestReceipts.h"
#include "untTextPrint.h"

#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The mode of a receipt left open.
constexpr int kModeReceiptOpen = 8;
// The counts the page takes.
constexpr int kMaxCount = 9999;

} // namespace

TfmTestReceipt::TfmTestReceipt(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmTestReceipt"));
    setWindowTitle(GetRes("Тестовый чек"));
    TTextForm form(this);
    QWidget *c = form.Content();
    // Arguments after the name are the minimum, the maximum and the initial value.
    seSaleCount = CreateSpinEdit(c, "seSaleCount", 1, kMaxCount, 3);
    form.Row(GetRes("Количество продаж:"), seSaleCount);
    seLineCount = CreateSpinEdit(c, "seLineCount", 0, kMaxCount, 5);
    form.Row(GetRes("Количество строк:"), seLineCount);
    auto *buttons = new QVBoxLayout;
    btnTestReceipt = CreateButton(this, QStringLiteral("btnTestReceipt"), GetRes("Тестовый чек"),
                                  QStringLiteral("Sale"));
    buttons->addWidget(btnTestReceipt);
    FormWithButtons(this, c, buttons);
    connect(btnTestReceipt, &QPushButton::clicked, this, [this] { btnTestReceiptClick(); });
}

void TfmTestReceipt::btnTestReceiptClick()
{
    bool locked = false;
    // locked is captured by reference, so after RunLoop returns UnlockPortAfterRun learns whether
    // the lock was asked for, even when printing stops early.
    RunLoop(nullptr, [this, &locked] { PrintTestReceipt(locked); });
    UnlockPortAfterRun(locked);
}

void TfmTestReceipt::PrintTestReceipt(bool &locked)
{
    TDriver &d = Driver();
    const auto stopped = [this] { return Stopped(); };
    // Set before LockPort is called, so a LockPort that fails through Check still leads to the
    // unlock after the run.
    locked = true;
    Check(d.LockPort());
    Check(d.GetECRStatus());
    // A receipt left open in the register would take the sales below, so it is cancelled first.
    if (d.ECRMode() == kModeReceiptOpen)
        Check(d.SysAdminCancelCheck());
    const QString sale = GetRes("Продажа");
    const QString line = GetRes("строка");
    const int sales = seSaleCount->value();
    const int lines = seLineCount->value();
    for (int s = 1; s <= sales; ++s) {
        // Each sale waits until the previous printing has finished.
        Check(d.WaitForPrinting());
        d.setPrice(Currency::FromRaw(100));       // one kopeck
        // With price and quantity the same on every pass, every sale is identical except for its
        // number in the text.
        d.setQuantity(0.001);
        d.setDepartment(1);
        d.setTax1(0);
        d.setTax2(0);
        d.setTax3(0);
        d.setTax4(0);
        // The sale text is "<sale> № <s>", s counting from 1.
        d.setStringForPrinting(QStringLiteral("%1 № %2").arg(sale).arg(s));
        // Sale is repeated while it returns kBusyCode, until it succeeds, fails otherwise or the
        // page is stopped.
        CallRetried([&d] { return d.Sale(); }, kBusyCode, stopped);
        // The text lines that follow go to the receipt ribbon only, not to the journal.
        d.setUseJournalRibbon(false);
        d.setUseReceiptRibbon(true);
        // A lines count of 0 skips this loop, leaving only the sale.
        for (int l = 1; l <= lines; ++l) {
            d.setStringForPrinting(QStringLiteral("%1 № %2, %3 %4").arg(sale).arg(s).arg(line).arg(l));
            Check(d.PrintString());
        }
        // Step is called once per completed sale.
        Step();
    }
    // CloseCheck runs with Summ1 set to a zero Currency and an empty string; it is retried on
    // kBusyCode like Sale.
    d.setSumm1(Currency());
    d.setStringForPrinting(QString());
    CallRetried([&d] { return d.CloseCheck(); }, kBusyCode, stopped);
}
