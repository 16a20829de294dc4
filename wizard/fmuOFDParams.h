#pragma once
// The wizard page "Настройки ОФД": the fiscal data operator's server, identity
// and web addresses, the marking-code server and the sender's e-mail, with
// templates that load and save these values.

#include "untDataPage.h"
#include "untOFDTemplates.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QToolButton;

// The tax authority's official web address, offered by default.
extern const QString OfficialTaxOfficeURL;

class TfmOFDParams : public TDataPage {
public:
    explicit TfmOFDParams(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    void ReadFromKKT();
    void CheckFields();
    void CheckOFDINN();
    void SaveToKKT();
    TOFDTemplate Edits() const;
    void SetEdits(const TOFDTemplate &values);
    void cbTemplateChange(int index);
    void btnOpenFileClick();
    void btnSaveFileClick();

    QLineEdit *edtOFDServer = nullptr;
    QLineEdit *edtOFDPort = nullptr;
    QLineEdit *edtOFDName = nullptr;
    QLineEdit *edtOFDUrl = nullptr;
    QLineEdit *edtINNOFD = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QLineEdit *edtServerKM = nullptr;
    QLineEdit *edtPortKM = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
    QComboBox *cbTemplate = nullptr;
    QToolButton *btnOpenFile = nullptr;
    QToolButton *btnSaveFile = nullptr;

    // The values shown when the page was entered.
    TOFDTemplate FDefRegParams;
    // The templates, in list order after the first item.
    QStringList FFileList;
};
