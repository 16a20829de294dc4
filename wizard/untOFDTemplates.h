#pragma once
// Operator-settings templates: small XML files of the operator page's values,
// kept in the template folder.

#include <QString>
#include <QStringList>

struct TOFDTemplate {
    QString OFDServer;
    QString OFDPort;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;
    QString ServerKM;
    QString PortKM;
    QString SenderEmail;

    bool operator==(const TOFDTemplate &) const = default;
};

// The folder of the templates: the setting "TemplateFolder" of the wizard's
// key, else the desktop's per-user data folder + "TestZentor/Regenta/Templates".
// Created when missing.
QString TemplateFolder();
// Stores the setting (an empty folder removes it, so the default applies again).
void SetTemplateFolder(const QString &folder);

// The full paths of the "*.xml" files at the top of folder, by name; a file
// whose name contains "ЯРУС (ОФД-Я)" comes first.
QStringList ListTemplates(const QString &folder);

// Reads a template. The file's root element holds one element per value; a
// missing element reads as empty, others are ignored. A file that cannot be
// read, is not well-formed or carries a document type declaration raises
// EFileError with the reader's message.
TOFDTemplate LoadTemplate(const QString &fileName);
// Writes a template (UTF-8, indented); raises EFileError when it cannot.
void SaveTemplate(const QString &fileName, const TOFDTemplate &values);
