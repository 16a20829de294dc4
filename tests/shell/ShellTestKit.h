#pragma once
// Test pages that log what the shell calls on them, and the environment of
// the shell tests: a settings file in a temporary folder, the emulator in
// memory, an in-memory secret store.

#include "EmuWorld.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untPages.h"
#include "untSecretStore.h"

#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QVBoxLayout>

// Everything the shell called on the test pages, in order ("Initialize:A", "UpdatePage:A", "UpdateObject:A").
inline QStringList &PageLog()
{
    static QStringList log;
    return log;
}

class TTestPage : public TPage {
    Q_OBJECT
public:
    explicit TTestPage(const QString &name, QWidget *parent = nullptr) : TPage(parent)
    {
        setObjectName(name);
        setWindowTitle(name);
        btnRun = new QPushButton(QStringLiteral("Run"), this);
        btnRun->setObjectName(QStringLiteral("btnRun"));
        btnOther = new QPushButton(QStringLiteral("Other"), this);
        btnOther->setObjectName(QStringLiteral("btnOther"));
        cbList = new QComboBox(this);
        cbList->setObjectName(QStringLiteral("cbList"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(btnRun);
        layout->addWidget(btnOther);
        layout->addWidget(cbList);
        connect(btnRun, &QPushButton::clicked, this, [this] { RunOperation(Body); });
    }

    // The list gets its items here, so a stored index applies only when the
    // settings are loaded after Initialize.
    void Initialize() override
    {
        PageLog().append(QStringLiteral("Initialize:") + objectName());
        cbList->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    }
    void UpdatePage() override { PageLog().append(QStringLiteral("UpdatePage:") + objectName()); }
    void UpdateObject() override { PageLog().append(QStringLiteral("UpdateObject:") + objectName()); }

    std::function<void()> Body = [] {};
    QPushButton *btnRun;
    QPushButton *btnOther;
    QComboBox *cbList;
};

class TDerivedTestPage : public TTestPage {
    Q_OBJECT
public:
    using TTestPage::TTestPage;
};

class TMemorySecretStore : public ISecretStore {
public:
    TMemorySecretStore() { FPrevious = SetSecretStore(this); }
    ~TMemorySecretStore() override { SetSecretStore(FPrevious); }

    void Read(const QString &key, QObject *, std::function<void(const QString &)> done) override
    {
        if (Values.contains(key))
            done(Values.value(key));
    }
    void Write(const QString &key, const QString &value) override
    {
        Values.insert(key, value);
        ++Writes;
    }
    void WaitForPending(int) override {}

    QMap<QString, QString> Values;
    int Writes = 0;

private:
    ISecretStore *FPrevious;
};

// A fresh emulated world and a settings file of its own for each test.
class TShellTestEnv {
public:
    TShellTestEnv()
    {
        // The language file and the settings stay in the temporary folder.
        qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
        ResetLanguageForTests();
        SettingsFile = Dir.filePath(QStringLiteral("settings.dat"));
        qputenv("ZENTOR_SETTINGS_FILE", SettingsFile.toLocal8Bit());
        World = TEmuWorld::CreateInMemory();
        InstallEmulator(World);
        PageLog().clear();
    }
    ~TShellTestEnv() { FreeDriver(); }

    QTemporaryDir Dir;
    QString SettingsFile;
    std::shared_ptr<TEmuWorld> World;
    TMemorySecretStore Secrets;
};
