// TravonTst: the driver test bench.

#include "EmuWorld.h"
#include "LangUtils.h"
#include "fmuExPayments.h"
#include "fmuMain.h"
#include "fmuPaper.h"
#include "untAllPages.h"
#include "untSecretStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

namespace {

// Closes the window once it has been painted for the first time.
class TCloseWhenShown : public QObject {
public:
    explicit TCloseWhenShown(QWidget *window) : QObject(window), FWindow(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow && event->type() == QEvent::Paint) {
            FWindow->removeEventFilter(this);
            QTimer::singleShot(0, FWindow, &QWidget::close);
        }
        return false;
    }

private:
    QWidget *FWindow;
};

} // namespace

// The options of the command line.
struct TOptions {
    QCommandLineParser parser;
    QCommandLineOption closeWhenShown{
        QStringLiteral("close-when-shown"),
        QStringLiteral("Close the main window as soon as it has been shown with its settings restored "
                       "(smoke tests, start-up timing).")};

    TOptions()
    {
        parser.setApplicationDescription(
            QStringLiteral("TravonTst: every function of the cash-register driver on a page of its own."));
        parser.addHelpOption();
        parser.addOption(closeWhenShown);
    }
};

int main(int argc, char *argv[])
{
    // The help needs no display.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all") {
            QCoreApplication app(argc, argv);
            TOptions().parser.process(app);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QZ: Driver test"));
    TOptions options;
    options.parser.process(app);

    InstallTranslation(QStringLiteral("TravonTst"));
    const std::shared_ptr<TEmuWorld> world = InstallDefaultEmulator();
    RegisterAllPages();

    int result = 0;
    {
        // The extra payment sums of the receipt page: loaded now, saved when it goes.
        TfmExPayments exPayments;
        TfmMain window;
        if (world)
            window.AddViewDock(new TfmPaper(world, &window));
        window.show();
        if (options.parser.isSet(options.closeWhenShown))
            new TCloseWhenShown(&window);
        result = app.exec();
    }
    // The password is written to the secret store when the window goes.
    SecretStore().WaitForPending(3000);
    return result;
}
