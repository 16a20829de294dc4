/*
 * Shows the fiscal storage's non-resettable totals in a memo through a TMemoLines helper. The
 * plain query prints four totals, one per receipt type. The extended query prints sixteen totals
 * and their sum for the receipt type chosen in the combo box, or four correction totals for type
 * 5. The third button runs the extended query for types 1 to 4 in a row. Each handler clears the
 * lines, sets any input on the driver and passes the query's result to Check before reading the
 * Summ properties.
 */
#include "fmuNonClearableSumm.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// "%s: %.2f", with the locale's decimal separator.
QString SummLine(const QString &label, const Currency &value)
{
    return QStringLiteral("%1: %2").arg(label, QLocale().toString(value.ToDouble(), 'f', 2));
}

QString Dashes() { return QString(25, QLatin1Char('-')); }

} // namespace

// Memo is created in the initializer list because FLines is built on it. This works only while
// Memo is declared before FLines; reordering those members would hand FLines an uninitialized
// pointer.
TfmNonClearableSumm::TfmNonClearableSumm(QWidget *parent)
    : TPage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {})
{
    setObjectName(QStringLiteral("fmNonClearableSumm"));
    setWindowTitle(GetRes("Необнуляемые суммы"));
    auto *fields = new QWidget(this);
    cbCheckType = new QComboBox(fields);
    cbCheckType->setObjectName(QStringLiteral("cbCheckType"));
    cbCheckType->setToolTip(QStringLiteral("CheckType"));
    // Items follow the driver's check types 1 to 5 in order; the extended handler adds 1 to the
    // index.
    cbCheckType->addItems({GetRes("Приход"), GetRes("Возврат прихода"), GetRes("Расход"), GetRes("Возврат расхода"),
                           GetRes("Коррекция")});
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(new QLabel(GetRes("Тип:"), fields), cbCheckType);

    btnFNGetNonClearableSumm = CreateButton(this, QStringLiteral("btnFNGetNonClearableSumm"),
                                            GetRes("Запрос необнуляемых сумм"), QStringLiteral("FNGetNonClearableSumm"));
    btnFNGetNonClearableSummEx = CreateButton(this, QStringLiteral("btnFNGetNonClearableSummEx"),
                                              GetRes("Запрос необнуляемых сумм (расш.)"),
                                              QStringLiteral("FNGetNonClearableSummEx"));
    // Shares the extended query's operation name, since its handler runs that same query four
    // times.
    btnReadAllNonClearableSumm = CreateButton(this, QStringLiteral("btnReadAllNonClearableSumm"),
                                              GetRes("Запрос всех необн. сумм (расш.)"),
                                              QStringLiteral("FNGetNonClearableSummEx"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnFNGetNonClearableSumm, btnFNGetNonClearableSummEx, btnReadAllNonClearableSumm})
        buttons->addWidget(b);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons, Memo);

    BindOperation(btnFNGetNonClearableSumm, &TfmNonClearableSumm::btnFNGetNonClearableSummClick);
    BindOperation(btnFNGetNonClearableSummEx, &TfmNonClearableSumm::btnFNGetNonClearableSummExClick);
    BindOperation(btnReadAllNonClearableSumm, &TfmNonClearableSumm::btnReadAllNonClearableSummClick);
}

void TfmNonClearableSumm::btnFNGetNonClearableSummClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.FNGetNonClearableSumm());
    FLines.Add(SummLine(GetRes("Приход"), d.Summ1()));
    FLines.Add(SummLine(GetRes("Возврат прихода"), d.Summ2()));
    FLines.Add(SummLine(GetRes("Расход"), d.Summ3()));
    FLines.Add(SummLine(GetRes("Возврат расхода"), d.Summ4()));
}

void TfmNonClearableSumm::btnFNGetNonClearableSummExClick()
{
    FLines.Clear();
    // Index 0 to 4 becomes check type 1 to 5; index 4, correction, prints the short form.
    ReadNonClearableSummEx(cbCheckType->currentIndex() + 1);
}

void TfmNonClearableSumm::btnReadAllNonClearableSummClick()
{
    FLines.Clear();
    // Painting is held off for all four reports; TResume's destructor turns it back on when the
    // method ends, whether by return or by an exception leaving the loop.
    Memo->setUpdatesEnabled(false);
    struct TResume {
        QPlainTextEdit *memo;
        ~TResume() { memo->setUpdatesEnabled(true); }
    } resume{Memo};
    // Correction is not part of it.
    for (int type = 1; type <= 4; ++type) {
        ReadNonClearableSummEx(type);
        FLines.Add(Dashes());
    }
    // The caret goes back to the start once all four reports are in.
    FLines.CaretToStart();
}

void TfmNonClearableSumm::ReadNonClearableSummEx(int checkType)
{
    TDriver &d = Driver();
    d.setCheckType(checkType);
    d.Check(d.FNGetNonClearableSummEx());
    static const char *const types[] = {QT_TRANSLATE_NOOP("TravonTst", "прихода"), QT_TRANSLATE_NOOP("TravonTst", "возврата прихода"), QT_TRANSLATE_NOOP("TravonTst", "расхода"),
                                        QT_TRANSLATE_NOOP("TravonTst", "возврата расхода"), QT_TRANSLATE_NOOP("TravonTst", "коррекции")};
    // The heading's word comes from the type read back after the query, not the one requested; a
    // value outside 1 to 5 leaves the word empty.
    const int readBack = d.CheckType();
    const QString typeWord = readBack >= 1 && readBack <= 5 ? GetRes(types[readBack - 1]) : QString();
    FLines.Add(QStringLiteral("%1 %2:").arg(GetRes("Необн. суммы"), typeWord));
    const std::array<Currency, 16> summs = {d.Summ1(), d.Summ2(), d.Summ3(), d.Summ4(), d.Summ5(), d.Summ6(),
                                            d.Summ7(), d.Summ8(), d.Summ9(), d.Summ10(), d.Summ11(), d.Summ12(),
                                            d.Summ13(), d.Summ14(), d.Summ15(), d.Summ16()};
    // For correction only the first four totals are shown, and no sum is added.
    if (checkType == 5) {
        FLines.Add(SummLine(GetRes("Коррекция прихода         "), summs[0]));
        FLines.Add(SummLine(GetRes("Коррекция возврата прихода"), summs[1]));
        FLines.Add(SummLine(GetRes("Коррекция расхода         "), summs[2]));
        FLines.Add(SummLine(GetRes("Коррекция возврата расхода"), summs[3]));
        return;
    }
    qint64 total = 0;
    for (int i = 0; i < 16; ++i) {
        // Labels are padded to six characters so "Summ1" and "Summ10" line up: "Summ1" gets one
        // space and "Summ10" none.
        FLines.Add(SummLine(QStringLiteral("Summ%1").arg(i + 1).leftJustified(6, QLatin1Char(' ')), summs[std::size_t(i)]));
        total += summs[std::size_t(i)].raw;
    }
    FLines.Add(Dashes());
    FLines.Add(SummLine(QStringLiteral("Total "), Currency::FromRaw(total)));
}
