/*
 * Paints the program's icon with QPainter on a 256 by 256 design grid scaled to the requested
 * size: a rounded green gradient square, four filled polygons sharing one corner point, and a red
 * pin whose tip rests on that point. programIcon renders it at eight sizes, so the icon set holds
 * a separately drawn image for each.
 */
#include "shell/appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <initializer_list>

QImage drawProgramIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // For size 16 the scale is 0.0625, so the 240-unit square becomes 15 pixels; pen widths shrink
    // with it.
    p.scale(size / 256.0, size / 256.0); // drawn on a 256 x 256 grid

    // ground
    QLinearGradient ground(0, 0, 0, 256);
    ground.setColorAt(0, QColor(0x38, 0x8e, 0x3c));
    ground.setColorAt(1, QColor(0x1b, 0x5e, 0x20));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // four plots meeting at one corner point
    const QPointF c(136, 128);
    struct Plot {
        std::initializer_list<QPointF> corners;
        QColor fill;
    };
    const Plot plots[] = {
        {{{40, 58}, {128, 44}, c, {44, 144}}, QColor(0xdc, 0xed, 0xc8)},
        {{{128, 44}, {216, 56}, {212, 120}, c}, QColor(0xff, 0xe0, 0x82)},
        {{{44, 144}, c, {144, 214}, {50, 206}}, QColor(0xff, 0xcc, 0x80)},
        {{c, {212, 120}, {214, 204}, {144, 214}}, QColor(0xa5, 0xd6, 0xa7)},
    };
    p.setPen(QPen(QColor(0x0d, 0x3b, 0x12), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Plot& plot : plots) {
        p.setBrush(plot.fill);
        p.drawPolygon(QPolygonF(QList<QPointF>(plot.corners)));
    }

    // survey marker standing on the corner point
    QPainterPath pin;
    pin.moveTo(c);
    // The outline climbs the left side to 70 units above c, runs over the top of a circle of
    // radius 38 centred there, and comes down the right side back to c; the white dot sits at that
    // circle's centre.
    pin.cubicTo(c + QPointF(-8, -24), c + QPointF(-38, -40), c + QPointF(-38, -70));
    pin.arcTo(QRectF(c.x() - 38, c.y() - 108, 76, 76), 180, -180);
    pin.cubicTo(c + QPointF(38, -40), c + QPointF(8, -24), c);
    pin.closeSubpath();
    p.setPen(QPen(QColor(0x7f, 0x00, 0x00), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(c.x(), c.y() - 70), 15, 15);
    p.end();
    return img;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawProgramIcon(size)));
    return icon;
}
