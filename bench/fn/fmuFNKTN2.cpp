/*
 * Builds a page for checking marking codes and for handling the fiscal storage's notifications,
 * writing every result into the memResult memo through FLines. The top fields set the item status
 * and the quantity; UpdateForm enables or disables them to match the status, and UpdateOSU ties
 * product-code extraction to the OSU flag. The send and check buttons set the barcode and options
 * on the shared driver and report the results through AddCheckLines. The remaining buttons query
 * the work and exchange status, read notifications block by block or whole, and confirm a read
 * with the number and CRC that ReadNotification fills in.
 */
#include "fmuFNKTN2.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "SysUtils.h"
#include "fmuFN.h"
#include "untCRC.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untGS1.h"
#include "untKTNCodes.h"
#include "untNotificationBlocks.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Tags that CheckTags encodes: the measure unit, the quantity, and a fraction container that holds
// a numerator and a denominator.
enum : int { kTagMeasureUnit = 2108, kTagQuantity = 1023, kTagFraction = 1291, kTagNumerator = 1293,
             kTagDenominator = 1294 };
// Tag type codes passed to setTagType next to each tag number in CheckTags.
enum : int { kTypeByte = 0, kTypeVLN = 3, kTypeSTLV = 8, kTypeFVLN = 11 };

// Sample marking code preloaded into the barcode memo, with group separators written in the marked
// form the page's label describes.
const char kSampleCode[] = "010464006151603721<0x1D>5(rMHpMeWC&'s<0x1D>91EE10\n"
                           "<0x1D>92bzl1UsbLBN4Hfy3kH3ShcBOvrJ9NDsRKfVI6GUxMTJE=";

QString Num(int value) { return QString::number(value); }

} // namespace

// FLines is first built without a memo because memResult does not exist yet; it is reassigned
// after the memo is created further down.
TfmFNKTN2::TfmFNKTN2(QWidget *parent) : TPage(parent), FLines(nullptr, FNMemoWidths)
{
    setObjectName(QStringLiteral("fmFNKTN2"));
    setWindowTitle(GetRes("КТ 2"));
    TFieldForm form(this);
    auto *lblBarcode = new QLabel(
        GetRes("Данные штрихкода. Символ 0x1D следует записать как <0x1D>. При вставке в поле ввода заменяется "
               "автоматически"),
        form.Content());
    lblBarcode->setWordWrap(true);
    form.Wide(lblBarcode);
    memBarcode = CreateCodeMemo(form.Content(), true);
    memBarcode->setToolTip(QStringLiteral("BarCode"));
    memBarcode->setPlainText(QString::fromLatin1(kSampleCode));
    form.Wide(memBarcode);
    form.Wide(CreateModeButtons(form.Content(), rbASCII, rbHEX));
    cbItemStatus = form.Combo("cbItemStatus", "Планируемый статус:",
                              {"1. Штучный товар, реализован", "2. Мерный товар, в стадии реализации",
                               "3. Штучный товар, возвращен", "4. Часть товара, возвращена",
                               "5. Штучный товар, в стадии реализации", "6. Мерный товар, реализован"},
                              "ItemStatus");
    // No status is selected at the start, so currentIndex()+1 gives 0; with 0 the quantity, unit
    // and fraction fields all stay disabled.
    cbItemStatus->setCurrentIndex(-1);
    cbMeasureUnit = form.CodedCombo("cbMeasureUnit", "Мера количества:", kMeasureUnits, "MeasureUnit");
    edtQuantity = form.Edit("edtQuantity", "Количество:", QStringLiteral("1"), "Quantity");
    chkDivisionalQuantity = form.Check("chkDivisionalQuantity", "Дробное кол-во (ФФД 1.2):", false,
                                       "DivisionalQuantity");
    form.Wide(chkDivisionalQuantity);
    edtNumerator = form.Edit("edtNumerator", "Числитель:", QStringLiteral("1"), "Numerator", 0, true);
    edtDenominator = form.Edit("edtDenominator", "Знаменатель:", QStringLiteral("1"), "Denominator", 0, true);
    chkOSUSign = form.Check("chkOSUSign", "Признак ОСУ", false, "MCOSUSign");
    form.Wide(chkOSUSign);
    chkSeparateKT = form.Check("chkSeparateKT", "Выделять КТ из КМ");
    form.Wide(chkSeparateKT);
    edtNotificationNumber = form.Edit("edtNotificationNumber", "№", QStringLiteral("1"), "NotificationNumber");
    edtCheckSum = form.Edit("edtCheckSum", "CRC", QStringLiteral("1"), "CheckSum");
    auto *lblArchive = new QLabel(GetRes("Выгрузка уведомлений на закладке \"Архив ФН\""), form.Content());
    form.Wide(lblArchive);

    form.Button("btnFNSendItemBarcode", "Передать и распознать КТ", "FNSendItemBarcode",
                [this] { btnFNSendItemBarcodeClick(); });
    form.Button("btnFNCheckItemBarcode", "Проверить код маркировки", "FNCheckItemBarcode",
                [this] { btnFNCheckItemBarcodeClick(); });
    form.Button("btnFNAcceptMakringCode", "Принять КМ", "FNAcceptMakringCode",
                [this] { Decide(&TDriver::FNAcceptMakringCode); });
    form.Button("btnFNDeclineMarkingCode", "Отвергнуть КМ", "FNDeclineMarkingCode",
                [this] { Decide(&TDriver::FNDeclineMarkingCode); });
    form.Button("btnFNMarkingClearBuffer", "Очистить рез-ты проверок КМ", "FNMarkingClearBuffer", [this] {
        RunOperation([this] {
            FLines.Clear();
            Check(Driver().FNMarkingClearBuffer());
        });
    });
    form.Button("btnFNGetMarkingCodeWorkStatus", "Запрос статуса по работе с КМ", "FNGetMarkingCodeWorkStatus",
                [this] { btnFNGetMarkingCodeWorkStatusClick(); });
    form.Button("btnFNGetKMServerExchangeStatus", "Получить сост. передачи увед.", "FNGetKMServerExchangeStatus",
                [this] { btnFNGetKMServerExchangeStatusClick(); });
    form.Button("btnFNBeginReadNotifications", "Начать чтение уведомлений", "FNBeginReadNotifications",
                [this] { btnFNBeginReadNotificationsClick(); });
    form.Button("btnFNReadNotificationBlock", "Прочитать блок уведомления", "FNReadNotificationBlock",
                [this] { btnFNReadNotificationBlockClick(); });
    form.Button("btnReadNotification", "Прочитать уведомление", nullptr, [this] { ReadNotification(); });
    form.Button("btnFNConfirmNotificationRead", "Подтвердить выгрузку", "FNConfirmNotificationRead",
                [this] { btnFNConfirmNotificationReadClick(); });
    memResult = CreateMemo(this, QStringLiteral("memResult"));
    form.Finish(memResult);
    FLines = TMemoLines(memResult, FNMemoWidths);

    connect(cbItemStatus, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    connect(chkDivisionalQuantity, &QCheckBox::clicked, this, [this] { UpdateForm(); });
    connect(chkOSUSign, &QCheckBox::clicked, this, [this] { UpdateOSU(); });
    UpdateForm();
    UpdateOSU();
}

void TfmFNKTN2::UpdatePage()
{
    UpdateForm();
    UpdateOSU();
}

void TfmFNKTN2::UpdateForm()
{
    // Status is the 1-based item from the combo. For example, status 2 with the fraction box
    // unchecked enables the unit and the quantity, while status 6 with the box checked enables
    // only the numerator and the denominator.
    const int status = cbItemStatus->currentIndex() + 1;
    const bool measured = status == 2 || status == 4;
    // Status 5 forces the fraction box on and locks it; every other status unlocks it but keeps
    // its current check state.
    if (status == 5) {
        chkDivisionalQuantity->setChecked(true);
        chkDivisionalQuantity->setEnabled(false);
    } else {
        chkDivisionalQuantity->setEnabled(true);
    }
    const bool divisional = chkDivisionalQuantity->isChecked();
    cbMeasureUnit->setEnabled(measured);
    edtQuantity->setEnabled(measured && !divisional);
    const bool fraction = divisional && (measured || status == 5 || status == 6);
    edtNumerator->setEnabled(fraction);
    edtDenominator->setEnabled(fraction);
}

void TfmFNKTN2::UpdateOSU()
{
    // Extracting the product code needs the OSU flag. Unchecking the box when it is disabled keeps
    // a stale choice from staying set while it is locked.
    chkSeparateKT->setEnabled(chkOSUSign->isChecked());
    if (!chkSeparateKT->isEnabled())
        chkSeparateKT->setChecked(false);
}

void TfmFNKTN2::SetBarcode(TDriver &d)
{
    // HEX text is passed as it is; ASCII text first goes through UnmarkSeparators, to match the
    // marked separators that the label tells the user to type.
    const QString text = CodeText(memBarcode);
    if (rbHEX->isChecked())
        d.setBarcodeHex(text);
    else
        d.setBarCode(UnmarkSeparators(text));
}

void TfmFNKTN2::AddCheckingStatus(const QString &label, int status)
{
    // Writes the status number, then one memo line for each text that KMServerCheckingStatusToStr
    // returns for it.
    FLines.Add(label + Num(status));
    for (const QString &line : KMServerCheckingStatusToStr(status))
        FLines.Add(line);
}

void TfmFNKTN2::AddCheckLines(TDriver &d, const QString &reasonLabel)
{
    const int local = d.CheckItemLocalResult();
    FLines.Add(GetRes("Статус локальной проверки    : ") + Num(local) + CheckItemLocalResultToStr(local));
    const int error = d.CheckItemLocalError();
    FLines.Add(GetRes("Результат локальной проверки : ") + Num(error) + QStringLiteral(", ")
               + CheckItemLocalErrorToStr(error));
    const int kind = d.MarkingType2();
    FLines.Add(GetRes("Распознанный тип КМ          : ") + Num(kind) + QStringLiteral(", ") + MarkingType2ToStr(kind));
    const int answer = d.KMServerErrorCode();
    // A server code of -1 leaves only the three local-check lines. Code 0 adds the checking status
    // and the server's TLV reply, and code 32 adds a reason under the label the caller passes in.
    if (answer == -1)
        return;
    FLines.Add(GetRes("Код ответа ФН на команду онлайн-проверки: ") + Num(answer) + QStringLiteral(", ")
               + KMServerErrorCodeToStr(answer));
    if (answer == 0) {
        AddCheckingStatus(GetRes("Результат проверки КМ        : "), d.KMServerCheckingStatus());
        FLines.Add(GetRes("Реквизиты ответа сервера     : ") + d.TLVDataHex());
    } else if (answer == 32) {
        const int reason = d.KMServerCheckingStatus();
        FLines.Add(reasonLabel + Num(reason) + QStringLiteral(", ") + ReasonErrorToStr(reason));
    }
}

void TfmFNKTN2::btnFNSendItemBarcodeClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        // The OSU flag is set before the barcode, and any product code cut from it replaces the
        // barcode that SetBarcode wrote.
        d.setMCOSUSign(chkOSUSign->isChecked());
        SetBarcode(d);
        if (chkOSUSign->isChecked() && chkSeparateKT->isChecked()) {
            // The product code cut from the marking code; the full code stays
            // when it cannot be cut.
            try {
                const QString gtin = GetGTIN(d.BarCode());
                if (!gtin.isEmpty())
                    d.setBarCode(gtin);
            } catch (const Exception &) {
            }
        }
        // A nonzero result ends the operation without Check, so the memo stays empty instead of
        // showing the recognized type.
        if (d.FNSendItemBarcode() != 0)
            return;
        FLines.Add(GetRes("Распознанный тип КТ: ") + MarkingTypeName(d.MarkingType(), d.MarkingTypeEx()));
        AddCheckLines(d, GetRes("Причина ошибки               : "));
    });
}

// Builds the hex string of the measured-item tags sent with a check: the unit as a byte, the
// quantity as FVLN (always 1.0 when fractional) and, for a fractional quantity, a fraction STLV
// holding the numerator and the denominator.
QString TfmFNKTN2::CheckTags(TDriver &d)
{
    const bool divisional = chkDivisionalQuantity->isChecked();
    const double quantity = divisional ? 1.0 : StrToFloat(edtQuantity->text());
    const auto tlv = [&d](int tag, int type) {
        d.setTagNumber(tag);
        d.setTagType(type);
    };
    tlv(kTagMeasureUnit, kTypeByte);
    d.setTagValueInt(ItemCode(cbMeasureUnit));
    Check(d.GetTagAsTLV());
    QString text = d.TLVDataHex();
    tlv(kTagQuantity, kTypeFVLN);
    d.setTagValueFVLND(quantity);
    Check(d.GetTagAsTLV());
    text += d.TLVDataHex();
    if (divisional) {
        tlv(kTagFraction, kTypeSTLV);
        // The fraction tag must be current before FNBeginSTLVTag; each FNAddTag then adds the
        // child tag that was set just before it.
        d.FNBeginSTLVTag();
        tlv(kTagNumerator, kTypeVLN);
        d.setTagValueVLN(edtNumerator->text());
        d.FNAddTag();
        tlv(kTagDenominator, kTypeVLN);
        d.setTagValueVLN(edtDenominator->text());
        d.FNAddTag();
        // The tag number and type are set back to the fraction, because adding the denominator
        // left them on that child's values; GetTagAsTLV encodes the tag that is current.
        tlv(kTagFraction, kTypeSTLV);
        Check(d.GetTagAsTLV());
        text += d.TLVDataHex();
    }
    return text;
}

void TfmFNKTN2::btnFNCheckItemBarcodeClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        const int status = cbItemStatus->currentIndex() + 1;
        const bool measured = status == 2 || status == 4;
        // A quantity that is no number ends the check before the driver is called.
        if (measured && !chkDivisionalQuantity->isChecked())
            StrToFloat(edtQuantity->text());
        d.setItemStatus(status);
        // The TLV data is cleared first so that tags left from an earlier measured check are not
        // sent with a piece-goods status.
        d.setTLVDataHex(QString());
        if (measured) {
            const QString tags = CheckTags(d);
            d.setTLVDataHex(tags);
        }
        d.setMCCheckWithOSU(chkOSUSign->isChecked());
        SetBarcode(d);
        Check(d.FNCheckItemBarcode());
        // A local result of -1 returns without printing any check lines.
        if (d.CheckItemLocalResult() == -1)
            return;
        AddCheckLines(d, GetRes("Причина ошибки             : "));
    });
}

// Shared by the accept and decline buttons: it calls the given driver method through a member
// pointer, then prints the saved checking status.
void TfmFNKTN2::Decide(int (TDriver::*method)())
{
    RunOperation([this, method] {
        FLines.Clear();
        TDriver &d = Driver();
        Check((d.*method)());
        AddCheckingStatus(GetRes("Сохраненный результат проверки КМ: "), d.KMServerCheckingStatus());
    });
}

void TfmFNKTN2::btnFNGetMarkingCodeWorkStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNGetMarkingCodeWorkStatus());
        // Formats one memo line as the translated label, the number, a comma and the decoded text.
        const auto coded = [this](const char *label, int value, const QString &text) {
            FLines.Add(GetRes(label) + Num(value) + QStringLiteral(", ") + text);
        };
        coded("Состояние проверки КМ               : ", d.MCCheckStatus(), MCCheckStatusToStr(d.MCCheckStatus()));
        coded("Сост. по форм. уведомления          : ", d.MCNotificationStatus(),
              MCNotificationStatusToStr(d.MCNotificationStatus()));
        FLines.Add(GetRes("Флаги разрешения команд работы с КМ : ") + Num(d.MCCommandFlags()));
        FLines.Add(GetRes("Кол-во сохр. результатов проверки КМ: ") + Num(d.MCCheckResultSavedCount()));
        FLines.Add(GetRes("Кол-во КМ, вкл. в уведомление о реализации: ") + Num(d.MCRealizationCount()));
        coded("Заполнение области хранения уведомлений   : ", d.MCStorageSize(), MCStorageSizeToStr(d.MCStorageSize()));
        FLines.Add(GetRes("Количество уведомлений в очереди: ") + Num(d.MessageCount()));
    });
}

void TfmFNKTN2::btnFNGetKMServerExchangeStatusClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNGetKMServerExchangeStatus());
        AddKMServerExchangeLines(FLines, d);
    });
}

void TfmFNKTN2::btnFNBeginReadNotificationsClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNBeginReadNotifications());
        FLines.Add(GetRes("Количество уведомлений    : ") + Num(d.NotificationCount()));
        FLines.Add(GetRes("Номер первого уведомления : ") + Num(d.NotificationNumber()));
        FLines.Add(GetRes("Размер первого уведомления: ") + Num(d.NotificationSize()));
    });
}

void TfmFNKTN2::btnFNReadNotificationBlockClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        Check(d.FNReadNotificationBlock());
        FLines.Add(GetRes("Номер текущего уведомления   : ") + Num(d.NotificationNumber()));
        FLines.Add(GetRes("Смещение текущего уведомления: ") + Num(d.DataOffset()));
        FLines.Add(GetRes("Размер текущего уведомления  : ") + Num(d.NotificationSize()));
        FLines.Add(GetRes("Блок данных                  : "));
        FLines.Add(StrToHex(StringToBytes(d.DataBlock())));
    });
}

// The blocks of one notification, from its start; no checksum when the
// reading ended with no data left.
void TfmFNKTN2::ReadNotification()
{
    RunOperation([this] {
        FLines.Clear();
        const TNotificationBlocks read = ReadNotificationBlocks(Driver());
        // The CRC stays 0 unless the block reading completed, and it is copied into the CRC field
        // so that the confirm button sends it.
        const int crc = read.Complete() ? NotificationCRC(read.data) : 0;
        FLines.Add(GetRes("Уведомление: ") + Num(read.number));
        FLines.Add(GetRes("CRC: ") + Num(crc));
        FLines.Add(GetRes("Данные:"));
        FLines.Add(StrToHex(read.data));
        edtNotificationNumber->setText(Num(read.number));
        edtCheckSum->setText(Num(crc));
    });
}

void TfmFNKTN2::btnFNConfirmNotificationReadClick()
{
    RunOperation([this] {
        FLines.Clear();
        TDriver &d = Driver();
        // Confirmation uses the fields as they stand, whether ReadNotification filled them in or
        // the user typed them; StrToInt is applied to both.
        d.setNotificationNumber(StrToInt(edtNotificationNumber->text()));
        d.setCheckSum(StrToInt(edtCheckSum->text()));
        Check(d.FNConfirmNotificationRead());
    });
}
