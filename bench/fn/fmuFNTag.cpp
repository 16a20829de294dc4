/*
 * Sends one fiscal tag of a chosen number and type to the driver, or reads a tag's description.
 * The chosen type selects, through the TField bits in kTypes, which value fields UpdateControls
 * enables. UpdateDrvObject then copies the number, the type and only the enabled fields to the
 * driver, so UpdateControls must reflect the current type before a send. The description button
 * fills the type, length and description from the device and re-runs UpdateControls to match the
 * returned type.
 */
#include "fmuFNTag.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "untFNForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

namespace {

// The value fields a type uses.
enum TField { fInt = 1, fStr = 2, fFVLN = 4, fBin = 8, fLength = 16, fDate = 32 };

// Holds the list text, the code sent to the driver as the tag type, and the TField bits for the
// value fields that type uses.
struct TTagTypeItem {
    const char *text;
    int code;
    int fields;
};

// Codes 4 and 10 are absent, and code 11 sits after 3 in the list. STLV and ByteArray set no field
// bits, so for them only the number and type are sent.
const TTagTypeItem kTypes[] = {
    {"0. Тип Byte", 0, fInt},
    {"1. Тип Uint16", 1, fInt},
    {"2. Тип UInt32", 2, fInt},
    {"3. Тип VLN", 3, fBin | fLength},
    {"11. Тип FVLN", 11, fFVLN | fLength},
    {"5. Тип \"битовое поле\"", 5, fBin | fLength},
    {"6. Тип UnixTime\"", 6, fDate},
    {"7. Тип \"строка\"\"", 7, fStr},
    {"8. Тип STLV", 8, 0},
    {"9. Тип ByteArray", 9, 0},
};

// Returns 0 for a code not in kTypes, which disables every value field; for example, a type
// returned by the device that is not listed.
int FieldsOf(int code)
{
    for (const TTagTypeItem &item : kTypes)
        if (item.code == code)
            return item.fields;
    return 0;
}

// A disabled edit shows the button face, an enabled one the window colour.
void EnableEdtControl(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    edit->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

} // namespace

TfmFNTag::TfmFNTag(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFNTag"));
    setWindowTitle(GetRes("Теги ОФД"));
    TFieldForm form(this);
    edtTagNumber = form.Edit("edtTagNumber", "Номер тега:", QStringLiteral("0"), "TagNumber");
    TCodedItems types;
    for (const TTagTypeItem &item : kTypes)
        types.append({item.text, item.code});
    cbTagType = form.CodedCombo("cbTagType", "Тип тега:", types, "TagType");
    edtTagValueInt = form.Edit("edtTagValueInt", "Значение тега целое:", QStringLiteral("0"), "TagValueInt");
    edtTagValueStr = form.Edit("edtTagValueStr", "Значение тега строка:", QStringLiteral(" "), "TagValueStr");
    edtTagVAlueFVLN = form.Edit("edtTagVAlueFVLN", "Значение тега FVLN:", QStringLiteral("0"), "TagValueFVLND");
    edtTagValueBin = form.Edit("edtTagValueBin", "Значение тега BIN:", QStringLiteral("0"), "TagValueBin");
    edtTagValueLength = form.Edit("edtTagValueLength", "Длина значеня тега, байт:", QStringLiteral("0"), "TagValueLength");
    dtPickerDate = form.Date("dtPickerDate", "Значение тега дата и время:");
    dtPickerTime = form.Time("dtPickerTime", "");
    edtTagDescription = form.Edit("edtTagDescription", "Описание:", QString(), "TagDescription");
    edtTagDescription->setReadOnly(true);
    form.Button("btnSendTag", "Отправить тег", "FNSendTag", [this] { btnSendTagClick(); });
    form.Button("btnSendTagOperation", "Отпр. тег привязанный к операции", "FNSendTagOperation",
                [this] { btnSendTagOperationClick(); });
    form.Button("btnGetTagDescription", "Получить описание тега", "FNGetTagDescription",
                [this] { btnGetTagDescriptionClick(); });
    form.Button("btnCurrentDateTime", "Текущие дата и время", nullptr, [this] { btnCurrentDateTimeClick(); });
    form.Finish();
    // Re-evaluates the fields on every type change. The direct call below sets the initial state,
    // because no change signal fires for the starting selection.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    UpdateControls();
}

void TfmFNTag::UpdateControls()
{
    // A type the list does not hold (none selected) enables no value field.
    const int fields = cbTagType->currentIndex() < 0 ? 0 : FieldsOf(ItemCode(cbTagType));
    EnableEdtControl(edtTagValueInt, fields & fInt);
    EnableEdtControl(edtTagValueStr, fields & fStr);
    EnableEdtControl(edtTagVAlueFVLN, fields & fFVLN);
    EnableEdtControl(edtTagValueBin, fields & fBin);
    EnableEdtControl(edtTagValueLength, fields & fLength);
    // The date pickers are only enabled or disabled; their background role is not changed.
    dtPickerDate->setEnabled(fields & fDate);
    dtPickerTime->setEnabled(fields & fDate);
}

void TfmFNTag::UpdateDrvObject()
{
    TDriver &d = Driver();
    d.setTagNumber(StrToInt(edtTagNumber->text()));
    d.setTagType(ItemCode(cbTagType));
    if (edtTagValueInt->isEnabled())
        d.setTagValueInt(int(quint32(StrToInt64(edtTagValueInt->text()))));
    if (edtTagValueStr->isEnabled())
        d.setTagValueStr(edtTagValueStr->text());
    if (edtTagVAlueFVLN->isEnabled())
        d.setTagValueFVLND(StrToFloat(edtTagVAlueFVLN->text()));
    // The integer is turned into as many bytes as the length edit gives. Every type with fBin also
    // has fLength, so the length edit is enabled whenever this runs.
    if (edtTagValueBin->isEnabled())
        d.setTagValueBin(BytesToString(IntToBin(StrToInt64(edtTagValueBin->text()),
                                                StrToInt(edtTagValueLength->text()))));
    if (dtPickerDate->isEnabled())
        d.setTagValueDateTime(DriverDateTime(dtPickerDate->date(), dtPickerTime->time()));
    if (edtTagValueLength->isEnabled())
        d.setTagValueLength(StrToInt(edtTagValueLength->text()));
}

// Fields are copied to the driver first, so the send uses the values currently on screen.
void TfmFNTag::btnSendTagClick()
{
    RunOperation([this] {
        UpdateDrvObject();
        Driver().FNSendTag();
    });
}

void TfmFNTag::btnSendTagOperationClick()
{
    RunOperation([this] {
        UpdateDrvObject();
        Driver().FNSendTagOperation();
    });
}

// Sends only the tag number. The returned type is selected in the combo and UpdateControls is
// called explicitly so the enabled fields match it, then the length and description are shown.
void TfmFNTag::btnGetTagDescriptionClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        d.setTagNumber(StrToInt(edtTagNumber->text()));
        Check(d.FNGetTagDescription());
        SelectCode(cbTagType, d.TagType());
        UpdateControls();
        edtTagValueLength->setText(QString::number(d.TagValueLength()));
        edtTagDescription->setText(d.TagDescription());
    });
}

// Both pickers are set from a single reading, so the date and time belong to the same moment.
void TfmFNTag::btnCurrentDateTimeClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    dtPickerDate->setDate(now.date());
    dtPickerTime->setTime(now.time());
}
