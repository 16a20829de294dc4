#pragma once
// A wizard page whose body is one list of choices, centred horizontally; a
// double click on the list acts as "Далее >".

#include "untParamPage.h"

class QListWidget;

class TChoicePage : public TParamPage {
public:
    TChoicePage(const QString &caption, QWidget *parent = nullptr);

    QListWidget *ListBox() const { return listBox; }
    // Replaces the choices; none is selected.
    void SetChoices(const QStringList &choices);
    void AddChoice(const QString &choice);
    // Selects the first choice and gives the list the focus.
    void SelectFirstChoice();
    // The selected choice, -1 when none.
    int ChoiceIndex() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Places the page's other controls once the list has its place.
    virtual void ListPlaced() {}

    QListWidget *listBox = nullptr;
};
