/*
 * Runs the payment manager page: a form with the amount, the two payment IDs and the cash-register
 * link, a log memo with a QR paint box beside it, and a column of buttons that each call one
 * driver payment method. Each click writes its inputs to the shared driver and calls the method
 * through Check. It then copies the returned IDs, status and processing response into the edits
 * and the log. DrawQr keeps FQRCode as the text of the QR code last shown, and printing sends that
 * text to the register as a 2D barcode, then restores the driver's BarCode. UpdatePage and
 * UpdateObject copy the link between its edit and the driver.
 */
#include "fmuPayMan.h"

#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untQrCode.h"
#include "untTextPrint.h"
#include "untUtil.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The side of the QR code's paint box.
constexpr int kQrBoxSize = 200;
// Characters a printed line takes when the font's metrics cannot be read.
constexpr int kDefaultPrintWidth = 40;

} // namespace

// Fixed square size, so QrDrawRect always gets a kQrBoxSize by kQrBoxSize box from size().
TQrPaintBox::TQrPaintBox(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kQrBoxSize, kQrBoxSize);
}

// Stores the image and schedules a repaint; the image is drawn only in paintEvent.
void TQrPaintBox::SetBitmap(const QImage &bitmap)
{
    FBitmap = bitmap;
    update();
}

void TQrPaintBox::paintEvent(QPaintEvent *)
{
    // Before any bitmap is set, nothing is painted, not even the white ground.
    if (FBitmap.isNull())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Smoothing is off, so each one-pixel module scales to a hard-edged square; a 25-pixel bitmap
    // in the 200 box is drawn 8 times larger.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QrDrawRect(size(), FBitmap.size()), FBitmap);
}

TfmPayMan::TfmPayMan(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPayMan"));
    setWindowTitle(QStringLiteral("Pay Manager"));

    TTextForm form(this);
    QWidget *c = form.Content();
    edtSum = CreateLineEdit(c, "edtSum", QStringLiteral("10.50"), "Summ1");
    form.Row(GetRes("Сумма, руб:"), edtSum);
    edtServerPaymentID = CreateLineEdit(c, "edtServerPaymentID", QString(), "PayManServerPaymentID");
    form.Row(GetRes("ID платежа на сервере:"), edtServerPaymentID);
    edtClientPaymentID = CreateLineEdit(c, "edtClientPaymentID", QString(), "PayManClientPaymentID");
    form.Row(GetRes("ID платежа Клиента:"), edtClientPaymentID);
    edtCashRegisterCode = CreateLineEdit(c, "edtCashRegisterCode", QString(), "PayManCashRegisterCode");
    form.Row(GetRes("Кассовая ссылка:"), edtCashRegisterCode);

    // The log with the QR code beside it.
    auto *lower = new QWidget(this);
    lower->setProperty("layoutOnly", true);
    auto *row = new QHBoxLayout(lower);
    row->setContentsMargins(0, 0, 0, 0);
    memResult = CreateMemo(lower, QStringLiteral("memResult"));
    pbQr = new TQrPaintBox(lower);
    pbQr->setObjectName(QStringLiteral("pbQr"));
    row->addWidget(memResult, 1);
    row->addWidget(pbQr, 0, Qt::AlignTop);

    auto *buttons = new QVBoxLayout;
    // Creates a button and adds it to the column in call order; the driver method name goes along,
    // or an empty string when the name is null.
    const auto button = [&](QPushButton *&b, const char *name, const QString &caption, const char *method) {
        b = CreateButton(this, QLatin1String(name), caption, method ? QLatin1String(method) : QString());
        buttons->addWidget(b);
    };
    button(btnCreatePayData, "btnCreatePayData", GetRes("Создать оплату"), "PayManCreatePayData");
    button(btnCreateCashRegisterCode, "btnCreateCashRegisterCode", GetRes("Создать кассовую ссылку"),
           "PayManCreateCashRegisterCode");
    button(btnCreatePayDataByCode, "btnCreatePayDataByCode", GetRes("Создать оплату по ссылке"),
           "PayManCreatePayDataByCode");
    button(btnShowCashRegisterCode, "btnShowCashRegisterCode", GetRes("Показать кассовую ссылку"), nullptr);
    button(btnGetPayStatus, "btnGetPayStatus", GetRes("Проверить статус"), "PayManGetPayStatus");
    button(btnCancel, "btnCancel", GetRes("Отмена операции"), "PayManCancel");
    button(btnRefund, "btnRefund", GetRes("Возврат"), "PayManRefund");
    button(btnPrintQr, "btnPrintQr", GetRes("Распечатать QR на ККТ"), "LoadAndPrint2DBarcode");
    FormWithButtons(this, c, buttons, lower);

    BindOperation(btnCreatePayData, &TfmPayMan::btnCreatePayDataClick);
    BindOperation(btnCreateCashRegisterCode, &TfmPayMan::btnCreateCashRegisterCodeClick);
    BindOperation(btnCreatePayDataByCode, &TfmPayMan::btnCreatePayDataByCodeClick);
    BindOperation(btnGetPayStatus, &TfmPayMan::btnGetPayStatusClick);
    BindOperation(btnCancel, &TfmPayMan::btnCancelClick);
    BindOperation(btnRefund, &TfmPayMan::btnRefundClick);
    // The print button is also given HasQr, which is true only once DrawQr has accepted some text.
    BindOperation(btnPrintQr, &TfmPayMan::btnPrintQrClick, &TfmPayMan::HasQr);
    // Showing the link calls no driver method: no operation, the buttons stay.
    connect(btnShowCashRegisterCode, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnShowCashRegisterCodeClick(); }, this); });
}

// Codes 1 to 9 each have a name; any other code, 0 or 10 for instance, gets the unknown name.
QString TfmPayMan::StatusCodeToStr(int status)
{
    switch (status) {
    case 1: return GetRes("новый");
    case 2: return GetRes("создан в процессинге");
    case 3: return GetRes("в процессе выполнения в процессинге");
    case 4: return GetRes("успешно выполнен");
    case 5: return GetRes("ошибка");
    case 6: return GetRes("отменен");
    case 7: return GetRes("частично возвращен");
    case 8: return GetRes("возвращен полностью");
    case 9: return GetRes("в процессе возврата");
    default: return GetRes("Неизвестный");
    }
}

// Reads the link the driver holds into its edit; UpdateObject copies it the other way.
void TfmPayMan::UpdatePage()
{
    TDriverOperation operation;
    edtCashRegisterCode->setText(operation->PayManCashRegisterCode());
}

void TfmPayMan::UpdateObject()
{
    TDriverOperation operation;
    operation->setPayManCashRegisterCode(edtCashRegisterCode->text());
}

void TfmPayMan::DrawQr(const QString &text)
{
    // An empty text leaves both FQRCode and the shown bitmap as they were.
    if (text.isEmpty())
        return;
    const QImage bitmap = QrCodeBitmap(text);
    // QrCodeBitmap gives a null image when the encoder refuses the text; FQRCode then keeps the
    // last accepted text, so printing still prints the code on screen.
    if (bitmap.isNull()) {
        ShowError(GetRes("Текст не помещается в QR-код: слишком длинный."), this);
        return;
    }
    // Set only after the bitmap exists, so FQRCode always matches the code shown.
    FQRCode = text;
    pbQr->SetBitmap(bitmap);
}

void TfmPayMan::AddLine(const QString &line)
{
    memResult->appendPlainText(line);
}

// Fills both ID edits from the driver after a create call; refund later reads the server ID back
// from its edit.
void TfmPayMan::AddPaymentIds()
{
    TDriver &d = Driver();
    edtServerPaymentID->setText(d.PayManServerPaymentID());
    edtClientPaymentID->setText(d.PayManClientPaymentID());
}

void TfmPayMan::AddStatusLine()
{
    const int status = Driver().PayManPayStatus();
    // Status 4, for example, logs as "Pay status:4 [" followed by its name and "]".
    AddLine(QStringLiteral("Pay status:%1 [%2]").arg(status).arg(StatusCodeToStr(status)));
}

void TfmPayMan::AddResponseLine(const QString &caption)
{
    AddLine(caption + Driver().PayManProcessingResponse());
}

void TfmPayMan::SetAmount()
{
    // Parsed from the edit on every call, so a changed amount takes effect at the next click.
    Driver().setSumm1(GetSumm(edtSum->text(), QStringLiteral("Summ1")));
}

void TfmPayMan::btnCreatePayDataClick()
{
    AddLine(QStringLiteral("CREATE PAY DATA"));
    // The old IDs are cleared before the call, so the edits never show an earlier payment's IDs
    // next to this payment's log.
    edtServerPaymentID->clear();
    edtClientPaymentID->clear();
    SetAmount();
    TDriver &d = Driver();
    Check(d.PayManCreatePayData());
    AddPaymentIds();
    // The QR code is drawn from the driver's BarCode as it stands after the create call.
    DrawQr(d.BarCode());
    AddResponseLine(QStringLiteral("Processing response: "));
}

void TfmPayMan::btnCreateCashRegisterCodeClick()
{
    // Cleared before the call, so an earlier link does not stay in the edit once this click has
    // started.
    edtCashRegisterCode->clear();
    TDriver &d = Driver();
    Check(d.PayManCreateCashRegisterCode());
    // DrawQr refuses a link that is too long for a QR code and shows a message, but the edit and
    // the saved parameters still get the link.
    DrawQr(d.PayManCashRegisterCode());
    edtCashRegisterCode->setText(d.PayManCashRegisterCode());
    d.SaveParams();
    AddResponseLine(QStringLiteral("Processing response: "));
}

void TfmPayMan::btnCreatePayDataByCodeClick()
{
    AddLine(QStringLiteral("CREATE PAY DATA BY CODE"));
    edtServerPaymentID->clear();
    edtClientPaymentID->clear();
    TDriver &d = Driver();
    // The link typed in the edit is what the driver pays by, not the one last created; it is drawn
    // before the driver call is made.
    d.setPayManCashRegisterCode(edtCashRegisterCode->text());
    DrawQr(edtCashRegisterCode->text());
    SetAmount();
    Check(d.PayManCreatePayDataByCode());
    AddPaymentIds();
    AddResponseLine(QStringLiteral("Processing response: "));
}

void TfmPayMan::btnShowCashRegisterCodeClick()
{
    DrawQr(edtCashRegisterCode->text());
}

void TfmPayMan::btnGetPayStatusClick()
{
    AddLine(QStringLiteral("STATUS"));
    TDriver &d = Driver();
    Check(d.PayManGetPayStatus());
    AddStatusLine();
    // The final flag is logged as True or False.
    AddLine(QStringLiteral("Is status final: ") + (d.PayManIsStatusFinal() ? QStringLiteral("True")
                                                                           : QStringLiteral("False")));
    AddResponseLine(QStringLiteral("Processing response: "));
}

void TfmPayMan::btnCancelClick()
{
    AddLine(QStringLiteral("CANCEL"));
    Check(Driver().PayManCancel());
    AddStatusLine();
    // The cancel's own caption, as the log has always had it.
    AddResponseLine(QStringLiteral("Processing respnose: "));
}

void TfmPayMan::btnRefundClick()
{
    AddLine(QStringLiteral("REFUND"));
    TDriver &d = Driver();
    // Refund takes the server payment ID from its edit, so either an ID typed in or one left by a
    // create call can be refunded.
    d.setPayManServerPaymentID(edtServerPaymentID->text());
    SetAmount();
    Check(d.PayManRefund());
    AddStatusLine();
    AddResponseLine(QStringLiteral("Processing response: "));
}

void TfmPayMan::btnPrintQrClick()
{
    TDriver &d = Driver();
    // BarCode is saved because PrintQr overwrites it with FQRCode; it is put back when the print
    // throws, before rethrowing, and when it succeeds, so the driver's BarCode is as it was before
    // the click.
    const QString barcode = d.BarCode();
    try {
        PrintQr();
    } catch (...) {
        d.setBarCode(barcode);
        throw;
    }
    d.setBarCode(barcode);
}

void TfmPayMan::PrintQr()
{
    TDriver &d = Driver();
    // Every barcode setting the print uses is set here, so values left in the driver by other
    // calls do not change the output.
    d.setBarCode(FQRCode);
    d.setBarcodeType(3);
    d.setBarcodeStartBlockNumber(0);
    d.setBarcodeParameter1(0);
    d.setBarcodeParameter2(0);
    d.setBarcodeParameter3(7);
    d.setBarcodeParameter4(0);
    d.setBarcodeParameter5(1);
    d.setBarcodeAlignment(0);
    Check(d.LoadAndPrint2DBarcode());
    // Each print call is followed by WaitForPrinting before the next line is sent.
    Check(d.WaitForPrinting());
    // A one-blank line separates the QR code from the amount line.
    d.setStringForPrinting(QStringLiteral(" "));
    Check(d.PrintString());
    Check(d.WaitForPrinting());
    d.setStringForPrinting(
        GetCenterAlignedString(GetRes("Сумма к оплате: ") + edtSum->text() + GetRes("руб."), GetPrintWidth()));
    Check(d.PrintString());
    Check(d.WaitForPrinting());
    d.setStringQuantity(14);
    Check(d.FeedDocument());
}

int TfmPayMan::GetPrintWidth()
{
    // Only EAbort falls back to the default width; any other exception propagates to the caller.
    try {
        return Driver().GetPrintStringWidth(1);
    } catch (const EAbort &) {
        return kDefaultPrintWidth;
    }
}

QString TfmPayMan::GetCenterAlignedString(const QString &line, int width)
{
    if (line.size() > width)
        return line;
    return QString((width - line.size()) / 2, QLatin1Char(' ')) + line;
}
