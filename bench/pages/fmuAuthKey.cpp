/*
 * Page for writing, rewriting or resetting the device's authorisation key. Write and rewrite share
 * WriteKey, which runs inside RunOperation, passes the field's text as AuthKey and clears the
 * field only when the driver method returns 0; reset sends no key.
 */
#include "fmuAuthKey.h"

#include "LangUtils.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untMaskedEdit.h"
#include "untPageLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmAuthKey::TfmAuthKey(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmAuthKey"));
    setWindowTitle(GetRes("Авторизация"));
    // The key is masked while not edited and never saved with the page.
    edtAuthKey = new TMaskedEdit(this);
    edtAuthKey->setObjectName(QStringLiteral("edtAuthKey"));
    edtAuthKey->setToolTip(QStringLiteral("AuthKey"));
    SetControlTag(edtAuthKey, NotStoredTag);
    btnWriteAuthKey = CreateButton(this, QStringLiteral("btnWriteAuthKey"), GetRes("Записать ключ авторизации"),
                                   QStringLiteral("WriteAuthKey"));
    btnRewriteAuthKey = CreateButton(this, QStringLiteral("btnRewriteAuthKey"),
                                     GetRes("Перезаписать ключ авторизации"), QStringLiteral("RewriteAuthKey"));
    btnResetAuthKey = CreateButton(this, QStringLiteral("btnResetAuthKey"), GetRes("Сбросить ключ авторизации"),
                                   QStringLiteral("ResetAuthKey"));
    auto *label = new QLabel(GetRes("Ключ авторизации (HEX, 16 байт):"), this);
    label->setBuddy(edtAuthKey);
    auto *grid = new QGridLayout;
    // Label and field span both columns; the buttons sit in column 0 and column 1 takes the extra
    // width.
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(edtAuthKey, 1, 0, 1, 2);
    grid->addWidget(btnWriteAuthKey, 2, 0);
    grid->addWidget(btnRewriteAuthKey, 3, 0);
    grid->addWidget(btnResetAuthKey, 4, 0);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(btnWriteAuthKey, &QPushButton::clicked, this, [this] { WriteKey(&TDriver::WriteAuthKey); });
    connect(btnRewriteAuthKey, &QPushButton::clicked, this, [this] { WriteKey(&TDriver::RewriteAuthKey); });
    // The reset's result is not examined here and the field keeps its text.
    connect(btnResetAuthKey, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().ResetAuthKey(); }); });
}

void TfmAuthKey::WriteKey(int (TDriver::*method)())
{
    RunOperation([this, method] {
        Driver().setAuthKey(edtAuthKey->text());
        // The pointer to member lets one lambda call either WriteAuthKey or RewriteAuthKey; on a
        // nonzero result the typed key stays for another try.
        if ((Driver().*method)() == 0)
            edtAuthKey->clear();
    });
}
