// Pelvane: the registration wizard for fiscal cash registers.

#include "ComportUtils.h"
#include "EmuSearch.h"
#include "EmuWorld.h"
#include "fmuWizardMain.h"
#include "untSearchSettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvane"));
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
    return QApplication::exec();
}
