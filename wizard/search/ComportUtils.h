#pragma once
// The serial ports of the computer, numbered as COM ports: the system's ports
// and the ports of an installed emulated cash register. Both sources can be
// replaced (tests).

#include <QList>
#include <QString>
#include <functional>

struct TSerialPortRec {
    QString Name;          // "COM" + number
    QString FriendlyName;  // as the system gives it, "<description> (COM<n>)"
    QString HWStr;         // hardware identifier ("USB\VID_xxxx&PID_xxxx" for USB devices)
    int ComNumber = -1;    // -1 when none was found
};

// What a source of ports lists: a friendly name that ends in "(COM<n>)" and a
// hardware identifier; the number is taken from the friendly name.
struct TPortDescription {
    QString FriendlyName;
    QString HWStr;
};
using TPortSource = std::function<QList<TPortDescription>()>;

// The system's ports (the default: the serial ports the system reports, ttyS<n>
// as COM<n+1>, ttyUSB<n> as COM<n+101>, ttyACM<n> as COM<n+201>). Returns the previous source.
TPortSource SetSystemPortSource(TPortSource source);
// The ports of the emulated device, listed before the system's; a system port
// with the number of an emulated one is left out. None by default.
TPortSource SetEmulatedPortSource(TPortSource source);

// The number in "(COM<n>)" of a friendly name; -1 for a parallel port
// ("(LPT"), a missing number or one that is not a number.
int ComNumberOfFriendlyName(const QString &friendlyName);

class TSerialPorts {
public:
    int Count() const { return int(FItems.size()); }
    const TSerialPortRec &GetItem(int index) const { return FItems.at(index); }
    // First index with that number, else -1.
    int IndexOfComNumber(int comNumber) const;
    void Clear() { FItems.clear(); }
    // Lists the ports with a number of 0 or more.
    void EnumPorts();

private:
    QList<TSerialPortRec> FItems;
};
