/*
 * Previews the registration about to be made. On showing it reads the device and storage serials
 * into the controller's registration parameters, then builds the report on a slip and puts it in a
 * read-only, unwrapped box. Next runs Fiscalize with those parameters and moves to the page that
 * shows and prints the result.
 */
#include "fmuFiscalizationBefore.h"

#include "fmuFiscalizationInfo.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {
constexpr int Margin = 24;
} // namespace

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *parent)
    : TParamPage(QStringLiteral("Регистрация ККТ"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Margin, 12, Margin, 12);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    column->addWidget(lblInfo);
    mmReport = new QPlainTextEdit(this);
    mmReport->setObjectName(QStringLiteral("mmReport"));
    mmReport->setReadOnly(true);
    mmReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mmReport->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mmReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The layout keeps the box as wide as the page less the margins.
    column->addWidget(mmReport, 1);
}

void TfmFiscalizationBefore::PageShown()
{
    TRegParams &params = Controller().RegParams;
    // FirstTime picks the wording for a registration or a re-registration.
    lblInfo->setText(params.FirstTime ? QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:")
                                      : QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    // Both serials come through the same SerialNumber property, so each is taken right after its
    // own request.
    RunAndDisconnect([&params] {
        TZentor &driver = Driver();
        DriverCheck(driver.ReadSerialNumber());
        params.KKTSerial = driver.SerialNumber();
        DriverCheck(driver.FNGetSerial());
        params.FNSerial = driver.SerialNumber();
    });
    // The preview uses a fixed slip 80 columns wide and left-aligned; the result page sizes its
    // slip to the printer instead.
    FSlip.FWidth = 80;
    FSlip.FWidth2 = 24;
    FSlip.FRightAligned = false;
    FSlip.Clear();
    BuildRegReport(FSlip, false);
    mmReport->setPlainText(FSlip.FLines.join(QLatin1Char('\n')));
}

void TfmFiscalizationBefore::Next()
{
    // The next page is set only after Fiscalize returns.
    RunAndDisconnect([] { Fiscalize(Controller().RegParams); });
    Controller().NextPageClass = PageClass<TfmFiscalizationInfo>();
}
