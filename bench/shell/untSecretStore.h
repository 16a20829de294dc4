#pragma once
// Secrets that survive a restart: kept in the desktop's secret service when
// one runs, otherwise not kept at all. Never in the settings file.

#include <QString>
#include <functional>

class QObject;

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Reads Key; Done runs later on the GUI thread, only when a value was
    // found and Context still exists.
    virtual void Read(const QString &key, QObject *context,
                      std::function<void(const QString &value)> done) = 0;
    // Writes Key; a failure (no secret service) is silent.
    virtual void Write(const QString &key, const QString &value) = 0;
    // Waits, processing events, until the pending writes end or Msecs pass.
    virtual void WaitForPending(int msecs) = 0;
};

// The store in use: the desktop's secret service unless a test installed its own.
ISecretStore &SecretStore();
// Installs a store (not owned); nullptr restores the desktop's. Returns the previous.
ISecretStore *SetSecretStore(ISecretStore *store);
