#pragma once
// The link settings of an emulated cash register (saved with the device
// under "link") and the driver's own settings that the world keeps beside
// its devices (saved under "driver"): the logical devices.

#include <QList>
#include <QMap>
#include <QString>

// The exchange parameters of one interface of the device: the baud rate
// index and the timeout in milliseconds. RS-232 takes its rate from the
// device's serial endpoint; the TCP socket takes its port from the network
// table.
struct TEmuPortParams {
    int baudRate = 6;
    int timeout = 150;
    friend bool operator==(const TEmuPortParams &, const TEmuPortParams &) = default;
};

struct TEmuLinkState {
    // By interface code (0 RS-232, 1 Bluetooth, 2 USB, 3 WiFi, 128 TCP
    // socket); an interface not listed has the defaults.
    QMap<int, TEmuPortParams> ports;
    friend bool operator==(const TEmuLinkState &, const TEmuLinkState &) = default;
};

// One logical device of the driver: a named set of connection parameters
// under a number.
struct TEmuLogicalDevice {
    int number = 0;
    QString name;
    int comNumber = 1;
    int baudRate = 6;
    int timeout = 150;
    QString computerName;
    friend bool operator==(const TEmuLogicalDevice &, const TEmuLogicalDevice &) = default;
};

struct TEmuDriverSettings {
    QList<TEmuLogicalDevice> devices;   // ascending numbers
    int active = 0;                     // number of the active logical device; 0: none
    // "Доп. параметры - БД чеков": the receipt database's folder (empty: the
    // per-user data folder); the driver's call log and the suffix of its file
    // name (UserContext).
    QString receiptDbPath;
    bool callLog = false;
    QString logSuffix;
    // The payment settings SaveParams keeps: a new control instance starts
    // with them (the register's static link).
    QString payManCashRegisterCode;
    friend bool operator==(const TEmuDriverSettings &, const TEmuDriverSettings &) = default;
};
