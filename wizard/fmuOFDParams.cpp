/*
 * Edits the OFD connection and identity settings used for registration; they can also be loaded
 * from or saved to XML template files. On showing, the template list is rebuilt from the template
 * folder. Each field is filled from the controller's registration parameters when already set,
 * otherwise from device tables. The values then shown become the defaults that the first list item
 * restores. Next validates the fields and copies them into the registration parameters. In
 * OFD-setting mode it writes the server and port to the device and goes to network selection;
 * otherwise it goes on to the user parameters page.
 */
#include "fmuOFDParams.h"

#include "Errors.h"
#include "FiscalNumbers.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "fmuSelectNetType.h"
#include "fmuUserParams.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

using namespace Pelvane;

// The default for the tax office URL field and the value any other entry is checked against.
const QString OfficialTaxOfficeURL = QStringLiteral("www.nalog.gov.ru");

namespace {
const QString kFileFilter = QStringLiteral("*.xml (*.xml);;*.* (*)");

// Creates a named tool button showing the given text beside the style's standard icon.
QToolButton *FileButton(const QString &name, const QString &text, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}
} // namespace

TfmOFDParams::TfmOFDParams(QWidget *parent)
    : TDataPage(QStringLiteral("Настройки ОФД"), QStringLiteral("Введите нужные настройки и нажмите  \"Далее\""), parent)
{
    QFormLayout *form = AddForm();
    auto *templates = new QHBoxLayout;
    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbTemplate->setMinimumContentsLength(20);
    btnOpenFile = FileButton(QStringLiteral("btnOpenFile"), QStringLiteral("Открыть шаблон..."),
                             QStyle::SP_DialogOpenButton, this);
    btnSaveFile = FileButton(QStringLiteral("btnSaveFile"), QStringLiteral("Сохранить шаблон..."),
                             QStyle::SP_DialogSaveButton, this);
    templates->addWidget(cbTemplate, 1);
    templates->addWidget(btnOpenFile);
    templates->addWidget(btnSaveFile);
    form->addRow(QStringLiteral("Шаблоны:"), templates);

    edtOFDServer = AddEdit(form, QStringLiteral("edtOFDServer"), QStringLiteral("Сервер ОФД (URL):"));
    edtOFDPort = AddEdit(form, QStringLiteral("edtOFDPort"), QStringLiteral("Порт сервера ОФД:"), 5, true);
    edtOFDName = AddEdit(form, QStringLiteral("edtOFDName"), QStringLiteral("Имя ОФД:"));
    edtOFDUrl = AddEdit(form, QStringLiteral("edtOFDUrl"), QStringLiteral("URL ОФД:"));
    edtINNOFD = AddEdit(form, QStringLiteral("edtINNOFD"), QStringLiteral("ИНН ОФД:"));
    edtTaxOfficeURL = AddEdit(form, QStringLiteral("edtTaxOfficeURL"), QStringLiteral("URL налог. органа:"));
    edtServerKM = AddEdit(form, QStringLiteral("edtServerKM"), QStringLiteral("Сервер КМ:"), 64);
    edtPortKM = AddEdit(form, QStringLiteral("edtPortKM"), QStringLiteral("Порт сервера КМ:"), 5, true);
    edtSenderEmail = AddEdit(form, QStringLiteral("edtSenderEmail"), QStringLiteral("E-mail отправителя:"), 64);
    Body()->addStretch(1);

    // Only a choice of the user loads a template.
    connect(cbTemplate, &QComboBox::activated, this, [this](int index) { Guarded([&] { cbTemplateChange(index); }, this); });
    connect(btnOpenFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnOpenFileClick(); }, this); });
    connect(btnSaveFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnSaveFileClick(); }, this); });
}

TOFDTemplate TfmOFDParams::Edits() const
{
    // TOFDTemplate is filled by position, so this order must match its members: server, port,
    // name, URL, INN, tax office URL, KM server, KM port, sender e-mail.
    return {edtOFDServer->text(), edtOFDPort->text(),     edtOFDName->text(),
            edtOFDUrl->text(),    edtINNOFD->text(),      edtTaxOfficeURL->text(),
            edtServerKM->text(),  edtPortKM->text(),      edtSenderEmail->text()};
}

void TfmOFDParams::SetEdits(const TOFDTemplate &values)
{
    edtOFDServer->setText(values.OFDServer);
    edtOFDPort->setText(values.OFDPort);
    edtOFDName->setText(values.OFDName);
    edtOFDUrl->setText(values.OFDUrl);
    edtINNOFD->setText(values.INNOFD);
    edtTaxOfficeURL->setText(values.TaxOfficeURL);
    edtServerKM->setText(values.ServerKM);
    edtPortKM->setText(values.PortKM);
    edtSenderEmail->setText(values.SenderEmail);
}

void TfmOFDParams::PageShown()
{
    const TRegParams &params = Controller().RegParams;
    cbTemplate->clear();
    // Item 0 carries -1 and stands for the defaults; each file k follows as item k+1 carrying k,
    // e.g. the third file is item 3 with data 2.
    cbTemplate->addItem(QStringLiteral("--Выбрать шаблон--"), -1);
    FFileList = ListTemplates(TemplateFolder());
    for (int i = 0; i < FFileList.size(); ++i)
        cbTemplate->addItem(QFileInfo(FFileList.at(i)).completeBaseName(), i);
    cbTemplate->setCurrentIndex(0);
    // The drop-down shows every template without scrolling; qMax keeps at least one row.
    cbTemplate->setMaxVisibleItems(qMax(1, cbTemplate->count()));

    // The operator server and port can be edited only with OFD enabled.
    EnableField(edtOFDServer, params.OFDEnabled);
    EnableField(edtOFDPort, params.OFDEnabled);
    // The KM fields apply only to FFD 1.2.
    EnableField(edtServerKM, params.FFD == FFD12);
    EnableField(edtPortKM, params.FFD == FFD12);

    // The values shown are the defaults to come back to, also when a read failed.
    try {
        ReadFromKKT();
    } catch (...) {
        FDefRegParams = Edits();
        // The read error is passed on after the defaults are stored.
        throw;
    }
    FDefRegParams = Edits();
}

void TfmOFDParams::ReadFromKKT()
{
    const TRegParams &params = Controller().RegParams;
    RunAndDisconnect([&] {
        // A value already in the parameters, from an earlier pass through this page, wins over the
        // device. The server is read from the device only with OFD enabled; with OFD disabled and
        // nothing set, the field keeps its earlier text.
        if (!params.OFDServer.isEmpty())
            edtOFDServer->setText(params.OFDServer);
        else if (params.OFDEnabled)
            edtOFDServer->setText(ReadTableStr(19, 1, 1));
        if (params.OFDPort != 0)
            edtOFDPort->setText(QString::number(params.OFDPort));
        else if (params.OFDEnabled)
            edtOFDPort->setText(QString::number(ReadTableInt(19, 1, 2)));
        edtOFDName->setText(params.OFDName.isEmpty() ? ReadTableStr(18, 1, 10) : params.OFDName);
        edtOFDUrl->setText(params.OFDUrl.isEmpty() ? ReadTableStr(18, 1, 11) : params.OFDUrl);
        edtINNOFD->setText(params.OFDINN.isEmpty() ? ReadTableStr(18, 1, 12) : params.OFDINN);
        // With no tax office URL yet, the official one is filled in.
        edtTaxOfficeURL->setText(params.TaxOfficeURL.isEmpty() ? OfficialTaxOfficeURL : params.TaxOfficeURL);
        // KM values are read from the device only when the parameters have none.
        if (params.FFD == FFD12) {
            if (params.ServerKM.isEmpty())
                edtServerKM->setText(ReadTableStr(19, 1, 5));
            if (params.PortKM == 0)
                edtPortKM->setText(QString::number(ReadTableInt(19, 1, 6)));
        }
        edtSenderEmail->setText(params.SenderEmail.isEmpty() ? ReadTableStrDef(18, 1, 15) : params.SenderEmail);
    });
}

void TfmOFDParams::cbTemplateChange(int index)
{
    // With only the placeholder item there is nothing to load.
    if (cbTemplate->count() <= 1)
        return;
    // The placeholder item restores the values read when the page was shown.
    if (index == 0) {
        SetEdits(FDefRegParams);
        return;
    }
    // The item data is an index into FFileList, checked against its bounds before loading.
    const int file = cbTemplate->itemData(index).toInt();
    if (file >= 0 && file < FFileList.size())
        SetEdits(LoadTemplate(FFileList.at(file)));
}

void TfmOFDParams::btnOpenFileClick()
{
    const QString fileName = Prompter().OpenFileName(this, QStringLiteral("Открыть шаблон"), TemplateFolder(), kFileFilter);
    if (!fileName.isEmpty())
        SetEdits(LoadTemplate(fileName));
}

void TfmOFDParams::btnSaveFileClick()
{
    QString fileName = Prompter().SaveFileName(this, QStringLiteral("Сохранить шаблон"), TemplateFolder(), kFileFilter);
    if (fileName.isEmpty())
        return;
    // A name typed without a suffix gets ".xml".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xml");
    SaveTemplate(fileName, Edits());
}

void TfmOFDParams::CheckFields()
{
    const TRegParams &params = Controller().RegParams;
    // The operator server and port are required only with OFD enabled, and the port text is also
    // passed to PortOf.
    if (params.OFDEnabled) {
        RequireValue(edtOFDServer->text(), QStringLiteral("Сервер ОФД"));
        RequireValue(edtOFDPort->text(), QStringLiteral("Порт сервера ОФД"));
        PortOf(edtOFDPort->text(), QStringLiteral("Порт сервера ОФД"));
    }
    RequireValue(edtOFDName->text(), QStringLiteral("Имя ОФД"));
    RequireValue(edtOFDUrl->text(), QStringLiteral("URL ОФД"));
    RequireValue(edtINNOFD->text(), QStringLiteral("ИНН ОФД"));
    RequireValue(edtTaxOfficeURL->text(), QStringLiteral("URL налог. органа"));
    // A tax office URL other than OfficialTaxOfficeURL needs an explicit OK; any other answer,
    // including the default Cancel, throws so the user can correct it.
    if (edtTaxOfficeURL->text() != OfficialTaxOfficeURL
        && Prompter().Message(this, TPromptKind::Warning, QStringLiteral("Внимание!"),
                              QStringLiteral("URL налогового органа отличается от \r\n\"") + OfficialTaxOfficeURL
                                  + QStringLiteral("\"\r\nПродолжить?"),
                              {TPromptButton::Ok, TPromptButton::Cancel}, TPromptButton::Cancel)
               != TPromptButton::Ok)
        throw Exception(QStringLiteral("Исправьте URL налогового органа"));
    // The KM server and port are required only for FFD 1.2.
    if (params.FFD == FFD12) {
        RequireValue(edtServerKM->text(), QStringLiteral("Сервер KM"));
        RequireValue(edtPortKM->text(), QStringLiteral("Порт сервера KM"));
        PortOf(edtPortKM->text(), QStringLiteral("Порт сервера KM"));
    }
    CheckSenderEmail(edtSenderEmail->text());
}

void TfmOFDParams::CheckOFDINN()
{
    const QString inn = edtINNOFD->text().trimmed();
    // A number of the right length that holds other characters than digits.
    if ((inn.size() == 10 || inn.size() == 12)
        && std::any_of(inn.begin(), inn.end(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
        throw Exception(QStringLiteral("Ошибка в ИНН ОФД"));
    // The text then has to pass IsValidINN as well.
    if (!IsValidINN(inn))
        throw Exception(QStringLiteral("ИНН ОФД не валидный!"));
}

void TfmOFDParams::SaveToKKT()
{
    TRegParams &params = Controller().RegParams;
    // Without the operator table the port is not asked for: what is not a number counts as none.
    bool portOk = false;
    const int port = edtOFDPort->text().trimmed().toInt(&portOk);
    // E.g. " 7777 " trims to 7777. With OFD disabled, text that isn't a number gives 0; with OFD
    // enabled the raw text goes to StrToInt.
    params.OFDPort = portOk ? port : params.OFDEnabled ? StrToInt(edtOFDPort->text()) : 0;
    params.OFDServer = edtOFDServer->text();
    params.OFDName = edtOFDName->text();
    params.OFDUrl = edtOFDUrl->text();
    params.OFDINN = edtINNOFD->text();
    params.TaxOfficeURL = edtTaxOfficeURL->text();
    params.ServerKM = edtServerKM->text();
    bool kmOk = false;
    const int portKM = edtPortKM->text().toInt(&kmOk);
    // A KM port that isn't a number is stored as 0.
    params.PortKM = kmOk ? portKM : 0;
    params.SenderEmail = edtSenderEmail->text();
}

void TfmOFDParams::Next()
{
    // Both checks throw on a bad field, so the parameters change only after every check has
    // passed.
    CheckFields();
    CheckOFDINN();
    SaveToKKT();
    TController &controller = Controller();
    if (controller.IsOFDSettingMode) {
        // The link set-up ends without a registration: the server goes to the device now.
        const TRegParams &params = controller.RegParams;
        RunAndDisconnect([&params] {
            WriteTableStr(19, 1, 1, params.OFDServer);
            WriteTableInt(19, 1, 2, params.OFDPort);
        });
        // In OFD-setting mode the wizard skips the user parameters and goes to network selection.
        controller.NextPageClass = PageClass<TfmSelectNetType>();
    } else {
        // A registration goes on to the user parameters page.
        controller.NextPageClass = PageClass<TfmUserParams>();
    }
}
