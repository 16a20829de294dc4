/*
 * Page that opens the cash drawer whose number is in the spin box: inside RunOperation it sets
 * DrawerNumber and then calls OpenDrawer, leaving the result unexamined.
 */
#include "fmuCashDrawer.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmCashDrawer::TfmCashDrawer(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmCashDrawer"));
    setWindowTitle(GetRes("Денежный ящик"));
    seDrawer = CreateSpin(this, "seDrawer", 0, QStringLiteral("DrawerNumber"));
    btnOpenDrawer = CreateButton(this, QStringLiteral("btnOpenDrawer"), GetRes("Открыть денежный ящик"),
                                 QStringLiteral("OpenDrawer"));
    auto *grid = new QGridLayout;
    grid->addWidget(CreateLabel(this, GetRes("Номер денежного ящика:"), seDrawer), 0, 0);
    grid->addWidget(seDrawer, 0, 1);
    grid->addWidget(btnOpenDrawer, 1, 1);
    // Column 2 takes the spare width, keeping the label and controls at their natural size on the
    // left.
    grid->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    connect(btnOpenDrawer, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // DrawerNumber is set first, so that OpenDrawer acts on the chosen drawer.
            Driver().setDrawerNumber(seDrawer->value());
            Driver().OpenDrawer();
        });
    });
}
