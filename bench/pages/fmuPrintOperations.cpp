/*
 * Builds the page of paper operations: feeding, continuing printing, a timed test run with start
 * and stop buttons, cutting, and a control tape operation. Each button is connected to a lambda
 * that wraps its work in RunOperation. Each lambda copies the matching controls into driver
 * properties just before calling the driver method, so editing a control sends nothing until a
 * button is pressed.
 */
#include "fmuPrintOperations.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds a combo box with fixed items and a tooltip, and selects the first item, so index 0 is the
// starting choice for both combos on this page.
QComboBox *CreateCombo(QWidget *parent, const char *name, const QStringList &items, const char *tooltip)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setToolTip(QLatin1String(tooltip));
    combo->addItems(items);
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

TfmPrintOperations::TfmPrintOperations(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintOperations"));
    setWindowTitle(GetRes("Операции"));
    TTextForm form(this);
    QWidget *c = form.Content();
    // The three document check boxes are read only by the feed button; the receipt and control
    // ribbons start checked and the slip document unchecked.
    chbUseReceiptRibbon2 = CreateCheckBox(c, "chbUseReceiptRibbon2", "Чековая лента", true, "UseReceiptRibbon");
    chbUseJournalRibbon2 = CreateCheckBox(c, "chbUseJournalRibbon2", "Контрольная лента", true, "UseJournalRibbon");
    chkUseSlipDocument = CreateCheckBox(c, "chkUseSlipDocument", "Подкладной документ", false, "UseSlipDocument");
    form.Wide(chbUseReceiptRibbon2);
    form.Wide(chbUseJournalRibbon2);
    form.Wide(chkUseSlipDocument);
    // Only the feed button reads this count, from 1 to 255.
    seStringQuantity = CreateSpinEdit(c, "seStringQuantity", 1, 255, 15, "StringQuantity");
    form.Row(GetRes("Количество строк:"), seStringQuantity);
    cbCutType = CreateCombo(c, "cbCutType", {GetRes("полная"), GetRes("неполная")}, "CutType");
    form.Row(GetRes("Тип отрезки:"), cbCutType);
    cbJrnOperationType = CreateCombo(c, "cbJrnOperationType", {GetRes("Печать"), GetRes("Очистка")}, "OperationType");
    form.Row(GetRes("Тип операции:"), cbJrnOperationType);

    // The test run: its period and its two buttons together.
    auto *group = new QGroupBox(GetRes("Тестовый прогон"), c);
    group->setObjectName(QStringLiteral("gbTechTest"));
    group->setProperty("layoutOnly", true);
    auto *groupLayout = new QVBoxLayout(group);
    TTextForm period(group);
    // The period, 0 to 99 minutes, is sent only when the start button is pressed, so changing it
    // during a run affects only the next start.
    sePeriod = CreateSpinEdit(period.Content(), "sePeriod", 0, 99, 1, "RunningPeriod");
    period.Row(GetRes("Период прогона в минутах:"), sePeriod);
    groupLayout->addWidget(period.Content());
    auto *row = new QHBoxLayout;
    btnStartTechTest = CreateButton(group, QStringLiteral("btnStartTechTest"), GetRes("Начать"), QStringLiteral("Test"));
    btnStopTechTest = CreateButton(group, QStringLiteral("btnStopTechTest"), GetRes("Прервать"),
                                   QStringLiteral("InterruptTest"));
    row->addWidget(btnStartTechTest);
    row->addWidget(btnStopTechTest);
    row->addStretch(1);
    groupLayout->addLayout(row);
    form.Wide(group);

    auto *buttons = new QVBoxLayout;
    btnFeedDocument = CreateButton(this, QStringLiteral("btnFeedDocument"), GetRes("Продвинуть документ"),
                                   QStringLiteral("FeedDocument"));
    btnContinuePrint = CreateButton(this, QStringLiteral("btnContinuePrint"), GetRes("Продолжить печать"),
                                    QStringLiteral("ContinuePrint"));
    btnCutCheck = CreateButton(this, QStringLiteral("btnCutCheck"), GetRes("Отрезать чек"), QStringLiteral("CutCheck"));
    btnJournalOperation = CreateButton(this, QStringLiteral("btnJournalOperation"),
                                       GetRes("Операция с контрольной лентой"), QStringLiteral("JournalOperation"));
    for (QPushButton *b : {btnFeedDocument, btnContinuePrint, btnCutCheck, btnJournalOperation})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons);

    connect(btnFeedDocument, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            TDriver &d = Driver();
            d.setUseReceiptRibbon(chbUseReceiptRibbon2->isChecked());
            d.setUseJournalRibbon(chbUseJournalRibbon2->isChecked());
            d.setUseSlipDocument(chkUseSlipDocument->isChecked());
            d.setStringQuantity(seStringQuantity->value());
            d.FeedDocument();
        });
    });
    // Continue and interrupt send no settings, only the call itself.
    connect(btnContinuePrint, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().ContinuePrint(); }); });
    connect(btnStartTechTest, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            Driver().setRunningPeriod(sePeriod->value());
            Driver().Test();
        });
    });
    connect(btnStopTechTest, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().InterruptTest(); }); });
    // CutType: true (1) for a partial cut, false (0) for a full one.
    connect(btnCutCheck, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // The index is mapped rather than passed, so only the second item, index 1, gives 1.
            Driver().setCutType(cbCutType->currentIndex() == 1 ? 1 : 0);
            Driver().CutCheck();
        });
    });
    connect(btnJournalOperation, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // Here the index is passed as it stands, 0 for the first item and 1 for the second, in
            // the order the list was filled.
            Driver().setOperationType(cbJrnOperationType->currentIndex());
            Driver().JournalOperation();
        });
    });
}
