/*
 * Parses the shared --help, --version and optional --close-when-shown options before the real
 * application object exists. It also provides a helper that closes a window after its first paint.
 * ParseCommandLine fills TCommandLine::closeWhenShown, and the caller can act on that flag through
 * CloseWhenShown.
 */
#include "CommandLine.h"

#include "VersionInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// The event filter is a child of the watched window, so it is deleted with it. It removes itself
// after the first paint and lets every event pass through.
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
            // Closing is queued rather than done inside the paint handler, so the paint finishes
            // first.
            QTimer::singleShot(0, FWindow, &QWidget::close);
        }
        return false;
    }

private:
    QWidget *FWindow;
};

} // namespace

int ParseCommandLine(int argc, char *argv[], TCommandLine &line)
{
    // A core application of its own: the real one may need a display.
    int count = argc;
    QCoreApplication app(count, argv);
    QCoreApplication::setApplicationName(line.name);
    QCoreApplication::setApplicationVersion(GetFileVersionInfoStr());
    QCommandLineParser parser;
    parser.setApplicationDescription(line.description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption close(
        QStringLiteral("close-when-shown"),
        QStringLiteral("Close the main window as soon as it has been shown (smoke tests, start-up timing)."));
    if (line.offerCloseWhenShown)
        parser.addOption(close);
    // Qt's own options (-platform, -style, ...) belong to the real application.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    QStringList args = app.arguments();
    // Each Qt display option is removed together with the value after it, or alone when it is
    // last, so the parser does not reject it as unknown. The at > 0 test keeps the program name at
    // index 0, and only the first occurrence of each option is removed.
    for (const QString &qtOption : {QStringLiteral("-platform"), QStringLiteral("-style"), QStringLiteral("-display"),
                                    QStringLiteral("-qwindowgeometry"), QStringLiteral("-geometry")}) {
        const qsizetype at = args.indexOf(qtOption);
        if (at > 0)
            args.remove(at, qMin<qsizetype>(2, args.size() - at));
    }
    if (!parser.parse(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 1;
    }
    // addHelpOption also registers help-all, which prints the same text.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(line.name), qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    line.closeWhenShown = line.offerCloseWhenShown && parser.isSet(close);
    return -1;
}

void CloseWhenShown(QWidget *window)
{
    // The filter is parented to the window, which owns and deletes it.
    new TCloseWhenShown(window);
}
