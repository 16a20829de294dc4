/*
 * Draws a ring of eight dots whose brightness steps one place round every 90 ms. The timer runs
 * only between the show and hide events, so a hidden indicator does not repaint.
 */
#include "untBusyIndicator.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int Dots = 8;
constexpr int StepInterval = 90;
} // namespace

TBusyIndicator::TBusyIndicator(QWidget *parent) : QWidget(parent), FTimer(new QTimer(this))
{
    setFixedSize(sizeHint());
    FTimer->setInterval(StepInterval);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // FStep cycles through 0 to 7 and marks the leading dot.
        FStep = (FStep + 1) % Dots;
        update();
    });
}

void TBusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FTimer->start();
}

void TBusyIndicator::hideEvent(QHideEvent *event)
{
    FTimer->stop();
    QWidget::hideEvent(event);
}

void TBusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    QColor color = palette().color(QPalette::Highlight);
    for (int i = 0; i < Dots; ++i) {
        // The leading dot is the darkest; the ones behind it fade.
        color.setAlphaF(1.0 - ((FStep - i + Dots) % Dots) / double(Dots));
        painter.setBrush(color);
        // Each dot is drawn 8 pixels above the centre; the painter then turns 45 degrees for the
        // next dot.
        painter.drawEllipse(QPointF(0, -8), 2.5, 2.5);
        painter.rotate(360.0 / Dots);
    }
}
