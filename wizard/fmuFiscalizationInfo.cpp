/*
 * Shows the registration just made, as read back from the device. The user can print it on the
 * receipt printer, save it as text or, in X5 mode, save it as an X5 file. PageShown first fills
 * the controller's registration parameters through ReadResult, then builds the report on a slip as
 * wide as the printer's line and puts it in the read-only box. Printing and text saving both take
 * the box's text line by line, so they match what is shown.
 */
#include "fmuFiscalizationInfo.h"

#include "DriverClock.h"
#include "Errors.h"
#include "Prompter.h"
#include "fmuFinalMessage.h"
#include "untController.h"
#include "untWizardDriver.h"
#include "untX5Files.h"
#include "untMemoLines.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {

constexpr int DefaultLineWidth = 40;
constexpr int PrintTries = 5;
constexpr int FeedLines = 8;
// The model parameter that tells whether the device has a cutter.
constexpr int ModelParamCutter = 35;

// Creates a named label under parent and appends it to column.
QLabel *AddLabel(QVBoxLayout *column, QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    column->addWidget(label);
    return label;
}

} // namespace

int PrinterLineWidth()
{
    TZentor &driver = Driver();
    // Font 1 is selected before the metrics are asked for, so the width is that font's.
    driver.setFontType(1);
    DriverCheck(driver.GetFontMetrics());
    // A zero character width would divide by zero below.
    if (driver.CharWidth() == 0)
        return DefaultLineWidth;
    // Integer division: a print width of 576 with a character width of 12 gives 48 characters per
    // line.
    const int width = driver.PrintWidth() / driver.CharWidth();
    // A character wider than the paper leaves no usable width.
    return width < 1 ? DefaultLineWidth : width;
}

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *parent)
    : TParamPage(QStringLiteral("Печать чека о фискализации"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 12);
    lbl1 = AddLabel(column, this, QStringLiteral("lbl1"), QString());
    mmReport = new QPlainTextEdit(this);
    mmReport->setObjectName(QStringLiteral("mmReport"));
    mmReport->setReadOnly(true);
    mmReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(mmReport, 1);
    auto *buttons = new QHBoxLayout;
    auto *btnPrint = new QPushButton(QStringLiteral("Распечатать чек для регистрации в ЛК ОФД"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *btnSave = new QPushButton(QStringLiteral("Сохранить..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSave);
    btnSaveX5 = new QPushButton(QStringLiteral("Сохранить в формате X5..."), this);
    btnSaveX5->setObjectName(QStringLiteral("btnSaveX5"));
    btnSaveX5->hide();
    buttons->addWidget(btnSaveX5);
    buttons->addStretch(1);
    column->addLayout(buttons);
    QFont bold = font();
    bold.setBold(true);
    AddLabel(column, this, QStringLiteral("lblRegister"), QStringLiteral("Необходимо зарегистрировать ККТ в личном кабинете ОФД"))
        ->setFont(bold);
    AddLabel(column, this, QStringLiteral("lblContinue"), QStringLiteral("Для продолжения нажмите \"Далее\""));
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { btnPrintClick(); }, this); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }, this); });
    connect(btnSaveX5, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveX5Click(); }, this); });
}

void TfmFiscalizationInfo::ReadResult()
{
    TRegParams &p = Controller().RegParams;
    RunAndDisconnect([&p] {
        TZentor &driver = Driver();
        // Printing is waited out before the storage is asked for its serial and the registration
        // result.
        DriverCheck(driver.WaitForPrinting());
        DriverCheck(driver.FNGetSerial());
        p.FNSerial = driver.SerialNumber();
        DriverCheck(driver.FNGetFiscalizationResult());
        // Date and time day counts add up to one TDateTime, as on the closing page.
        p.DateTime = TDateTime{driver.Date().days + driver.Time().days};
        p.INN = driver.INN().trimmed();
        p.RNM = driver.KKTRegistrationNumber().trimmed();
        p.TaxSystem = quint8(driver.TaxType());
        p.WorkMode = quint8(driver.WorkMode());
        p.ReasonCode = driver.RegistrationReasonCode();
        p.DocNumber = driver.DocumentNumber();
        p.FiscalSign = driver.FiscalSignAsString();
        p.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
        p.Cashier = ReadTableStr(18, 1, 8).trimmed();
        p.User = ReadTableStr(18, 1, 7).trimmed();
        p.Address = ReadTableStr(18, 1, 9).trimmed();
        p.OFDName = ReadTableStr(18, 1, 10).trimmed();
        p.OFDUrl = ReadTableStr(18, 1, 11).trimmed();
        p.OFDINN = ReadTableStr(18, 1, 12).trimmed();
        // A fixed version text, not read from the device.
        p.VersionKKT = QStringLiteral("001");
        // 1 for a first registration, 2 for a re-registration; btnSaveX5Click passes it on as the
        // X5 document kind.
        p.DocType = p.FirstTime ? 1 : 2;
    });
}

void TfmFiscalizationInfo::PageShown()
{
    // ReadResult fills the registration parameters before the slip is built from them.
    ReadResult();
    int width = DefaultLineWidth;
    // width keeps 40 unless PrinterLineWidth returns.
    RunAndDisconnect([&width] { width = PrinterLineWidth(); });
    FSlip.Clear();
    FSlip.FWidth = width;
    // This slip is right-aligned and printer-wide, unlike the 80-column preview before
    // registration.
    FSlip.FRightAligned = true;
    lbl1->setText(Controller().RegParams.FirstTime
                      ? QStringLiteral("Произведена фискализация ККТ со следующими параметрами:")
                      : QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    BuildRegReport(FSlip, true);
    mmReport->setPlainText(FSlip.FLines.join(QLatin1Char('\n')));
    // The X5 button shows only in X5 mode.
    btnSaveX5->setVisible(Controller().X5Mode);
}

void TfmFiscalizationInfo::btnPrintClick()
{
    // The text is taken from the box, so the printed slip is exactly what the user sees.
    const QStringList lines = mmReport->toPlainText().split(QLatin1Char('\n'));
    RunAndDisconnect([&lines] {
        TZentor &driver = Driver();
        // A line that does not print is left out; the slip goes on.
        for (const QString &line : lines) {
            driver.setStringForPrinting(line);
            // Each line gets up to PrintTries tries, with a BusyRetryPause pause between them,
            // only while the device answers busy or not ready. Any other code, success or error,
            // ends the tries at once. E.g. busy, busy, then 0 prints on the third try; five busy
            // answers drop the line.
            for (int attempt = 1; attempt <= PrintTries; ++attempt) {
                const int code = driver.PrintString();
                if ((code != ResultDeviceBusy && code != ResultNotReady) || attempt == PrintTries)
                    break;
                DriverSleep(BusyRetryPause);
            }
        }
        // Eight lines are fed and printing is waited out, so the cut comes after the printed text.
        driver.setStringQuantity(FeedLines);
        DriverCheck(driver.FeedDocument());
        DriverCheck(driver.WaitForPrinting());
        driver.setCutType(1);
        driver.setModelParamNumber(ModelParamCutter);
        DriverCheck(driver.ReadModelParamValue());
        // CutCheck's own result is not checked, unlike the calls before it.
        if (driver.ModelParamValue().toBool())
            driver.CutCheck();
    });
}

void TfmFiscalizationInfo::btnSaveClick()
{
    // A cancelled dialog gives an empty name and nothing is written.
    const QString name = AskTextSaveName(this, QStringLiteral("Fiscalization.txt"));
    if (!name.isEmpty())
        SaveTextLines(name, mmReport->toPlainText().split(QLatin1Char('\n')));
}

void TfmFiscalizationInfo::btnSaveX5Click()
{
    const TRegParams &p = Controller().RegParams;
    // The name uses the factory code entered on the X5 parameters page and the registration date
    // read back from the storage.
    const QString name =
        AskTextSaveName(this, X5FileName(p.DocType, p.KKTSerial, p.X5FactoryCode, FromTDateTime(p.DateTime).date()));
    if (!name.isEmpty())
        SaveX5RegReport(name, p);
}

void TfmFiscalizationInfo::Next()
{
    Controller().NextPageClass = PageClass<TfmFinalMessage>();
}
