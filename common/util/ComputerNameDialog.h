#pragma once
// The computer chooser: an editable list of computer names with OK and
// Cancel. The real prompter opens it; tests answer it through the scripted
// prompter.

#include <QDialog>
#include <QStringList>

class QComboBox;

class TfmComputerName : public QDialog {
    Q_OBJECT
public:
    // Names: the names offered, in order; Current: the name shown at first
    // (added at the top when it is not among them).
    TfmComputerName(const QString &caption, const QStringList &names, const QString &current,
                    QWidget *parent = nullptr);

    // The name as edited, without surrounding spaces.
    QString Name() const;

    QComboBox *cbComputerName;
};
