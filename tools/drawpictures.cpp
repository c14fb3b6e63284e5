// Draws the client's pictures (logos and icons) into resources/images and
// resources/icon. Run it from the repository root after changing a drawing:
//   drawpictures resources
// The pictures are committed; this program is their source.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <iostream>

namespace {

const QColor kBlue(0x00, 0xA0, 0xFF);
const QColor kDeepBlue(0x26, 0x83, 0xF5);
const QColor kGrey(0x8E, 0x8E, 0x93);
const QColor kRed(0xFF, 0x3B, 0x30);
const QColor kLine(0xC7, 0xC7, 0xCC);

using Drawing = std::function<void(QPainter &, const QRectF &)>;

QString g_root;

bool save(const QString &relative, int w, int h, const Drawing &draw)
{
    // Drawn at four times the size and scaled down for smooth edges.
    const int k = 4;
    QPixmap big(w * k, h * k);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.scale(k, k);
        draw(p, QRectF(0, 0, w, h));
    }
    const QPixmap out = big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = g_root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!out.save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    return true;
}

QPen pen(const QColor &c, qreal width)
{
    QPen p(c, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// The product mark: a rounded square with a camera lens and a speech tail.
void drawMark(QPainter &p, const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kBlue);
    g.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);

    const qreal u = r.width() / 64.0;
    const QPointF o = r.topLeft();
    // Speech bubble.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(o + QPointF(12 * u, 16 * u), QSizeF(30 * u, 24 * u)), 7 * u, 7 * u);
    QPainterPath tail;
    tail.moveTo(o + QPointF(18 * u, 38 * u));
    tail.lineTo(o + QPointF(16 * u, 48 * u));
    tail.lineTo(o + QPointF(27 * u, 39 * u));
    tail.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bubble.united(tail));
    // Camera side.
    QPainterPath lens;
    lens.moveTo(o + QPointF(44 * u, 24 * u));
    lens.lineTo(o + QPointF(53 * u, 18 * u));
    lens.lineTo(o + QPointF(53 * u, 38 * u));
    lens.lineTo(o + QPointF(44 * u, 32 * u));
    lens.closeSubpath();
    p.drawPath(lens);
    // Two waves inside the bubble.
    p.setPen(pen(kDeepBlue, 3 * u));
    p.setBrush(Qt::NoBrush);
    p.drawLine(o + QPointF(19 * u, 25 * u), o + QPointF(35 * u, 25 * u));
    p.drawLine(o + QPointF(19 * u, 31 * u), o + QPointF(30 * u, 31 * u));
}

QFont cjkFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawSignupLogo(QPainter &p, const QRectF &r)
{
    drawMark(p, QRectF(r.left() + 2, r.top() + 8, 56, 56));
    p.setPen(QColor(0x1C, 0x1C, 0x1E));
    p.setFont(cjkFont(30, true));
    p.drawText(QRectF(68, 6, 123, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("澄汇"));
    p.setPen(kGrey);
    p.setFont(cjkFont(13, false));
    p.drawText(QRectF(69, 44, 122, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("云会议 · 企业版"));
}

// Tab icons: 32 x 32 line drawings, blue when chosen, grey otherwise.
void tabMeeting(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 9, 17, 14), 3, 3);
    QPainterPath lens;
    lens.moveTo(21, 14);
    lens.lineTo(28, 10);
    lens.lineTo(28, 22);
    lens.lineTo(21, 18);
    p.drawPath(lens);
}

void tabContacts(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 11), 5.5, 5.5);
    QPainterPath body;
    body.moveTo(6, 27);
    body.cubicTo(6, 19, 26, 19, 26, 27);
    p.drawPath(body);
}

void tabMessage(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(4, 6, 24, 17), 5, 5);
    QPainterPath tail;
    tail.moveTo(9, 22);
    tail.lineTo(8, 28);
    tail.lineTo(15, 23);
    p.drawPath(bubble);
    p.drawPath(tail);
    p.setPen(pen(c, 3));
    for (int x : {10, 16, 22})
        p.drawPoint(QPointF(x, 14.5));
}

void tabDrive(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath cloud;
    cloud.moveTo(9, 24);
    cloud.cubicTo(3, 24, 3, 16, 9, 16);
    cloud.cubicTo(10, 9, 20, 8, 22, 14);
    cloud.cubicTo(29, 13, 30, 24, 23, 24);
    cloud.closeSubpath();
    p.drawPath(cloud);
}

void drawSearch(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
}

void drawRefresh(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(13.8, 2.2);
    head.lineTo(13.8, 6.2);
    head.lineTo(9.8, 6.2);
    p.drawPath(head);
}

void drawPlus(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.8));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void drawMenu(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.8));
    for (qreal y : {4.0, 8.0, 12.0})
        p.drawLine(QPointF(3, y), QPointF(13, y));
}

void drawMore(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.6));
    for (qreal x : {3.5, 8.0, 12.5})
        p.drawPoint(QPointF(x, 8));
}

void drawRemove(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

void drawAddRound(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
}

// The chat tool bar's screenshot button: a dashed cut-out frame with crop corners.
void drawScreenshotTool(QPainter &p, const QColor &c)
{
    QPen dashed = pen(c, 1.2);
    dashed.setDashPattern({2, 2});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 5.5, 10, 10));
    p.setPen(pen(c, 1.8));
    p.drawPolyline(QPolygonF({QPointF(2, 5.5), QPointF(5.5, 5.5), QPointF(5.5, 2)}));
    p.drawPolyline(QPolygonF({QPointF(15.5, 18), QPointF(15.5, 15.5), QPointF(18, 15.5)}));
    p.drawLine(QPointF(5.5, 5.5), QPointF(5.5, 18));
    p.drawLine(QPointF(2, 15.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 15.5), QPointF(15.5, 2));
    p.drawLine(QPointF(5.5, 5.5), QPointF(18, 5.5));
}

// The chat tool bar's expression button: a smiling face.
void drawExpression(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 8, 8);
    p.drawArc(QRectF(5.5, 6, 9, 8), 200 * 16, 140 * 16);
    p.setPen(pen(c, 2.4));
    p.drawPoint(QPointF(7.3, 8));
    p.drawPoint(QPointF(12.7, 8));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: drawpictures RESOURCES_FOLDER\n";
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    bool ok = true;
    ok &= save(QStringLiteral("images/logo6464.png"), 64, 64, [](QPainter &p, const QRectF &r) { drawMark(p, r); });
    ok &= save(QStringLiteral("images/signup-logo191_72.png"), 191, 72, drawSignupLogo);

    const struct {
        const char *name;
        void (*draw)(QPainter &, const QColor &);
    } tabs[] = {{"meeting", tabMeeting}, {"contacts", tabContacts}, {"message", tabMessage}, {"drive", tabDrive}};
    for (const auto &tab : tabs) {
        for (const bool active : {true, false}) {
            const QString file = QStringLiteral("icon/tab-") + QString::fromLatin1(tab.name)
                                 + (active ? QStringLiteral("-active") : QStringLiteral("-unactive"))
                                 + QStringLiteral("32_32.png");
            ok &= save(file, 32, 32, [&](QPainter &p, const QRectF &) { tab.draw(p, active ? kBlue : kGrey); });
        }
    }

    ok &= save(QStringLiteral("icon/search16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawSearch(p, kGrey); });
    ok &= save(QStringLiteral("icon/refresh16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawRefresh(p, kGrey); });
    ok &= save(QStringLiteral("icon/add16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawPlus(p, kGrey); });
    ok &= save(QStringLiteral("icon/menu16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawMenu(p, kGrey); });
    ok &= save(QStringLiteral("icon/more16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawMore(p, kGrey); });
    ok &= save(QStringLiteral("icon/remove16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawRemove(p); });
    ok &= save(QStringLiteral("icon/plus-round16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawAddRound(p); });
    ok &= save(QStringLiteral("icon/prtsc.png"), 20, 20, [](QPainter &p, const QRectF &) { drawScreenshotTool(p, kGrey); });
    ok &= save(QStringLiteral("icon/emoi.png"), 20, 20, [](QPainter &p, const QRectF &) { drawExpression(p, kGrey); });
    return ok ? 0 : 1;
}
