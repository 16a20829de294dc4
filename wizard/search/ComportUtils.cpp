/*
 * Lists serial ports as numbered COM ports by merging two replaceable sources: an emulated one,
 * empty unless set, and a system one, which by default maps Linux device names to COM numbers.
 * Both sources live in globals guarded by one mutex; EnumPorts copies them under the lock and
 * calls them outside it. Each friendly name carries its number as "(COM<n>)", which is parsed back
 * when records are built. When two ports share a number, the first one listed wins.
 */
#include "ComportUtils.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {

QMutex sourcesGuard;
TPortSource systemSource;
TPortSource emulatedSource;

// COM numbers of the Linux device names.
int ComNumberOfDevice(const QString &portName)
{
    // ttyS0 becomes COM1, ttyUSB0 becomes COM101 and ttyACM3 becomes COM204; any other name gives
    // -1 and SystemPorts skips it.
    static const QRegularExpression pattern(QStringLiteral("^tty(S|USB|ACM)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(portName);
    if (!match.hasMatch())
        return -1;
    const int index = match.captured(2).toInt();
    const QString kind = match.captured(1);
    if (kind == QLatin1String("S"))
        return index + 1;
    return index + (kind == QLatin1String("USB") ? 101 : 201);
}

QList<TPortDescription> SystemPorts()
{
    QList<TPortDescription> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const int number = ComNumberOfDevice(info.portName());
        if (number < 0)
            continue;
        QString description = info.description();
        if (description.isEmpty())
            description = info.portName();
        QString hardwareId = info.systemLocation();
        // USB ports get an id of VID and PID in upper-case hex, each padded to four digits; other
        // ports keep their system location.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            hardwareId = QStringLiteral("USB\\VID_%1&PID_%2")
                             .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                             .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
                             .toUpper();
        // The "(COMn)" suffix is what ComNumberOfFriendlyName reads back in EnumPorts.
        ports.append({QStringLiteral("%1 (COM%2)").arg(description).arg(number), hardwareId});
    }
    return ports;
}

// Swaps under the lock and returns the old source, so the caller can restore it.
TPortSource Replace(TPortSource &slot, TPortSource source)
{
    QMutexLocker lock(&sourcesGuard);
    std::swap(slot, source);
    return source;
}

} // namespace

TPortSource SetSystemPortSource(TPortSource source)
{
    return Replace(systemSource, std::move(source));
}

TPortSource SetEmulatedPortSource(TPortSource source)
{
    return Replace(emulatedSource, std::move(source));
}

int ComNumberOfFriendlyName(const QString &friendlyName)
{
    // Any "(LPT" rules the name out. For "Port (COM12)" the digits between "(COM" and the next ")"
    // give 12; "(COM)" or a non-numeric value gives -1.
    if (friendlyName.contains(QLatin1String("(LPT")))
        return -1;
    const int at = int(friendlyName.indexOf(QLatin1String("(COM")));
    if (at < 0)
        return -1;
    const int start = at + 4;
    const int end = int(friendlyName.indexOf(QLatin1Char(')'), start));
    if (end < 0)
        return -1;
    bool ok = false;
    const int number = friendlyName.mid(start, end - start).toInt(&ok);
    return ok ? number : -1;
}

int TSerialPorts::IndexOfComNumber(int comNumber) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i).ComNumber == comNumber)
            return i;
    return -1;
}

void TSerialPorts::EnumPorts()
{
    FItems.clear();
    TPortSource system, emulated;
    {
        QMutexLocker lock(&sourcesGuard);
        // With no system source set, SystemPorts is used. The copies are called only after the
        // lock is released.
        system = systemSource ? systemSource : TPortSource(SystemPorts);
        emulated = emulatedSource;
    }
    // Emulated ports go first, so a system port with the same number is dropped by the duplicate
    // check below.
    QList<TPortDescription> ports = emulated ? emulated() : QList<TPortDescription>();
    ports += system();
    for (const TPortDescription &port : ports) {
        TSerialPortRec rec;
        rec.FriendlyName = port.FriendlyName;
        rec.HWStr = port.HWStr;
        rec.ComNumber = ComNumberOfFriendlyName(port.FriendlyName);
        rec.Name = QStringLiteral("COM%1").arg(rec.ComNumber);
        // One port per number: the emulated device's port comes first.
        if (rec.ComNumber >= 0 && IndexOfComNumber(rec.ComNumber) < 0)
            FItems.append(rec);
    }
}
