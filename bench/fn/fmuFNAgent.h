#pragma once
// "Агент": the agent sign, the agent data, the supplier's taxpayer number and
// the supplier data, as tags of the current item or of the whole document.
// The receipt page calls the item routines after an item with agent data.

#include "untPages.h"

#include <QList>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TfmFNAgent : public TPage {
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget *parent = nullptr);

    void UpdatePage() override { UpdateView(); }

    // The agent sign: bit 0 "Банк. пл. агент" to bit 6 "Агент".
    int GetAgentSign() const;

    void SendAgentSignPosition();
    void SendAgentSignDocument();
    void SendAgentDataPosition();
    void SendAgentDataDocument();
    void SendSupplierINN();
    void SendSupplierDataPosition();
    void SendSupplierDataDocument();

    struct TAgentField {
        int tag;
        QCheckBox *use;
        QLineEdit *edit;
        bool multi;       // several phone numbers, separated by commas
    };
    QList<QCheckBox *> chkAgentSign;
    QList<TAgentField> AgentFields;       // 1075, 1044, 1073, 1074, 1026, 1005, 1016
    TAgentField Field1171{}, Field1225{}, FieldSupplierINN{};
    QRadioButton *rbPosition;
    QRadioButton *rbDocument;

private:
    bool DocumentMode() const;
    void UpdateView();
    // Adds the field's value (each of its values) to the structure being built.
    void AddField(const TAgentField &field);
    // Sends the field's value (each of its values) as a tag of the document.
    void SendField(const TAgentField &field);
};
