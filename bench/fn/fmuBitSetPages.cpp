/*
 * Builds a page that edits one integer field of table 17, row 1, as a set of check boxes, one per
 * bit given by the subclass. Read fills the boxes and the value edit through SetValue, each toggle
 * recomputes the value with GetValue, and Write sends GetValue to the device. FOtherBits carries
 * the bits read that have no box, so a read followed by a write keeps them.
 */
#include "fmuBitSetPages.h"

#include "LangUtils.h"
#include "untControls.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kTable = 17;

} // namespace

// Field is the table 17 field this page reads and writes. Bits pairs each bit number with the
// caption of its box.
TfmBitSetPage::TfmBitSetPage(QWidget *parent, const char *name, const char *title, int field,
                             const char *valueLabel, const TBits &bits)
    : TPage(parent), FField(field)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(GetRes(title));

    // The value and the buttons above, the boxes below: the captions are
    // long, so the boxes take the whole width of the page.
    auto *top = new QHBoxLayout;
    edtValue = new QLineEdit(QStringLiteral("0"), this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setReadOnly(true);
    btnRead = CreateButton(this, QStringLiteral("btnRead"), GetRes("Прочитать"), QStringLiteral("ReadTable"));
    btnWrite = CreateButton(this, QStringLiteral("btnWrite"), GetRes("Записать"), QStringLiteral("WriteTable"));
    top->addWidget(new QLabel(GetRes(valueLabel), this));
    top->addWidget(edtValue);
    top->addWidget(btnRead);
    top->addWidget(btnWrite);
    top->addStretch(1);
    // Both buttons run through RunOperation. The value read is taken as unsigned, and the value
    // written is cast back to int for the driver.
    connect(btnRead, &QPushButton::clicked, this,
            [this] { RunOperation([this] { SetValue(quint32(Driver().ReadTableInt(kTable, 1, FField))); }); });
    connect(btnWrite, &QPushButton::clicked, this,
            [this] { RunOperation([this] { Driver().WriteTableInt(kTable, 1, FField, int(GetValue())); }); });

    auto *content = new QWidget(this);
    content->setProperty(kLayoutOnlyProperty, true);
    auto *fields = new QVBoxLayout(content);
    for (const auto &[bit, caption] : bits) {
        auto *box = new QCheckBox(GetRes(caption), content);
        box->setObjectName(QStringLiteral("chkBit%1").arg(bit));
        // The tag is the bit number. GetValue and SetValue shift 1u by it, so bit numbers must
        // stay below 32.
        SetControlTag(box, bit);
        connect(box, &QCheckBox::toggled, this, &TfmBitSetPage::CheckBoxClick);
        fields->addWidget(box);
    }
    fields->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CreateFieldScroll(this, content), 1);
}

QList<QCheckBox *> TfmBitSetPage::Boxes() const
{
    return findChildren<QCheckBox *>();
}

quint32 TfmBitSetPage::GetValue() const
{
    // Starts from the bits that have no box and adds the bit of each checked box. Example:
    // FOtherBits 0x80000 with boxes 0 and 2 checked gives 0x80005.
    quint32 value = FOtherBits;
    for (const QCheckBox *box : Boxes())
        if (box->isChecked())
            value |= 1u << ControlTag(box);
    return value;
}

void TfmBitSetPage::SetValue(quint32 value)
{
    edtValue->setText(QString::number(value));
    // Starts with every bit of the value and clears each bit that has a box, leaving only the
    // unboxed ones. Example on the attributes page: 0x80001 keeps 0x80000 here, since the boxes
    // cover only bits 0 to 18, and box 0 gets checked.
    FOtherBits = value;
    for (QCheckBox *box : Boxes()) {
        const quint32 bit = 1u << ControlTag(box);
        FOtherBits &= ~bit;
        // Blocking toggled while a box is set stops CheckBoxClick from rewriting the edit once per
        // box; the edit already shows the value.
        const QSignalBlocker blocker(box);
        box->setChecked((value & bit) != 0);
    }
}

// Runs on each toggle of a box, so the edit shows the value that a write would send.
void TfmBitSetPage::CheckBoxClick()
{
    edtValue->setText(QString::number(GetValue()));
}

TfmPrintCheckAttributeParams::TfmPrintCheckAttributeParams(QWidget *parent)
    : TfmBitSetPage(parent, "fmPrintCheckAttributeParams", "Печать реквизитов", 12, "Значение Т17 П12:",
                    {{0, "(1048) Наименование пользователя"},
                     {1, "(1009) Адрес расчетов"},
                     {2, "(1178) Место расчетов"},
                     {3, "(1117) Эл. почта отправителя"},
                     {4, "(1008) Тел. или адр. покупателя"},
                     {5, "(1212) Признак предмета расчета"},
                     {6, "(1060) Не печатать сайт ФНС"},
                     {7, " (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком"},
                     {8, " (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета"},
                     {9, "(1227) Не печатать наименование покупателя"},
                     {10, " (1222, 1223, 1005, 1016, 1026, 1044, 1073, 1074, 1075) Не печатать признак и данные "
                          "агента по предмету расчета"},
                     {11, " (1224, 1171, 1225, 1226) Не печатать данные и ИНН поставщика"},
                     {12, "(1229) Не печатать акциз"},
                     {13, "(1230) Не печатать код страны происхождения"},
                     {14, "(1038, 1042) Печатать номер смены и номер чека в смене"},
                     {15, " (2106) Не печатать результат проверки КТ"},
                     {16, "(1055) Печатать СНО на 6, 7 и 9 форматах чека"},
                     {17, "(1208) (ФФД 1.2) Не печатать меру количества предмета расчета"},
                     {18, "(1228) (ФФД 1.2) Печатать ИНН покупателя"}})
{
}

// Bits 6 to 9 have no box on this page, so any of them set on the device are kept in FOtherBits
// and written back unchanged.
TfmMinimizeEF::TfmMinimizeEF(QWidget *parent)
    : TfmBitSetPage(parent, "fmMinimizeEF", "Минимизация ЭФ", 28, "Значение Т17 П28:",
                    {{0, "Не формировать тег 1048  \"Наименование пользователя\""},
                     {1, "Не формировать тег 1018 \"ИНН пользователя\""},
                     {2, "Не формировать тег 1009 \"Адрес расчетов\""},
                     {3, "Не формировать тег 1187 \"Место расчетов\""},
                     {4, "Не формировать тег 1200 \"Сумма НДС за предмет расчета\""},
                     {5, "Не формировать автоматически тег 1212 \"Признак предмета расчета\" (только для ФФД 1.05)"},
                     {10, "Не формировать тег 1199 \"Ставка НДС\""},
                     {11, "Не формировать тег 1060 \"Адрес сайта ФНС\""},
                     {12, "Формировать тег 1200 \"Сумма НДС за предмет расчета\""}})
{
}
