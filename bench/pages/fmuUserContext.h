#pragma once
// "UserContext": hands the driver a user context document.

#include "untPages.h"

class QLineEdit;
class QPushButton;

class TfmUserContext : public TPage {
    Q_OBJECT
public:
    explicit TfmUserContext(QWidget *parent = nullptr);

    // The one-line context with the log suffix as the attribute's value
    // (escaped as XML needs).
    static QString ContextText(const QString &suffix);

    QLineEdit *edtSuffix;
    QPushButton *btnConfigure;

private:
    void btnConfigureClick();
};
