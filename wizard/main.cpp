// Pelvane: the registration wizard for fiscal cash registers.

#include "EmuWorld.h"
#include "fmuWizardMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvane"));
    InstallDefaultEmulator();
    Pelvane::TfmMain form;
    form.show();
    return QApplication::exec();
}
