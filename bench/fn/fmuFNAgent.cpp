/*
 * Builds the agent page: seven agent-sign checkboxes and a set of text fields, each tied to a tag
 * number and enabled by its own "use" checkbox. Two radio buttons decide whether the tags go with
 * the current item or with the whole document. Each button runs its routine through RunOperation,
 * and the radio buttons, read at click time, pick the item or the document variant. Item variants
 * wrap the checked fields in a structure tag, 1223 or 1224, opened by BeginSTLVTag and sent by
 * SendSTLVTagOperation; document variants send each field as a tag of its own. UpdateView keeps
 * the item-only controls disabled in document mode.
 */
#include "fmuFNAgent.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untFNForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Tag type given to the sign tags 1222 and 1057 through setTagType.
constexpr int kTagByte = 0;

} // namespace

TfmFNAgent::TfmFNAgent(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFNAgent"));
    setWindowTitle(GetRes("Агент"));
    TFieldForm form(this);

    auto *signs = new QGroupBox(GetRes("Признак агента"), form.Content());
    signs->setObjectName(QStringLiteral("gbAgentSign"));
    auto *signLayout = new QGridLayout(signs);
    const char *const signCaptions[] = {"Банк. пл. агент", "Банк. пл. субагент", "Пл. агент", "Пл. субагент",
                                        "Поверенный", "Комиссионер", "Агент"};
    // The loop index is both the checkbox's place in chkAgentSign and its bit in GetAgentSign. The
    // grid puts two boxes in a row, so bit 5 lands in row 2, column 1.
    for (int bit = 0; bit < 7; ++bit) {
        auto *box = new QCheckBox(GetRes(signCaptions[bit]), signs);
        box->setObjectName(QStringLiteral("chkAgentSign%1").arg(bit));
        signLayout->addWidget(box, bit / 2, bit % 2);
        chkAgentSign.append(box);
    }
    form.Wide(signs);

    // Creates a use checkbox named chkUse<tag> and an edit. A limit of 0 leaves QLineEdit's own
    // maximum length in place. The returned TAgentField holds the widget pointers, which stay
    // owned by the form.
    const auto field = [&](int tag, const char *label, const char *edit, int limit, bool multi) {
        QCheckBox *use = form.Check(qPrintable(QStringLiteral("chkUse%1").arg(tag)), label, true);
        auto *e = new QLineEdit(form.Content());
        e->setObjectName(QString::fromLatin1(edit));
        e->setToolTip(QStringLiteral("TagValueStr"));
        if (limit)
            e->setMaxLength(limit);
        form.Row(use, e);
        return TAgentField{tag, use, e, multi};
    };
    // The order of this list is the order in which the checked fields are added into structure
    // 1223.
    AgentFields = {field(1075, "Тел. оператора перевода*:", "edt1075", 0, true),
                   field(1044, "Опер. плат. агента:", "edt1044", 24, false),
                   field(1073, "Тел. плат. агента*:", "edt1073", 0, true),
                   field(1074, "Тел. опер. по приему плат.*:", "edt1074", 0, true),
                   field(1026, "Наим. операт. перевода:", "edt1026", 64, false),
                   field(1005, "Адр. операт. перевода:", "edt1005", 256, false),
                   field(1016, "ИНН операт. перевода:", "edt1016", 12, false)};
    // These three are kept apart from AgentFields because only the supplier routines send them.
    Field1171 = field(1171, "Тел. поставщика*:", "edt1171", 0, true);
    Field1225 = field(1225, "Наим. поставщика:", "edt1225", 256, false);
    FieldSupplierINN = field(1226, "ИНН поставщика:", "edtSupplierINN", 12, false);
    auto *note = new QLabel(GetRes("* Можно указать несколько телефонных номеров, разделив их запятой"), form.Content());
    note->setWordWrap(true);
    form.Wide(note);
    rbPosition = new QRadioButton(GetRes("Передавать теги в составе позиции"), form.Content());
    rbPosition->setObjectName(QStringLiteral("rbPosition"));
    rbPosition->setChecked(true);
    rbDocument = new QRadioButton(GetRes("Передавать теги в составе документа"), form.Content());
    rbDocument->setObjectName(QStringLiteral("rbDocument"));
    form.Wide(rbPosition);
    form.Wide(rbDocument);

    form.Button("btnSendAgentSign", "Передать признак агента", nullptr, [this] {
        RunOperation([this] { DocumentMode() ? SendAgentSignDocument() : SendAgentSignPosition(); });
    });
    form.Button("btnSendAgentData", "Передать данные агента", nullptr, [this] {
        RunOperation([this] { DocumentMode() ? SendAgentDataDocument() : SendAgentDataPosition(); });
    });
    form.Button("btnSendSupplierINN", "Передать ИНН поставщика", nullptr,
                [this] { RunOperation([this] { SendSupplierINN(); }); });
    form.Button("btnSendSupplierData", "Передать данные поставщика", nullptr, [this] {
        RunOperation([this] {
            // With neither supplier field checked, nothing is sent in either mode.
            if (!Field1171.use->isChecked() && !Field1225.use->isChecked())
                return;
            DocumentMode() ? SendSupplierDataDocument() : SendSupplierDataPosition();
        });
    });
    form.Finish();
    // Clicking either radio button refreshes which controls are enabled. The first call matches
    // the default, in which rbPosition is checked.
    for (QRadioButton *rb : {rbPosition, rbDocument})
        connect(rb, &QRadioButton::clicked, this, [this] { UpdateView(); });
    UpdateView();
}

bool TfmFNAgent::DocumentMode() const { return rbDocument->isChecked(); }

// Supplier INN, its button and field 1225 are sent only by the item routines, so they are disabled
// in document mode. If no button named btnSendSupplierINN is found, only the fields are switched.
void TfmFNAgent::UpdateView()
{
    const bool position = !DocumentMode();
    FieldSupplierINN.edit->setEnabled(position);
    FieldSupplierINN.use->setEnabled(position);
    if (auto *button = findChild<QPushButton *>(QStringLiteral("btnSendSupplierINN")))
        button->setEnabled(position);
    Field1225.edit->setEnabled(position);
    Field1225.use->setEnabled(position);
}

// Checkbox i sets bit i. For example, boxes 0 and 6 checked give 1 | 64 = 65.
int TfmFNAgent::GetAgentSign() const
{
    int sign = 0;
    for (int bit = 0; bit < chkAgentSign.size(); ++bit)
        if (chkAgentSign[bit]->isChecked())
            sign |= 1 << bit;
    return sign;
}

namespace {

QStringList FieldValues(const TfmFNAgent::TAgentField &field)
{
    // A multi field yields the comma-separated parts from CommaTextParts. Any other field yields
    // exactly one value, even when its text is empty.
    return field.multi ? CommaTextParts(field.edit->text()) : QStringList{field.edit->text()};
}

// The tag number, type and integer value must all be set on the driver before the send call that
// follows.
void SignTag(TDriver &d, int tag, int sign)
{
    d.setTagNumber(tag);
    d.setTagType(kTagByte);
    d.setTagValueInt(sign);
}

} // namespace

// Must be called between BeginSTLVTag and SendSTLVTagOperation. A multi field with two numbers
// adds two tags with the same number.
void TfmFNAgent::AddField(const TAgentField &field)
{
    for (const QString &value : FieldValues(field))
        Driver().AddTagStr(field.tag, value);
}

// Each value goes out as a separate document tag, so "a,b" in edt1073 sends tag 1073 twice.
void TfmFNAgent::SendField(const TAgentField &field)
{
    for (const QString &value : FieldValues(field))
        Driver().SendTagStr(field.tag, value);
}

void TfmFNAgent::SendAgentSignPosition()
{
    TDriver &d = Driver();
    // The item variant sends the sign as tag 1222 with FNSendTagOperation; the document variant
    // below sends it as 1057 with FNSendTag.
    SignTag(d, 1222, GetAgentSign());
    Check(d.FNSendTagOperation());
}

void TfmFNAgent::SendAgentSignDocument()
{
    TDriver &d = Driver();
    SignTag(d, 1057, GetAgentSign());
    Check(d.FNSendTag());
}

void TfmFNAgent::SendAgentDataPosition()
{
    // With no field checked, returns early so that no empty 1223 structure is begun.
    const bool any = std::any_of(AgentFields.cbegin(), AgentFields.cend(),
                                 [](const TAgentField &f) { return f.use->isChecked(); });
    if (!any)
        return;
    Driver().BeginSTLVTag(1223);
    for (const TAgentField &field : AgentFields)
        if (field.use->isChecked())
            AddField(field);
    Driver().SendSTLVTagOperation(1223);
}

void TfmFNAgent::SendAgentDataDocument()
{
    // No structure and no early return here: each checked field is sent separately.
    for (const TAgentField &field : AgentFields)
        if (field.use->isChecked())
            SendField(field);
}

void TfmFNAgent::SendSupplierINN()
{
    if (!FieldSupplierINN.use->isChecked())
        return;
    // Sent as tag 1226 of the current item, and only when its checkbox is ticked.
    Driver().SendTagStrOperation(1226, FieldSupplierINN.edit->text());
}

void TfmFNAgent::SendSupplierDataPosition()
{
    // Only the checked fields among 1171 and 1225 are added between opening and sending structure
    // 1224.
    Driver().BeginSTLVTag(1224);
    if (Field1171.use->isChecked())
        AddField(Field1171);
    if (Field1225.use->isChecked())
        AddField(Field1225);
    Driver().SendSTLVTagOperation(1224);
}

void TfmFNAgent::SendSupplierDataDocument()
{
    // In document mode only field 1171 is sent; 1225 is not.
    if (Field1171.use->isChecked())
        SendField(Field1171);
}
