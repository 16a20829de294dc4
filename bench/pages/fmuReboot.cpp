/*
 * Builds the restart page: one button that calls RebootKKT on the driver inside RunOperation, with
 * stretches that keep the button at the top left.
 */
#include "fmuReboot.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmReboot::TfmReboot(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmReboot"));
    setWindowTitle(GetRes("Перезагрузка"));
    btnReboot = CreateButton(this, QStringLiteral("btnReboot"), GetRes("Перезагрузить ККТ"), QStringLiteral("RebootKKT"));
    auto *row = new QHBoxLayout;
    row->addWidget(btnReboot);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(btnReboot, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().RebootKKT(); }); });
}
