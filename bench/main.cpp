// TravonTst: the driver test bench.

#include "CommandLine.h"
#include "EmuWorld.h"
#include "LangUtils.h"
#include "fmuCallLog.h"
#include "fmuExPayments.h"
#include "fmuExPayments2.h"
#include "fmuMain.h"
#include "fmuPaper.h"
#include "untAllPages.h"
#include "untSecretStore.h"

#include <QApplication>
#include <QScopeGuard>

int main(int argc, char *argv[])
{
    TCommandLine line{QStringLiteral("TravonTst"),
                      QStringLiteral("TravonTst: every function of the cash-register driver on a page of its own."),
                      true};
    if (const int exitCode = ParseCommandLine(argc, argv, line); exitCode >= 0)
        return exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QZ: Driver test"));

    InstallTranslation(QStringLiteral("TravonTst"));
    const std::shared_ptr<TEmuWorld> world = InstallDefaultEmulator();
    // Every control instance made from now on, by any thread, is logged.
    const std::shared_ptr<TCallLogRing> callLog = TfmCallLog::InstallLog();
    RegisterAllPages();

    int result = 0;
    {
        // The extra payment sums of the receipt pages are made on first use
        // and saved when they go, after the window.
        const auto freePayments = qScopeGuard([] {
            TfmExPayments::FreeInstance();
            TfmExPayments2::FreeInstance();
        });
        TfmMain window;
        if (world)
            window.AddViewDock(new TfmPaper(world, &window));
        window.AddViewDock(new TfmCallLog(callLog, &window), Qt::BottomDockWidgetArea);
        window.show();
        if (line.closeWhenShown)
            CloseWhenShown(&window);
        result = app.exec();
    }
    // The password is written to the secret store when the window goes.
    SecretStore().WaitForPending(3000);
    return result;
}
