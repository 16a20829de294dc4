/*
 * Builds the receipt-attribute page and sends what it holds to the driver as tags of the open
 * receipt. The constructor lays out the fields through a TFieldForm, pairs each optional value
 * with a checkbox that starts checked, and wires each button to a handler run inside RunOperation.
 * Simple values go through driver properties and one FN call. The composite attributes open an
 * STLV tag with BeginSTLVTag, add only the checked child tags, then send the whole under the same
 * tag number. The correction-type combo decides whether the prescription number can be edited, and
 * IndustryRows feeds both the receipt and the item industry attributes.
 */
#include "fmuFNCheckAttributes.h"

#include "Errors.h"
#include "LangUtils.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "fmuFN.h"
#include "untFNForm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTimeEdit>
#include <cmath>

namespace {

// Coded list of identity document kinds. Each caption is translated through GetRes when the combo
// is filled and its number goes in as item data; SendCustomerData sends ItemCode of the combo as
// decimal text under tag 1245.
const TCodedItems kDocumentTypes = {
    {"21. Паспорт гражданина Российской Федерации", 21},
    {"22. Паспорт гражданина Российской Федерации, дипломатический паспорт, служебный паспорт, удостоверяющие личность гражданина Российской Федерации за пределами Российской Федерации", 22},
    {"26. Временное удостоверение личности гражданина Российской Федерации, выдаваемое на период оформления паспорта гражданина Российской Федерации", 26},
    {"27. Свидетельство о рождении гражданина Российской Федерации (для граждан Российской Федерации в возрасте до 14 лет)", 27},
    {"28. Иные документы, признаваемые документами, удостоверяющими личность гражданина Российской Федерации в соответствии с законодательством Российской Федерации", 28},
    {"31. Паспорт иностранного гражданина", 31},
    {"32. Иные документы, признаваемые документами, удостоверяющими личность иностранного гражданина в соответствии с законодательством Российской Федерации и международным договором Российской Федерации", 32},
    {"33. Документ, выданный иностранным государством и признаваемый в соответствии с международным договором Российской Федерации в качестве документа, удостоверяющего личность лица без гражданства.", 33},
    {"34. Вид на жительство (для лиц без гражданства)", 34},
    {"35. Разрешение на временное проживание (для лиц без гражданства)", 35},
    {"36. Свидетельство о рассмотрении ходатайства о признании лица без гражданства беженцем на территории Российской Федерации по существу", 36},
    {"37. Удостоверение беженца", 37},
    {"38. Иные документы, признаваемые документами, удостоверяющими личность лиц без гражданства в соответствии с законодательством Российской Федерации и международным договором Российской Федерации", 38},
    {"40. Документ, удостоверяющий личность лица, не имеющего действительного документа, удостоверяющего личность, на период рассмотрения заявления о признании гражданином Российской Федерации или о приеме в гражданство Российской Федерации", 40}};

// Tag type set for the cashless sum before FNAddTag, together with the value length below and the
// value as decimal text.
constexpr int kTagTypeVLN = 3;
// Value length given with the VLN cashless sum in SendCashless.
constexpr int kCashlessSummLength = 6;

// Dates sent as tag text use two-digit day and month and a four-digit year: day 5 of month 3
// starts with 05.03 and ends with the year.
QString DateText(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// Fields are created top to bottom in display order and Finish closes the form. Only then is the
// combo signal connected, and UpdateDocNumber runs once so the prescription number starts disabled
// for the default index 0.
TfmFNCheckAttributes::TfmFNCheckAttributes(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFNCheckAttributes"));
    setWindowTitle(GetRes("Атрибуты чека"));
    TFieldForm form(this);
    // Creates a checkbox that starts checked and puts it in one row with its control; the box is
    // written through the reference, so the member the Send handlers test is set here.
    const auto checkedRow = [&](QCheckBox *&box, const char *boxName, const char *caption, QWidget *control) {
        box = form.Check(boxName, caption, true);
        form.Row(box, control);
    };
    // Line edits made here carry the tooltip TagValueStr and belong to the form's content; a
    // maxLength of 0 leaves Qt's default limit.
    const auto edit = [&](const char *name, const QString &text, int maxLength) {
        auto *e = new QLineEdit(text, form.Content());
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QStringLiteral("TagValueStr"));
        if (maxLength)
            e->setMaxLength(maxLength);
        return e;
    };

    edtCustomerEmail = form.Edit("edtCustomerEmail", "E-mail (тел.) покупателя:", QStringLiteral("+71234567890"),
                                 "CustomerEmail");
    edtSenderEmail = form.Edit("edtSenderEmail", "E-mail отправителя:", QStringLiteral("sender@example.test"),
                               "EmailAddress");
    // The caps of 64 and 256 characters bound what can be typed for the attribute name and value.
    edtUserAttributeName = form.Edit("edtUserAttributeName", "Наим. доп. реквизита:", QString(),
                                     "UserAttributeName", 64);
    edtUserAttributeValue = form.Edit("edtUserAttributeValue", "Знач. доп. реквизита:", QString(),
                                      "UserAttributeValue", 256);
    cbCorrectionType = form.Combo("cbCorrectionType", "Тип коррекции:",
                                  {QStringLiteral("0. Cамостоятельно "), QStringLiteral("1. По предписанию")});
    // Editable only while the correction type is index 1; see UpdateDocNumber and
    // SendCorrectionData.
    edtDocNumber = form.Edit("edtDocNumber", "Номер предписания налог. органа:", QStringLiteral("0"), "TagValueStr", 32);
    dtpDate = form.Date("dtpDate", "Дата док-та основания корр.:");

    // Customer rows: each one is sent only when its box is checked, in the row order of
    // SendCustomerData.
    checkedRow(chkCustomer, "chkCustomer", "Покупатель:", edtCustomer = edit("edtCustomer", QString(), 256));
    checkedRow(chkCustomerINN, "chkCustomerINN", "ИНН покупателя:",
               edtCustomerINN = edit("edtCustomerINN", QString(), 12));
    checkedRow(chkCustomerBirthday, "chkCustomerBirthday", "Дата рождения покупателя:",
               dtCustomerBirthday = form.Date("dtCustomerBirthday", nullptr));
    checkedRow(chkCustomerOrigin, "chkCustomerOrigin", "Гражданство:",
               edtCustomerOrigin = edit("edtCustomerOrigin", QStringLiteral("643"), 3));
    // Built by hand so that the closed combo stays narrow in its row (about 10 characters) while
    // its drop-down list opens 1600 pixels wide to show the long captions in full.
    cbCustomerDocumentType = new QComboBox(form.Content());
    cbCustomerDocumentType->setObjectName(QStringLiteral("cbCustomerDocumentType"));
    for (const auto &item : kDocumentTypes)
        cbCustomerDocumentType->addItem(GetRes(item.first), item.second);
    cbCustomerDocumentType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCustomerDocumentType->setMinimumContentsLength(10);
    cbCustomerDocumentType->view()->setMinimumWidth(1600);
    checkedRow(chkCustomerDocumentType, "chkCustomerDocumentType", "Вид док-та, удост. личность:",
               cbCustomerDocumentType);
    checkedRow(chkCustomerDocumentData, "chkCustomerDocumentData", "Данные док-та, удост. личность:",
               edtCustomerDocumentData = edit("edtCustomerDocumentData", QString(), 64));
    checkedRow(chkCustomerAddress, "chkCustomerAddress", "Адрес покупателя:",
               edtCustomerAddress = edit("edtCustomerAddress", QString(), 256));

    checkedRow(chkOperationID, "chkOperationID", "Ид. операции:",
               edtOperationID = edit("edtOperationID", QStringLiteral("0"), 3));
    checkedRow(chkOperationData, "chkOperationData", "Данные операции:",
               edtOperationData = edit("edtOperationData", QString(), 64));
    // Date and time share one row: both editors are moved into a margin-less container after
    // TFieldForm creates them, and one checkbox covers both.
    auto *when = new QWidget(form.Content());
    when->setProperty("layoutOnly", true);
    auto *whenLayout = new QHBoxLayout(when);
    whenLayout->setContentsMargins(0, 0, 0, 0);
    dtOperationDate = form.Date("dtOperationDate", nullptr);
    dtOperationTime = form.Time("dtOperationTime", nullptr);
    dtOperationDate->setParent(when);
    dtOperationTime->setParent(when);
    whenLayout->addWidget(dtOperationDate);
    whenLayout->addWidget(dtOperationTime);
    checkedRow(chkOperationDateTime, "chkOperationDateTime", "Дата, время операции:", when);

    checkedRow(chkFOIV, "chkFOIV", "Ид. ФОИВ:", edtFOIV = edit("edtFOIV", QStringLiteral("001"), 3));
    checkedRow(chkIndustryDocDate, "chkIndustryDocDate", "Дата док-та основания:",
               dtIndustryDocDate = form.Date("dtIndustryDocDate", nullptr));
    checkedRow(chkIndustryDocNumber, "chkIndustryDocNumber", "№ док-та основания:",
               edtIndustryDocNumber = edit("edtIndustryDocNumber", QString(), 32));
    checkedRow(chkIndustryReqValue, "chkIndustryReqValue", "Значение отрасл. рекв:",
               edtIndustryReqValue = edit("edtIndustryReqValue", QString(), 256));

    // Typed as a decimal amount; SendCashless converts it to whole hundredths.
    edtCashlessSumm = form.Edit("edtCashlessSumm", "Сумма безнал. оплаты:", QStringLiteral("0"), "TagValueVLN");
    edtCashlessPaymentSign = form.Edit("edtCashlessPaymentSign", "Призн. способа безнал. оплаты:",
                                       QStringLiteral("0"), "TagValueInt", 3);
    edtCashlessID = form.Edit("edtCashlessID", "Ид. безнал. оплаты:", QString(), "TagValueStr", 256);
    chCashlessDet = form.Check("chCashlessDet", "Доп. сведения безнал. оплаты:", true);
    edtCashlessDet = edit("edtCashlessDet", QString(), 256);
    form.Row(chCashlessDet, edtCashlessDet);

    for (QLineEdit *e : {edtCustomerINN, edtCustomerOrigin, edtOperationID})
        InstallNumberKeyFilter(e);

    // The text is handed to the driver as a property before the call that sends it.
    form.Button("btnSendCustomerEmail", "Передать e-mail (тел.) покупателя", "FNSendCustomerEmail", [this] {
        RunOperation([this] {
            Driver().setCustomerEmail(edtCustomerEmail->text());
            Check(Driver().FNSendCustomerEmail());
        });
    });
    form.Button("btnSendSenderEmail", "Передать e-mail отправителя", "FNSendSenderEmail", [this] {
        RunOperation([this] {
            Driver().setEmailAddress(edtSenderEmail->text());
            Check(Driver().FNSendSenderEmail());
        });
    });
    form.Button("btnSendUserAttribute", "Передать доп. реквизит пользователя", "FNSendUserAttribute", [this] {
        RunOperation([this] {
            Driver().setUserAttributeName(edtUserAttributeName->text());
            Driver().setUserAttributeValue(edtUserAttributeValue->text());
            Check(Driver().FNSendUserAttribute());
        });
    });
    form.Button("btnSendCorrectionData", "Передать данные коррекции", "FNSendTag",
                [this] { RunOperation([this] { SendCorrectionData(); }); });
    form.Button("btnSendCustomerData", "Передать сведения о покупателе", "FNSendSTLVTag",
                [this] { RunOperation([this] { SendCustomerData(); }); });
    form.Button("btnSendOperationAttribute", "Передать операционный реквизит", "FNSendSTLVTag",
                [this] { RunOperation([this] { SendOperationAttribute(); }); });
    form.Button("btnSendCheckIndustry", "Передать рекв. чека", "FNSendSTLVTag",
                [this] { RunOperation([this] { SendCheckIndustry(); }); });
    form.Button("btnSendItemIndustry", "Передать рекв. предмета расчета", "FNSendSTLVTagOperation",
                [this] { RunOperation([this] { SendItemIndustry(); }); });
    form.Button("btnSendCashless", "Передать сведения безнал. оплаты", "FNSendSTLVTag",
                [this] { RunOperation([this] { SendCashless(); }); });
    form.Finish();
    connect(cbCorrectionType, &QComboBox::currentIndexChanged, this, [this] { UpdateDocNumber(); });
    UpdateDocNumber();
}

// Only index 1 has a prescription number to send, so the field is editable for that index alone,
// which matches the test in SendCorrectionData.
void TfmFNCheckAttributes::UpdateDocNumber()
{
    edtDocNumber->setEnabled(cbCorrectionType->currentIndex() == 1);
}

// Sends the correction type as tag 1173 with tag type 0 and the combo index as its value. For
// index 1 it then sends the document number as tag 1179, and in every case it sends the
// base-document date at midnight as tag 1178. With index 0 chosen, only tags 1173 and 1178 go out.
void TfmFNCheckAttributes::SendCorrectionData()
{
    TDriver &d = Driver();
    d.setTagNumber(1173);
    d.setTagType(0);
    d.setTagValueInt(cbCorrectionType->currentIndex());
    Check(d.FNSendTag());
    if (cbCorrectionType->currentIndex() == 1)
        d.SendTagStr(1179, edtDocNumber->text());
    d.SendTagUnixTime(1178, DriverDateTime(dtpDate->date(), QTime(0, 0)));
}

// Opens composite 1256, adds one child for each checked row in table order, and sends it. With no
// box checked, the composite is still opened and sent with no children.
void TfmFNCheckAttributes::SendCustomerData()
{
    TDriver &d = Driver();
    d.BeginSTLVTag(1256);
    // Each row pairs a checkbox with a lambda that adds its child tag; the lambdas capture d by
    // reference, so they run only inside this call.
    const QPair<QCheckBox *, std::function<void()>> rows[] = {
        {chkCustomer, [&] { d.AddTagStr(1227, edtCustomer->text()); }},
        {chkCustomerINN, [&] { d.AddTagStr(1228, edtCustomerINN->text()); }},
        {chkCustomerBirthday, [&] { d.AddTagStr(1243, DateText(dtCustomerBirthday->date())); }},
        {chkCustomerOrigin, [&] { d.AddTagStr(1244, edtCustomerOrigin->text()); }},
        {chkCustomerDocumentType,
         [&] { d.AddTagStr(1245, QString::number(ItemCode(cbCustomerDocumentType))); }},
        {chkCustomerDocumentData, [&] { d.AddTagStr(1246, edtCustomerDocumentData->text()); }},
        {chkCustomerAddress, [&] { d.AddTagStr(1254, edtCustomerAddress->text()); }},
    };
    for (const auto &row : rows)
        if (row.first->isChecked())
            row.second();
    d.SendSTLVTag(1256);
}

// Composite 1270 gets the operation id as a single byte, the data as text and the date and time as
// a Unix-time child, each only when checked. The quint8 cast keeps the low byte of the id, so 300
// is sent as 44.
void TfmFNCheckAttributes::SendOperationAttribute()
{
    TDriver &d = Driver();
    d.BeginSTLVTag(1270);
    if (chkOperationID->isChecked())
        d.AddTagByte(1271, quint8(StrToInt(edtOperationID->text())));
    if (chkOperationData->isChecked())
        d.AddTagStr(1272, edtOperationData->text());
    if (chkOperationDateTime->isChecked())
        d.AddTagUnixTime(1273, DriverDateTime(dtOperationDate->date(), dtOperationTime->time()));
    d.SendSTLVTag(1270);
}

// The order is fixed at 1262, 1263, 1264, 1265; the date goes as dd.MM.yyyy text.
QList<QPair<int, QString>> TfmFNCheckAttributes::IndustryRows() const
{
    QList<QPair<int, QString>> rows;
    if (chkFOIV->isChecked())
        rows.append({1262, edtFOIV->text()});
    if (chkIndustryDocDate->isChecked())
        rows.append({1263, DateText(dtIndustryDocDate->date())});
    if (chkIndustryDocNumber->isChecked())
        rows.append({1264, edtIndustryDocNumber->text()});
    if (chkIndustryReqValue->isChecked())
        rows.append({1265, edtIndustryReqValue->text()});
    return rows;
}

// Receipt-level industry attribute: the checked rows become string children of composite 1261,
// which is sent even when it is empty.
void TfmFNCheckAttributes::SendCheckIndustry()
{
    TDriver &d = Driver();
    d.BeginSTLVTag(1261);
    for (const auto &[tag, value] : IndustryRows())
        d.AddTagStr(tag, value);
    d.SendSTLVTag(1261);
}

// Item-level industry attribute, bound to the current operation. When the driver reports
// CapCashCore, the rows go as one composite 1260 sent with SendSTLVTagOperation. Otherwise each
// row is sent on its own as an operation-bound string tag, with no enclosing 1260.
void TfmFNCheckAttributes::SendItemIndustry()
{
    TDriver &d = Driver();
    if (d.CapCashCore()) {
        d.BeginSTLVTag(1260);
        for (const auto &[tag, value] : IndustryRows())
            d.AddTagStr(tag, value);
        d.SendSTLVTagOperation(1260);
    } else {
        for (const auto &[tag, value] : IndustryRows())
            d.SendTagStrOperation(tag, value);
    }
}

// Composite 1235 carries the sum as tag 1082, the payment sign as byte tag 1236 and the identifier
// as 1237, which are always sent, and the details as 1238 only when checked.
void TfmFNCheckAttributes::SendCashless()
{
    TDriver &d = Driver();
    d.BeginSTLVTag(1235);
    // The sum is read with a point as the decimal separator, whatever the
    // user's regional settings.
    QString text = edtCashlessSumm->text();
    // A comma becomes a point before parsing, so "12,5" and "12.5" both read as 12.5; surrounding
    // spaces are trimmed.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double summ = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является числом с плавающей точкой").arg(edtCashlessSumm->text()));
    d.setTagNumber(1082);
    d.setTagType(kTagTypeVLN);
    d.setTagValueLength(kCashlessSummLength);
    // The sum goes as whole hundredths rounded to the nearest value: 12.5 becomes 1250.
    d.setTagValueVLN(QString::number(qint64(std::nearbyint(summ * 100))));
    // Appends the tag described by the properties set above to the composite opened by
    // BeginSTLVTag.
    d.FNAddTag();
    // The sign is cut to a byte; with maxLength 3 it can be up to 999, and 256 would be sent as 0.
    d.AddTagByte(1236, quint8(StrToInt(edtCashlessPaymentSign->text())));
    d.AddTagStr(1237, edtCashlessID->text());
    if (chCashlessDet->isChecked())
        d.AddTagStr(1238, edtCashlessDet->text());
    d.SendSTLVTag(1235);
}
