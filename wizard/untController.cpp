/*
 * Keeps one controller for the process and routes the pages' navigation requests to the main
 * window registered with it. While no window is registered, those requests do nothing. It also
 * supplies the program folder, which tests may replace.
 */
#include "untController.h"

#include "fmuWizardMain.h"

#include <QCoreApplication>
#include <QDir>

TController &Controller()
{
    static TController *controller = new TController;  // never freed, as pages may reach it late
    return *controller;
}

namespace {

// Runs an operation of the main window, when there is one.
template <typename... Args>
void ForwardTo(Pelvane::TfmMain *form, void (Pelvane::TfmMain::*operation)(Args...), Args... args)
{
    // Without a form the call is dropped, so pages may call these while no main window is
    // registered.
    if (form)
        (form->*operation)(args...);
}

} // namespace

void TController::Next() { ForwardTo(FMainForm, &Pelvane::TfmMain::Next); }
void TController::Prev() { ForwardTo(FMainForm, &Pelvane::TfmMain::Prev); }
void TController::Home() { ForwardTo(FMainForm, &Pelvane::TfmMain::Home); }
void TController::EnableNext(bool enable) { ForwardTo(FMainForm, &Pelvane::TfmMain::EnableNext, enable); }
void TController::EnablePrev(bool enable) { ForwardTo(FMainForm, &Pelvane::TfmMain::EnablePrev, enable); }
void TController::EnableHome(bool enable) { ForwardTo(FMainForm, &Pelvane::TfmMain::EnableHome, enable); }
void TController::EnableSettings(bool enable) { ForwardTo(FMainForm, &Pelvane::TfmMain::EnableSettings, enable); }

TParamPage *TController::FindPageByClass(TParamPageClass pageClass) const
{
    return FMainForm ? FMainForm->Pages().PageByClass(pageClass) : nullptr;
}

namespace Pelvane {

namespace {
QString programFolderOverride;
}

QString GetProgramFolder()
{
    const QString folder =
        programFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : programFolderOverride;
    // The separator test runs on the converted text, but the folder is returned as given:
    // "/opt/app" becomes "/opt/app/", and a folder already ending in a native separator is
    // returned unchanged.
    return QDir::fromNativeSeparators(folder).endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void SetProgramFolder(const QString &folder)
{
    programFolderOverride = folder;
}

} // namespace Pelvane
