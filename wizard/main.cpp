// Pelvane: the registration wizard for fiscal cash registers.

#include "ComportUtils.h"
#include "EmuSearch.h"
#include "EmuWorld.h"
#include "CommandLine.h"
#include "LangUtils.h"
#include "fmuWizardMain.h"
#include "untSearchSettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TCommandLine line{QStringLiteral("Pelvane"),
                      QStringLiteral("Pelvane: registers a fiscal cash register with the tax service, re-registers it, "
                                     "closes its fiscal storage and sets up its link to the fiscal data operator."),
                      true};
    if (const int exitCode = ParseCommandLine(argc, argv, line); exitCode >= 0)
        return exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvane"));
    // The wizard speaks Russian; so do Qt's own dialogs in it.
    InstallQtTranslation(QStringLiteral("RU"));
    const std::shared_ptr<TEmuWorld> world = InstallDefaultEmulator();
    // The emulated devices show up as serial ports of their own and announce
    // themselves on the network.
    SetEmulatedPortSource([world] {
        QList<TPortDescription> ports;
        for (const auto &device : world->Devices()) {
            const int number = device->SerialPoint().comNumber;
            ports.append({QStringLiteral("Эмулятор ККТ, зав. номер %1 (COM%2)").arg(device->SerialNumber()).arg(number),
                          QStringLiteral("EMULATOR\\COM%1").arg(number)});
        }
        return ports;
    });
    TEmuAnnouncer announcer(world, AnnouncementPort());
    Pelvane::TfmMain form;
    form.show();
    if (line.closeWhenShown)
        CloseWhenShown(&form);
    return QApplication::exec();
}
