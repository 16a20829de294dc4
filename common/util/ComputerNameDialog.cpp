#include "ComputerNameDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the computer-name chooser: an editable combo box seeded with the offered names and the
// current one, an OK button enabled only while the trimmed text is non-empty, and a fixed-height
// vertical layout. Name reads the combo box text back, so the enabling rule and the result trim in
// the same way.
TfmComputerName::TfmComputerName(const QString &caption, const QStringList &names, const QString &current,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmComputerName"));
    setWindowTitle(caption);
    cbComputerName = new QComboBox(this);
    cbComputerName->setObjectName(QStringLiteral("cbComputerName"));
    cbComputerName->setEditable(true);
    // Typed names are not added to the list; the text alone is the result.
    cbComputerName->setInsertPolicy(QComboBox::NoInsert);
    cbComputerName->lineEdit()->setMaxLength(4096);
    QStringList items = names;
    // Names are compared without letter case, so "PC1" is not added again when "pc1" is offered.
    // The trimmed current name goes first.
    if (!current.trimmed().isEmpty() && !items.contains(current.trimmed(), Qt::CaseInsensitive))
        items.prepend(current.trimmed());
    cbComputerName->addItems(items);
    // With no current name the first offered name is shown, so names A and B start on A. With no
    // names at all the text is empty and OK stays disabled.
    cbComputerName->setCurrentText(current.trimmed().isEmpty() && !items.isEmpty() ? items.first()
                                                                                  : current.trimmed());
    cbComputerName->setMinimumContentsLength(32);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty name chooses nothing.
    const auto update = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!Name().isEmpty());
    };
    connect(cbComputerName, &QComboBox::currentTextChanged, this, update);
    // Runs once so that OK starts in the right state before any edit.
    update();

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QCoreApplication::translate("TfmComputerName", "Имя компьютера:"), this);
    label->setBuddy(cbComputerName);
    layout->addWidget(label);
    layout->addWidget(cbComputerName);
    layout->addWidget(buttons);
    // Fixing the height leaves only the width free to change when the dialog is resized.
    setFixedHeight(sizeHint().height());
}

QString TfmComputerName::Name() const
{
    return cbComputerName->currentText().trimmed();
}
