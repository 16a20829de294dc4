#pragma once
// The animated sign that a search runs: a ring of dots that turns while the
// widget is shown.

#include <QWidget>

class QTimer;

class TBusyIndicator : public QWidget {
public:
    explicit TBusyIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *FTimer = nullptr;
    int FStep = 0;
};
