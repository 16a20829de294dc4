#pragma once
// The base of every form of TravonTst: the button walk around an operation.

#include <QPointer>
#include <QWidget>

class QAbstractButton;

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);

    // False: disables the push buttons that are enabled and remembers which of
    // them it disabled, and the one that had the focus. True: enables exactly
    // those again and gives the focus back. The page notifier is not raised.
    virtual void EnableButtons(bool value);

protected:
    // The push buttons of the form (QPushButton, QToolButton), depth first,
    // children before their parent.
    QList<QAbstractButton *> PushButtons() const;
    static bool HasFocus(const QAbstractButton *button);

    QPointer<QAbstractButton> FActiveControl;
};
