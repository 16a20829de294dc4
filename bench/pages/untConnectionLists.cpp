/*
 * Fills the port and baud rate lists and converts between a list index and the driver's one-based
 * port number.
 */
#include "untConnectionLists.h"

#include "ComPort.h"

#include <QComboBox>

namespace {
constexpr int kPortCount = 256;
constexpr int kBaudRateCount = 10;
} // namespace

void FillComPorts(QComboBox *list)
{
    list->clear();
    for (int port = 1; port <= kPortCount; ++port)
        list->addItem(QStringLiteral("COM%1").arg(port));
}

void FillBaudRates(QComboBox *list)
{
    list->clear();
    for (int index = 0; index < kBaudRateCount; ++index)
        list->addItem(QString::number(IntToBaudRate(index)));
}

void SelectComPort(QComboBox *list, int comNumber)
{
    // A number outside 1..count selects index -1, leaving no current item; 3 selects index 2,
    // "COM3".
    list->setCurrentIndex(comNumber >= 1 && comNumber <= list->count() ? comNumber - 1 : -1);
}

int SelectedComPort(const QComboBox *list)
{
    // With no selection, index -1 gives port 0.
    return list->currentIndex() + 1;
}
