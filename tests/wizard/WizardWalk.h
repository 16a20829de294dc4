#pragma once
// Helpers for walking the wizard's pages offscreen against the emulated cash
// register: the controls of the page shown, the connection over the network,
// the registration data pages, the report on the result page.

#include "EmuWorld.h"
#include "ScriptedPrompter.h"
#include "Zentor.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuINN.h"
#include "fmuOFDParams.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuTCPParams.h"
#include "fmuUserParams.h"
#include "fmuWizardMain.h"
#include "fmuWorkMode.h"
#include "untController.h"
#include "untOFDTemplates.h"
#include "untWizardDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace WizardWalk {

// The settings file and the operator templates kept in the folder.
inline void UseTestFolder(const QTemporaryDir &dir)
{
    qputenv("ZENTOR_SETTINGS_FILE", dir.filePath(QStringLiteral("settings")).toUtf8());
    SetTemplateFolder(dir.filePath(QStringLiteral("templates")));
}

// A fresh emulated world in memory, installed as the control for as long as
// it lives.
class TEmulatorScope {
public:
    TEmulatorScope() : FSaved(SetZentorBackendFactory({})), World(TEmuWorld::CreateInMemory())
    {
        InstallEmulator(World);
    }
    ~TEmulatorScope() { SetZentorBackendFactory(FSaved); }
    TEmulatorScope(const TEmulatorScope &) = delete;
    TEmulatorScope &operator=(const TEmulatorScope &) = delete;

private:
    ZentorBackendFactory FSaved;

public:
    std::shared_ptr<TEmuWorld> World;
};

// A control of the page shown; a missing one ends the test.
template <class T = QLabel> T *Control(Pelvane::TfmMain &form, const QString &name)
{
    T *control = form.Pages().GetItem(form.PageIndex())->findChild<T *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

template <class T> T *PageOf(Pelvane::TfmMain &form)
{
    return static_cast<T *>(form.Pages().PageByClass(PageClass<T>()));
}

// The page shown is the page of T.
template <class T> bool At(Pelvane::TfmMain &form)
{
    return form.Pages().GetItem(form.PageIndex()) == PageOf<T>(form);
}

inline QPushButton *Button(Pelvane::TfmMain &form, const char *name)
{
    return form.findChild<QPushButton *>(QLatin1String(name));
}

inline bool NextEnabled(Pelvane::TfmMain &form)
{
    return Button(form, "btnNext")->isEnabled();
}

inline void SetText(Pelvane::TfmMain &form, const char *name, const QString &text)
{
    Control<QLineEdit>(form, QString::fromLatin1(name))->setText(text);
}

// From the connection page over the network to the work types: the
// connection check reaches the device at 127.0.0.1:7778.
inline void ThroughConnection(Pelvane::TfmMain &form)
{
    Button(form, "btnNext")->click();
    PageOf<TfmSelectPortType>(form)->ListBox()->setCurrentRow(1);
    Button(form, "btnNext")->click();
    auto *tcp = PageOf<TfmTCPParams>(form);
    tcp->findChild<QLineEdit *>(QStringLiteral("edtIP"))->setText(QStringLiteral("127.0.0.1"));
    tcp->findChild<QLineEdit *>(QStringLiteral("edtTCPPort"))->setText(QStringLiteral("7778"));
    tcp->findChild<QPushButton *>(QStringLiteral("btnCheckConnection"))->click();
    Button(form, "btnNext")->click();
}

// Fills the operator page shown with the example operator.
inline void FillOFDPage(Pelvane::TfmMain &form)
{
    SetText(form, "edtOFDServer", QStringLiteral("ofd.example"));
    SetText(form, "edtOFDPort", QStringLiteral("21101"));
    SetText(form, "edtOFDName", QStringLiteral("ОФД Пример"));
    SetText(form, "edtOFDUrl", QStringLiteral("www.ofd.example"));
    SetText(form, "edtINNOFD", QStringLiteral("7704358518"));
    SetText(form, "edtServerKM", QStringLiteral("km.example"));
    SetText(form, "edtPortKM", QStringLiteral("2579"));
    SetText(form, "edtSenderEmail", QStringLiteral("kkt@example.ru"));
}

// Fills the user page shown with the example user.
inline void FillUserPage(Pelvane::TfmMain &form)
{
    SetText(form, "edtUser", QStringLiteral("ООО Ромашка"));
    SetText(form, "edtOperator", QStringLiteral("Иванов"));
    SetText(form, "edtAddress", QStringLiteral("г. Москва"));
    SetText(form, "edtPaymentPlace", QStringLiteral("Магазин"));
}

// From the work types through a new registration with the example operator
// and user, the numbers given and the first tax system, to the result page.
// Returns false where a page did not lead on.
inline bool RegisterNewDevice(Pelvane::TfmMain &form, const QString &inn, const QString &rnm)
{
    using namespace Pelvane;
    if (!At<TfmSelectWorkType>(form))
        return false;
    PageOf<TfmSelectWorkType>(form)->ListBox()->setCurrentRow(0);
    form.Next();
    if (!At<TFmCheckStatusBeforeRegistration>(form))
        return false;
    for (int page = 0; page < 4 && !At<TfmOFDParams>(form); ++page)
        form.Next();  // the serial number, the client type, the format version
    if (!At<TfmOFDParams>(form))
        return false;
    FillOFDPage(form);
    form.Next();
    if (!At<TfmUserParams>(form))
        return false;
    FillUserPage(form);
    form.Next();
    if (!At<TfmINN>(form))
        return false;
    SetText(form, "edtINN", inn);
    SetText(form, "edtRNM", rnm);
    form.Next();
    if (!At<TfmWorkMode>(form))
        return false;
    Control<QCheckBox>(form, QStringLiteral("chkTax1"))->setChecked(true);
    form.Next();
    if (!At<TfmFiscalizationBefore>(form))
        return false;
    form.Next();
    return At<TfmFiscalizationInfo>(form);
}

// A pair on the confirmation page: the label up to column 24, then ": ".
inline QString Pair24(const QString &label, const QString &value)
{
    return label.leftJustified(24, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}

// Characters per line of the emulated printer's font 1.
inline int PrinterWidth()
{
    TZentor driver;
    driver.setFontType(1);
    if (driver.GetFontMetrics() != 0 || driver.CharWidth() == 0)
        qFatal("no font metrics");
    return driver.PrintWidth() / driver.CharWidth();
}

// Leaves the last count documents of the storage unsent, the others sent.
inline void LeaveUnsent(TEmuDevice &device, int count)
{
    device.Modify([count](TEmuState &s) {
        QList<TEmuFsDocument> &archive = s.fs.archive;
        for (int i = 0; i < archive.size(); ++i)
            archive[i].ticket = i < archive.size() - count;
    });
}

// The lines the device printed in a printing font, trimmed.
inline QStringList PrintedLines(const TEmuDevice &device)
{
    QStringList printed;
    for (const TEmuPaperLine &line : device.Paper())
        if (line.font != 0)
            printed << line.text.trimmed();
    return printed;
}

// Closes any real modal dialog that shows while it lives and remembers its
// title, so that a test reports it instead of hanging.
class TModalWatchdog {
public:
    TModalWatchdog()
    {
        FTimer.setInterval(50);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                FSeen << modal->windowTitle();
                modal->close();
            }
        });
        FTimer.start();
    }
    const QStringList &Seen() const { return FSeen; }

private:
    QTimer FTimer;
    QStringList FSeen;
};

// One test's wizard world: a fresh emulator, a scripted prompter, a watchdog
// for real modal dialogs, the controller out of X5 and RNDIS mode. Finish()
// frees the wizard's control and fails the test on a modal dialog, an
// unexpected prompt, an answer left unused or (unless allowed) an error box.
class TWalkSession {
public:
    TWalkSession()
    {
        ::Controller().X5Mode = false;
        ::Controller().IsRNDIS = false;
    }

    TEmuDevice &Device() const { return *Emulator.World->Device(); }

    enum TErrors { NoErrors, ErrorsAllowed };
    void Finish(TErrors errors = NoErrors)
    {
        Pelvane::FreeDriver();
        const QStringList modals = Watchdog.Seen();
        const QStringList unexpected = Prompter.Unexpected();
        const QString shown = Prompter.Messages(TPromptKind::Error).join(QLatin1Char('\n'));
        QCOMPARE(modals, QStringList());
        QCOMPARE(unexpected, QStringList());
        QCOMPARE(Prompter.Pending(), 0);
        if (errors == NoErrors)
            QCOMPARE(shown, QString());
    }

    TEmulatorScope Emulator;
    TScriptedPrompter Prompter;
    TModalWatchdog Watchdog;
};

} // namespace WizardWalk
