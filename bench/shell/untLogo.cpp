/*
 * Paints the logo into a transparent pixmap 2.3 heights wide: a white receipt slip with a zigzag
 * lower edge and three band-coloured lines, then bold white letters to its right. The pixmap holds
 * device pixels and carries the ratio, so all drawing below uses logical units of the height.
 */
#include "untLogo.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

QPixmap LogoPixmap(int height, qreal devicePixelRatio)
{
    const qreal h = height;
    const QSizeF size(h * 2.3, h);
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // The receipt: a slip with a torn lower edge and three printed lines.
    const qreal w = h * 0.62, top = h * 0.1, bottom = h * 0.86, left = h * 0.08;
    QPainterPath slip;
    slip.moveTo(left, top);
    slip.lineTo(left + w, top);
    slip.lineTo(left + w, bottom);
    const int teeth = 4;
    for (int i = 0; i < teeth; ++i) {
        // Each tooth runs from x0 up to a peak half a tooth left and 0.07 h above the bottom, then
        // down one tooth left; the fourth ends at Left, so closing the path joins the top-left
        // corner.
        const qreal x0 = left + w - i * w / teeth;
        slip.lineTo(x0 - w / teeth / 2, bottom - h * 0.07);
        slip.lineTo(x0 - w / teeth, bottom);
    }
    slip.closeSubpath();
    p.fillPath(slip, Qt::white);
    p.setPen(QPen(BandColor, qMax(1.0, h * 0.05), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The lines sit at 0.18, 0.34 and 0.50 heights below the top; the last is shorter so it
        // reads as a final line.
        const qreal y = top + h * (0.18 + 0.16 * i);
        p.drawLine(QPointF(left + w * 0.18, y), QPointF(left + w * (i == 2 ? 0.55 : 0.82), y));
    }

    // The letters.
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(qMax(6, int(h * 0.72)));
    p.setFont(font);
    p.setPen(Qt::white);
    // The text box starts 0.12 h right of the slip and takes the rest of the width.
    p.drawText(QRectF(left + w + h * 0.12, 0, size.width() - (left + w + h * 0.12), h),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QZ"));
    return pixmap;
}
