#pragma once
// The command line both programs take: --help and --version, and, where a
// program offers it, --close-when-shown.

#include <QString>

class QWidget;

struct TCommandLine {
    QString name;            // the program's name, as help and version show it
    QString description;     // one line for the help
    bool offerCloseWhenShown = false;
    bool closeWhenShown = false;  // set by Parse
};

// Reads the arguments before the application object exists. Help and
// version are printed (they need no display) and their exit code returned;
// an unknown option prints the error and returns 1; otherwise -1: the
// program goes on.
int ParseCommandLine(int argc, char *argv[], TCommandLine &line);
// Closes the window once it has been painted for the first time (smoke
// tests, start-up timing).
void CloseWhenShown(QWidget *window);
