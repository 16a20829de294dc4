#pragma once
// The lists the connection pages share: serial ports "COM1".."COM256" (index
// i is port i+1) and the baud rates by the driver's rate index.

class QComboBox;

void FillComPorts(QComboBox *list);
void FillBaudRates(QComboBox *list);
// Selects the port of the number (nothing when out of the list).
void SelectComPort(QComboBox *list, int comNumber);
// The driver's port number of the selection.
int SelectedComPort(const QComboBox *list);
