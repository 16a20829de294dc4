/*
 * Builds a one-line XML user context from the suffix edit, sets it on the driver and calls
 * Configure.
 */
#include "fmuUserContext.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

TfmUserContext::TfmUserContext(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmUserContext"));
    setWindowTitle(GetRes("UserContext"));
    TTextForm form(this);
    edtSuffix = CreateLineEdit(form.Content(), "edtSuffix", QString(), "UserContext");
    form.Row(GetRes("Suffix:"), edtSuffix);
    auto *buttons = new QVBoxLayout;
    btnConfigure = CreateButton(this, QStringLiteral("btnConfigure"), GetRes("Configure"), QStringLiteral("Configure"));
    buttons->addWidget(btnConfigure);
    FormWithButtons(this, form.Content(), buttons);
    BindOperation(btnConfigure, &TfmUserContext::btnConfigureClick);
}

QString TfmUserContext::ContextText(const QString &suffix)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("UserContext"));
    // Two spaces of text before the LogSettings element, kept in the output.
    xml.writeCharacters(QStringLiteral("  "));
    xml.writeEmptyElement(QStringLiteral("LogSettings"));
    xml.writeAttribute(QStringLiteral("suffix"), suffix);
    xml.writeEndElement();
    xml.writeEndDocument();
    // Removes any newlines the writer produced so the context is a single line.
    return QString::fromUtf8(text).remove(QLatin1Char('\n'));
}

void TfmUserContext::btnConfigureClick()
{
    TDriver &d = Driver();
    // The context property is set before Configure runs.
    d.setUserContext(ContextText(edtSuffix->text()));
    d.Configure();
}
