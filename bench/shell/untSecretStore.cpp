#include "untSecretStore.h"

#include <QElapsedTimer>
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
        QObject::connect(job, &QKeychain::Job::finished, [this](QKeychain::Job *) { --FPending; });
        job->start();
    }

    void WaitForPending(int msecs) override
    {
        QElapsedTimer timer;
        timer.start();
        while (FPending > 0 && timer.elapsed() < msecs) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

private:
    int FPending = 0;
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
