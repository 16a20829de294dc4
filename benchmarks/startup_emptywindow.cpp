// The yardstick of TravonTst's start-up: an empty main window with 100 empty
// tabs, started and closed the same way (offscreen, closed once painted).

#include "CommandLine.h"

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *tabs = new QTabWidget(&window);
    for (int i = 0; i < 100; ++i)
        tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i + 1));
    window.setCentralWidget(tabs);
    window.show();
    CloseWhenShown(&window);
    return QApplication::exec();
}
