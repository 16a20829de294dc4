#pragma once
// The one controller of the wizard: the state that outlives a page, and the
// way pages reach the main window.

#include "untParamPage.h"
#include "untRegParams.h"

#include <QString>

namespace Pelvane {
class TfmMain;
}

class TController {
public:
    // The page class to show when "Далее >" is handled; every page's Next sets it.
    TParamPageClass NextPageClass = nullptr;
    TParamPage *CurrentPage = nullptr;
    // The work chosen only configures the link to the fiscal data operator.
    bool IsOFDSettingMode = false;
    QString IP;
    int TCPPort = 0;
    QString KKTName;
    QString KKTSN;
    bool Yur = false;
    bool IsRNDIS = false;
    TRegParams RegParams;
    bool X5Mode = false;

    // Navigation of the main window; nothing happens without one.
    void Next();
    void Prev();
    void Home();
    void EnableNext(bool enable);
    void EnablePrev(bool enable);
    void EnableHome(bool enable);
    void EnableSettings(bool enable);
    TParamPage *FindPageByClass(TParamPageClass pageClass) const;
    template <class T> T *FindPage() const { return static_cast<T *>(FindPageByClass(PageClass<T>())); }
    void ClearRegParams() { ::ClearRegParams(RegParams); }

    // The main window registers itself while it lives.
    void SetMainForm(Pelvane::TfmMain *form) { FMainForm = form; }
    Pelvane::TfmMain *MainForm() const { return FMainForm; }

private:
    Pelvane::TfmMain *FMainForm = nullptr;
};

// Created on the first call and kept until the process ends.
TController &Controller();

namespace Pelvane {
// The folder of the executable with a trailing separator.
QString GetProgramFolder();
// Tests: another folder in its place (empty restores the executable's folder).
void SetProgramFolder(const QString &folder);
} // namespace Pelvane
