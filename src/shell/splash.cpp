/*
 * Paints the program's landscape picture and shows it in a frameless, always-on-top splash window
 * of fixed size. The constructor positions the window once; each repaint draws the picture via
 * paintLandPicture, then the title on top of it.
 */
#include "shell/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

void paintLandPicture(QPainter& p, const QRect& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(0xe8, 0xf1, 0xfb));
    sky.setColorAt(1.0, QColor(0xd9, 0xea, 0xcf));
    p.fillRect(r, sky);

    // Plots: a patchwork of fields in perspective-free plan view.
    const QColor fields[] = {QColor(0xb7, 0xd7, 0x8f), QColor(0xe6, 0xd3, 0x8c), QColor(0x9c, 0xc5, 0x7a),
                             QColor(0xd8, 0xc0, 0x7a), QColor(0xc3, 0xdf, 0xa0)};
    // The fields fill the lower part starting at 45% of the height, and the sky fills the rest;
    // for a 280-pixel rect at top 0, top is 126.
    const int top = r.top() + r.height() * 45 / 100;
    const int cols = 6;
    const int rows = 3;
    // Integer division can leave up to cols-1 pixels uncovered at the right: a 460-pixel width
    // gives w = 76, so 456 pixels are covered.
    const int w = r.width() / cols;
    const int h = (r.bottom() - top) / rows;
    p.setPen(QPen(QColor(0x6b, 0x5b, 0x3a), 1.2));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            QPainterPath path;
            // skew cycles through -6, 0 and 6 along diagonals, so neighbouring fields lean
            // differently; at x=0, y=0 it is -6, and skew/2 is -3.
            const int skew = ((x + y) % 3 - 1) * 6;
            path.moveTo(r.left() + x * w + skew, top + y * h);
            path.lineTo(r.left() + (x + 1) * w + skew, top + y * h - skew / 2);
            path.lineTo(r.left() + (x + 1) * w - skew, top + (y + 1) * h);
            path.lineTo(r.left() + x * w - skew, top + (y + 1) * h + skew / 2);
            path.closeSubpath();
            // Stepping the colour by 2 per column keeps side-by-side fields in different colours.
            p.setBrush(fields[(x * 2 + y) % 5]);
            p.drawPath(path);
        }

    // Survey grid over the sky.
    p.setPen(QPen(QColor(0x9f, 0xb7, 0xd3), 1, Qt::DotLine));
    // The dotted grid stops at top, so it covers only the sky.
    for (int x = r.left(); x < r.right(); x += 23)
        p.drawLine(x, r.top(), x, top);
    for (int y = r.top(); y < top; y += 23)
        p.drawLine(r.left(), y, r.right(), y);

    // A boundary marker.
    p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2));
    p.setBrush(QColor(0xe0, 0x40, 0x30));
    const QPoint pin(r.left() + r.width() * 3 / 4, top + h / 2);
    p.drawEllipse(pin, 5, 5);
    p.drawLine(pin, pin - QPoint(0, 22));
    p.restore();
}

TfSplash::TfSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fSplash"));
    // Closing only hides the window, so whoever owns it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(460, 280);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Above the login dialog, which opens in the middle of the screen:
        // the dialog must not cover the program's name.
        const int loginHalf = 140;
        QPoint at = area.center() - rect().center();
        // With the area centre at y=519, y = 519-140-280 = 99, clamped so the window never rises
        // above the area's top.
        at.setY(std::max(area.top(), area.center().y() - loginHalf - height()));
        move(at);
    }
}

void TfSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintLandPicture(p, rect());
    const QString first = QStringLiteral("Система учета кадастровой информации");
    const QString second = QStringLiteral("по земельным участкам.");
    const QRect text(16, 30, width() - 32, 70);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    // The largest size at which the longer line still fits the window.
    for (int size = 20; size >= 10; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(first) <= text.width())
            break;
    }
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, first);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignBottom, second);
}
