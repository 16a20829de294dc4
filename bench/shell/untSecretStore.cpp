/*
 * Backs the secret store with the desktop keychain through QtKeychain jobs under one service name,
 * with the insecure fallback off so nothing lands in a plain file. Reads report only successes,
 * through Context; writes are counted so WaitForPending can run a local event loop until the count
 * reaches zero or a timer fires. SetSecretStore installs another store that SecretStore returns
 * instead.
 */
#include "untSecretStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("TravonTst");

class TKeychainStore : public ISecretStore {
public:
    void Read(const QString &key, QObject *context,
              std::function<void(const QString &value)> done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(kService);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        // With Context as receiver the connection dies with Context, so Done never runs after it;
        // any error, a missing entry included, calls nothing.
        QObject::connect(job, &QKeychain::Job::finished, context,
                         [done = std::move(done)](QKeychain::Job *j) {
                             if (j->error() == QKeychain::NoError)
                                 done(static_cast<QKeychain::ReadPasswordJob *>(j)->textData());
                         });
        job->start();
    }

    void Write(const QString &key, const QString &value) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(value);
        ++FPending;
        QObject::connect(job, &QKeychain::Job::finished, [this](QKeychain::Job *) {
            // The last write to finish ends the wait loop if one runs; the QPointer turns null
            // once that loop is gone.
            if (--FPending == 0 && FWaiting)
                FWaiting->quit();
        });
        job->start();
    }

    // Waits until the last write has finished (not a moment longer) or
    // Msecs have passed.
    void WaitForPending(int msecs) override
    {
        if (FPending <= 0)
            return;
        QEventLoop loop;
        FWaiting = &loop;
        // The timer belongs to the loop, so it dies with it and cannot quit a later wait.
        QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
        loop.exec();
        FWaiting = nullptr;
    }

private:
    int FPending = 0;
    QPointer<QEventLoop> FWaiting;
};

ISecretStore *installedStore = nullptr;

} // namespace

ISecretStore &SecretStore()
{
    static TKeychainStore keychain;
    return installedStore ? *installedStore : keychain;
}

ISecretStore *SetSecretStore(ISecretStore *store)
{
    ISecretStore *previous = installedStore;
    installedStore = store;
    return previous;
}
