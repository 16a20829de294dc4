#pragma once
// One search for a device over one port.

#include <QList>
#include <QString>
#include <memory>

struct TSearchParamsRec {
    int PortNumber = 0;  // COM port number
    int Baudrate = 0;    // bits per second; after a success the rate the device answered at
    int Timeout = 0;     // milliseconds
};

struct TSearchState {
    bool Finished = false;  // the search of this port has ended
    bool Succeded = false;  // a device answered
    QString Text;           // progress text, then the result line
    int DeviceID = 0;       // the device's model (UModel)
    bool Added = false;     // the page has listed this result
};

class ISearchDevice {
public:
    virtual ~ISearchDevice() = default;
    // Starts the search on a thread of its own.
    virtual void Search() = 0;
    // Asks the search to end; does not wait.
    virtual void Stop() = 0;
    // Marks the result as listed.
    virtual void Added() = 0;
    virtual QString GetName() const = 0;
    virtual QString GetSerial() const = 0;
    // A consistent copy of the state.
    virtual TSearchState GetState() const = 0;
    virtual TSearchParamsRec GetParams() const = 0;
    virtual void SetParams(const TSearchParamsRec &params) = 0;
    virtual QList<int> GetBaudrates() const = 0;
};
using ISearchDevicePtr = std::shared_ptr<ISearchDevice>;
