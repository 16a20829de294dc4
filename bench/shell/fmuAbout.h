#pragma once
// The about box of TravonTst.

#include <QDialog>

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent);

    // The maker's web site that the link opens.
    static QString WebSite();
};
