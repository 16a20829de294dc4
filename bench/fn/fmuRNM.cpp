/*
 * Computes a cash register's registration number from its order number, taxpayer number and serial
 * number through GenerateRNM, and shows it in a read-only edit. The three input edits accept only
 * digits and full stops up to a per-edit limit, enforced by a max length, a key filter and
 * TNumberTextValidator together. The serial number can also be read from the device.
 */
#include "fmuRNM.h"

#include "FiscalNumbers.h"
#include "LangUtils.h"
#include "fmuFN.h"
#include "untDriver.h"
#include "untFNForm.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Typed and pasted text alike: only the digits and the full stop stay, at
// most Limit characters of them.
class TNumberTextValidator : public QRegularExpressionValidator {
public:
    // For example, a limit of 10 gives the pattern "[0-9.]{0,10}".
    TNumberTextValidator(int limit, QObject *parent)
        : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,%1}").arg(limit)), parent),
          FLimit(limit)
    {
    }

    // Disallowed characters are removed and the text is truncated before the pattern check, so
    // pasted text is cleaned rather than rejected. For example, "12-34 5" becomes "12345", and the
    // result always matches the pattern.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptPos = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) {
                kept.append(c);
                // Counts only kept characters before the cursor. For example, "1a2" followed by
                // "3" with pos 3 keeps "123" with the cursor at 2, just after "2".
                if (i < pos)
                    ++keptPos;
            }
        }
        kept.truncate(FLimit);
        input = kept;
        // Clamped because truncation can remove characters before the old cursor position.
        pos = qMin(keptPos, int(kept.size()));
        return QRegularExpressionValidator::validate(input, pos);
    }

private:
    int FLimit;
};

void LimitNumberText(QLineEdit *edit, int limit)
{
    edit->setMaxLength(limit);
    InstallNumberKeyFilter(edit);
    // The validator is parented to the edit, so it is deleted together with the edit.
    edit->setValidator(new TNumberTextValidator(limit, edit));
}

} // namespace

TfmRNM::TfmRNM(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmRNM"));
    setWindowTitle(GetRes("РНМ"));

    TFieldForm form(this);
    edtNumber = form.Edit("edtNumber", "Номер ККТ (макс. 10 симв.):", QString());
    edtINN = form.Edit("edtINN", "ИНН (макс. 12 симв.):", QString());
    edtSerial = form.Edit("edtSerial", "Зав. Номер ККТ (макс 20 симв.):", QString(), "SerialNumber");
    LimitNumberText(edtNumber, 10);
    LimitNumberText(edtINN, 12);
    LimitNumberText(edtSerial, 20);
    edtRNM = form.Edit("edtRNM", "РНМ:", QString());
    edtRNM->setReadOnly(true);
    // Gives the read-only RNM edit the button colour as its base, so it looks like output rather
    // than input.
    QPalette palette = edtRNM->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edtRNM->setPalette(palette);

    btnGenerateRNM = form.Button("btnGenerateRNM", "Сгенерировать РНМ", nullptr, [this] { btnGenerateRNMClick(); });
    btnReadSerialNumber = form.Button("btnReadSerialNumber", "Запросить зав. номер", "ReadSerialNumber",
                                      [this] { btnReadSerialNumberClick(); });
    form.Finish();
}

void TfmRNM::btnGenerateRNMClick()
{
    RunOperation([this] { edtRNM->setText(GenerateRNM(edtNumber->text(), edtINN->text(), edtSerial->text())); });
}

void TfmRNM::btnReadSerialNumberClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        d.Check(d.ReadSerialNumber());
        edtSerial->setText(d.SerialNumber());
    });
}
