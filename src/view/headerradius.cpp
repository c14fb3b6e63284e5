/*
 * Paints avatars through a circular clip onto a transparent square, the free function adding an
 * optional badge on top.
 */
#include "headerradius.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCircle = 33;
// The circle covers y 5 to 38 and the badge x 22 to 37, so a square smaller than 38 pixels cuts
// them off.
constexpr int kCircleTop = 5;
constexpr int kBadge = 15;
constexpr int kBadgeX = 22;

QPixmap transparentSquare(int size)
{
    QPixmap square(size, size);
    square.fill(Qt::transparent);
    return square;
}

void drawClipped(QPainter &p, const QPixmap &picture, int size, const QRectF &circle)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    // A null picture leaves the square transparent; any other is stretched to the square without
    // keeping its proportions.
    if (!picture.isNull())
        p.drawPixmap(QRect(0, 0, size, size), picture);
    // The badge starts at y 0, above the circle's top at 5, so a clip still set would cut it.
    p.setClipping(false);
}

} // namespace

QPixmap HeaderRadius::get_radius(const QPixmap &picture, int size)
{
    QPixmap out = transparentSquare(size);
    QPainter p(&out);
    drawClipped(p, picture, size, QRectF(0, 0, size, size));
    return out;
}

QPixmap get_radius(const QPixmap &picture, int size, bool badge)
{
    QPixmap out = transparentSquare(size);
    QPainter p(&out);
    drawClipped(p, picture, size, QRectF(0, kCircleTop, kCircle, kCircle));
    if (badge) {
        const QRect dot(kBadgeX, 0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x3B, 0x30));
        p.drawEllipse(dot);
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(dot, Qt::AlignCenter, QStringLiteral("1"));
    }
    return out;
}
