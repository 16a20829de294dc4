#pragma once
// The check of the network link: waits for the device's DHCP address when it
// has no static one, then opens a TCP connection to the device with a driver
// control instance of its own.

#include "untWorkThread.h"

#include <QString>

class TCheckLANWorkTask : public TWorkThread {
public:
    explicit TCheckLANWorkTask(QObject *parent = nullptr);
    ~TCheckLANWorkTask() override;

    // Takes the RNDIS address from the controller, then starts the run.
    void Execute() override;
    void Cancel() override;

    // The DHCP wait: the pause between two reads of the DHCP state and the
    // limit of the whole wait, milliseconds.
    static void SetDhcpWait(int stepMs, int limitMs);
    static int DhcpStep();
    static int DhcpLimit();
    // The TCP connection timeout of the check, milliseconds.
    static void SetConnectionTimeout(int timeoutMs);
    static int ConnectionTimeout();

    static constexpr int DefaultDhcpStep = 50;
    static constexpr int DefaultDhcpLimit = 60000;
    static constexpr int DefaultConnectionTimeout = 10000;

protected:
    void DoExecute() override;

private:
    void CheckLAN();

    // Copied on the GUI thread before each run.
    bool FIsRNDIS = false;
    QString FIP;
    int FTCPPort = 0;
};
