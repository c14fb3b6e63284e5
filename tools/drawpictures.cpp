// Draws the client's pictures (logos and icons) into resources/images and
// resources/icon. Run it from the repository root after changing a drawing:
//   drawpictures resources
// The pictures are committed; this program is their source.
//
//   drawpictures --app-icons FOLDER
// draws the application icon (the product mark) for the desktop's icon theme,
// FOLDER/<n>x<n>/apps/qvclient.png at the usual sizes; the package build runs it.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <iostream>

namespace {

// Shared by the drawings below. The two-state icons use kBlue for active and kGrey for the other
// state.
const QColor kBlue(0x00, 0xA0, 0xFF);
const QColor kDeepBlue(0x26, 0x83, 0xF5);
const QColor kGrey(0x8E, 0x8E, 0x93);
const QColor kRed(0xFF, 0x3B, 0x30);
const QColor kLine(0xC7, 0xC7, 0xCC);

using Drawing = std::function<void(QPainter &, const QRectF &)>;

// Target folder, set by main() before the first save(), which puts it in front of each relative
// path.
QString g_root;

// Draws one picture and writes it as PNG. The drawing works in final pixels: for a 26 by 20 icon
// it sees a 26 by 20 area, while the pixmap behind it has 104 by 80. A failed write is reported
// and returned as false, and the callers go on with the next picture.
bool save(const QString &relative, int w, int h, const Drawing &draw)
{
    // Drawn at four times the size and scaled down for smooth edges.
    const int k = 4;
    QPixmap big(w * k, h * k);
    // A new pixmap has undefined contents, so without this the background would not be
    // transparent.
    big.fill(Qt::transparent);
    {
        // The inner block ends the painter before scaled() reads the pixmap; a pixmap should not
        // be copied while it is still being painted on.
        QPainter p(&big);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.scale(k, k);
        draw(p, QRectF(0, 0, w, h));
    }
    const QPixmap out = big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = g_root + QLatin1Char('/') + relative;
    // Saving does not create folders. If this fails, the save below fails too and reports it.
    QDir().mkpath(QFileInfo(path).path());
    if (!out.save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        return false;
    }
    return true;
}

// The round cap matters for more than line ends: drawPoint() with this pen gives a round dot as
// wide as the pen, and the icons use that for their dots.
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
    // The corner radius grows with the mark: about 14 at 64 pixels, about 3.5 at 16.
    p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);

    // The mark is laid out on a 64 by 64 grid, and u is the size of one grid unit: 4 at 256
    // pixels, 0.875 for the 56 pixel mark in the sign-up logo. Adding o lets the mark sit anywhere
    // in a picture. Only the width is used, so r has to be square.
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
    // The tail starts at 38 and the bubble ends at 40, so they overlap. Uniting them gives one
    // outline; put into one path without that, the overlap would be left unfilled by the path's
    // default odd-even rule.
    p.drawPath(bubble.united(tail));
    // Camera side.
    QPainterPath lens;
    lens.moveTo(o + QPointF(44 * u, 24 * u));
    lens.lineTo(o + QPointF(53 * u, 18 * u));
    lens.lineTo(o + QPointF(53 * u, 38 * u));
    lens.lineTo(o + QPointF(44 * u, 32 * u));
    lens.closeSubpath();
    // Still uses the white brush and no pen from the bubble, so it has to come before the pen
    // changes.
    p.drawPath(lens);
    // Two waves inside the bubble.
    p.setPen(pen(kDeepBlue, 3 * u));
    p.setBrush(Qt::NoBrush);
    p.drawLine(o + QPointF(19 * u, 25 * u), o + QPointF(35 * u, 25 * u));
    p.drawLine(o + QPointF(19 * u, 31 * u), o + QPointF(30 * u, 31 * u));
}

// The size is in pixels, so the text keeps its size whatever the screen's resolution. If the
// family is not installed, Qt silently takes another font and the logo text looks different.
QFont cjkFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// For a 191 by 72 picture. The mark covers 2 to 58 across, and both text boxes end at the right
// edge: 68 + 123 and 69 + 122 are 191. The mark follows r but the text boxes do not, so r has to
// start at 0,0, as save() passes it.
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
    // The path stays open on the left, where the camera body's right edge at x = 21 already draws
    // the line.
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
    // With end points at y = 27 and control points at y = 19 the shoulders rise to y = 21 in the
    // middle, below the head, which ends at 16.5.
    body.cubicTo(6, 19, 26, 19, 26, 27);
    p.drawPath(body);
}

void tabMessage(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath bubble;
    // The tail is a separate open line that begins and ends near the bubble's lower edge at y =
    // 23. Unlike in the product mark the two are not united, as they are only stroked and never
    // filled.
    bubble.addRoundedRect(QRectF(4, 6, 24, 17), 5, 5);
    QPainterPath tail;
    tail.moveTo(9, 22);
    tail.lineTo(8, 28);
    tail.lineTo(15, 23);
    p.drawPath(bubble);
    p.drawPath(tail);
    // A wider pen for the dots, which stand at half the bubble's height: 6 + 17 / 2 = 14.5.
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
    // Draws the flat base, from the end of the right lobe at 23,24 back to the start at 9,24.
    cloud.closeSubpath();
    p.drawPath(cloud);
}

void drawSearch(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
    // The circle's edge lies at about 10.2,10.2 on the diagonal, so the handle starts where the
    // ring's stroke is.
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
}

void drawRefresh(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 60 to 350 degrees and leaves a gap of 70 degrees at the upper right for the arrow
    // head.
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

// Takes no colour, since the red disc has no second state. The disc is filled without a pen, so
// its radius is exactly 7 and half a pixel or more stays free around it.
void drawRemove(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

// The same disc and bar as drawRemove(), with an upright bar added to make the plus; keep their
// measures alike so the two match side by side.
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
    // Each of these four lines follows one side of the frame and runs 2.5 past a corner, to 18 or
    // to 2. The left side, for one, starts at 5.5 and passes the lower corner at 15.5.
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
    // From 200 to 340 degrees anticlockwise, which passes the bottom at 270 and so gives the
    // smile.
    p.drawArc(QRectF(5.5, 6, 9, 8), 200 * 16, 140 * 16);
    p.setPen(pen(c, 2.4));
    p.drawPoint(QPointF(7.3, 8));
    p.drawPoint(QPointF(12.7, 8));
}

// ---- drive pictures

// A file-type picture: a page with a folded corner in the upper part of the
// 66 by 66 square (the thumbnail's text goes below it), a coloured band with
// a short mark, and an optional glyph drawn on the page.
void drawFileType(QPainter &p, const QColor &c, const QString &mark, const std::function<void(QPainter &)> &glyph)
{
    // The page covers 19 to 47 across and 2 to 38 down. The glyphs in saveDrivePictures() use
    // fixed coordinates that fit this rectangle, so moving it means moving them as well.
    const QRectF page(19, 2, 28, 36);
    QPainterPath outline;
    outline.moveTo(page.left(), page.top());
    // The corner is cut off by 8 pixels, from 39,2 to 47,10; the fold below fills the triangle
    // between these points and 39,10.
    outline.lineTo(page.right() - 8, page.top());
    outline.lineTo(page.right(), page.top() + 8);
    outline.lineTo(page.right(), page.bottom());
    outline.lineTo(page.left(), page.bottom());
    outline.closeSubpath();
    p.setPen(pen(c.darker(115), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    QPainterPath fold;
    fold.moveTo(page.right() - 8, page.top());
    fold.lineTo(page.right() - 8, page.top() + 8);
    fold.lineTo(page.right(), page.top() + 8);
    p.setBrush(c.lighter(160));
    p.drawPath(fold);
    // Drawn before the band, so the band covers whatever reaches below y = 24. A glyph may leave
    // any pen and brush behind, so the band sets its own. An empty function, as for the unknown
    // type, is skipped.
    if (glyph)
        glyph(p);
    if (!mark.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The band begins 5 pixels left of the page and ends 3 pixels inside its right edge.
        p.drawRoundedRect(QRectF(14, 24, 30, 12), 2, 2);
        QFont f;
        // Three characters such as PDF get 8 pixels so that they fit the band; one or two get 10.
        f.setPixelSize(mark.size() > 2 ? 8 : 10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(14, 24, 30, 12), Qt::AlignCenter, mark);
    }
}

// A folder in the upper part of the square, with an optional badge.
void drawFolder(QPainter &p, const QColor &c, const std::function<void(QPainter &)> &badge)
{
    // The darker back with its tab is painted first. The front starts at y = 16 and reaches 38,
    // two pixels below the back, so only the upper part of the back stays visible.
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(112));
    QPainterPath back;
    back.moveTo(12, 8);
    back.lineTo(27, 8);
    back.lineTo(31, 12);
    back.lineTo(54, 12);
    back.lineTo(54, 36);
    back.lineTo(12, 36);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(12, 16, 42, 22), 2, 2);
    // Painted last, so the badge lies over the folder's corner.
    if (badge)
        badge(p);
}

// The back and forward arrows of the drive's tool bar, 26 by 20.
void drawStepArrow(QPainter &p, bool forward, const QColor &c, const QColor &fill)
{
    // A fully transparent fill means a button without background; saveDrivePictures() passes one
    // for the states that are not hovered or clicked.
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(1, 0.5, 24, 19), 3, 3);
    }
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // x1 is the tip. The two values lie 2.5 either side of 13, the middle of the 26 pixel width,
    // so back and forward are mirror images.
    const qreal x0 = forward ? 10.5 : 15.5;
    const qreal x1 = forward ? 15.5 : 10.5;
    p.drawPolyline(QPolygonF({QPointF(x0, 5), QPointF(x1, 10), QPointF(x0, 15)}));
}

// The list and thumbnail view buttons, 26 by 20.
void drawViewType(QPainter &p, bool thumbnails, const QColor &c, const QColor &fill)
{
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(1, 0.5, 24, 19), 3, 3);
    }
    if (thumbnails) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Four tiles of 5.5 with a gap of 1.5 between them: 7 to 12.5 and 14 to 19.5 across, 3.5
        // to 9 and 10.5 to 16 down.
        for (qreal x : {7.0, 14.0})
            for (qreal y : {3.5, 10.5})
                p.drawRoundedRect(QRectF(x, y, 5.5, 5.5), 1, 1);
    } else {
        p.setPen(pen(c, 1.6));
        for (qreal y : {5.0, 10.0, 15.0}) {
            // A dot from the round pen and a line beside it make one list row.
            p.drawPoint(QPointF(7, y));
            p.drawLine(QPointF(10, y), QPointF(19, y));
        }
    }
}

// Writes the drive's buttons, file types and folders. A failure is kept in ok while the remaining
// pictures are still written, so one run reports every file that could not be saved.
bool saveDrivePictures()
{
    bool ok = true;
    const QColor none(0, 0, 0, 0);
    const QColor hover(0xE8, 0xEE, 0xF8);
    const QColor click(0xD0, 0xDC, 0xF0);
    for (const bool forward : {false, true}) {
        const QString stem = forward ? QStringLiteral("icon/forward") : QStringLiteral("icon/back");
        // The state text becomes part of the file name, as in icon/back-hover26_20.png. The arrows
        // have four states; the view buttons further down have no -unactive one.
        const struct {
            const char *state;
            QColor colour;
            QColor fill;
        } states[] = {{"-active", kGrey.darker(130), none}, {"-hover", kBlue, hover}, {"-click", kDeepBlue, click},
                      {"-unactive", kLine, none}};
        // The lambda may capture by reference because save() calls it before returning and does
        // not keep it.
        for (const auto &st : states)
            ok &= save(stem + QString::fromLatin1(st.state) + QStringLiteral("26_20.png"), 26, 20,
                       [&](QPainter &p, const QRectF &) { drawStepArrow(p, forward, st.colour, st.fill); });
    }
    for (const bool thumbs : {false, true}) {
        const QString stem = thumbs ? QStringLiteral("icon/viewtypepic") : QStringLiteral("icon/viewtypelist");
        const struct {
            const char *state;
            QColor colour;
            QColor fill;
        } states[] = {{"-active", kGrey.darker(130), none}, {"-hover", kBlue, hover}, {"-click", kDeepBlue, click}};
        for (const auto &st : states)
            ok &= save(stem + QString::fromLatin1(st.state) + QStringLiteral("26_20.png"), 26, 20,
                       [&](QPainter &p, const QRectF &) { drawViewType(p, thumbs, st.colour, st.fill); });
    }

    // The glyphs are painted on the page by drawFileType(), in the coordinates of the whole 66 by
    // 66 picture. They end above y = 24, where the band begins.
    const auto picture = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xC1, 0x07));
        p.drawEllipse(QPointF(28, 11), 3, 3);
        p.setBrush(QColor(0x4C, 0xAF, 0x50));
        p.drawPolygon(QPolygonF({QPointF(22, 22), QPointF(29, 13), QPointF(36, 22)}));
        p.drawPolygon(QPolygonF({QPointF(30, 22), QPointF(37, 15), QPointF(44, 22)}));
    };
    const auto play = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7E, 0x57, 0xC2));
        p.drawPolygon(QPolygonF({QPointF(28, 9), QPointF(38, 15), QPointF(28, 21)}));
    };
    const auto note = [](QPainter &p) {
        p.setPen(pen(QColor(0xEC, 0x40, 0x7A), 1.6));
        p.drawLine(QPointF(35, 8), QPointF(35, 19));
        p.drawLine(QPointF(35, 8), QPointF(40, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEC, 0x40, 0x7A));
        p.drawEllipse(QPointF(32.5, 19.5), 3, 2.4);
    };
    const auto lines = [](QPainter &p) {
        p.setPen(pen(kLine, 1.2));
        for (qreal y : {10.0, 14.0, 18.0})
            p.drawLine(QPointF(24, y), QPointF(40, y));
    };
    // An empty mark leaves out the band, so pictures, video and audio are told apart by glyph and
    // colour alone. The first member goes into the file name: Pdf gives
    // icon/Cloud_Filetype_Pdf66_66.png.
    const struct {
        const char *file;
        QColor colour;
        const char *mark;
        std::function<void(QPainter &)> glyph;
    } files[] = {
        {"Img", QColor(0x43, 0xA0, 0x47), "", picture},
        {"Video", QColor(0x7E, 0x57, 0xC2), "", play},
        {"Audio", QColor(0xEC, 0x40, 0x7A), "", note},
        {"Word", QColor(0x2B, 0x57, 0x9A), "W", lines},
        {"Pdf", QColor(0xE5, 0x39, 0x35), "PDF", lines},
        {"Excel", QColor(0x21, 0x73, 0x46), "X", lines},
        {"Ppt", QColor(0xD2, 0x4B, 0x26), "P", lines},
        {"Zip", QColor(0x8D, 0x6E, 0x63), "ZIP", lines},
        {"Html", QColor(0x00, 0x89, 0x7B), "</>", lines},
        {"Txt", QColor(0x60, 0x7D, 0x8B), "TXT", lines},
        {"Unknown", kGrey, "?", nullptr},
    };
    for (const auto &f : files)
        ok &= save(QStringLiteral("icon/Cloud_Filetype_") + QString::fromLatin1(f.file) + QStringLiteral("66_66.png"), 66,
                   66, [&](QPainter &p, const QRectF &) {
                       drawFileType(p, f.colour, QString::fromLatin1(f.mark), f.glyph);
                   });

    const QColor folder(0xFF, 0xB7, 0x4D);
    // Makes a badge painter from a disc colour and a symbol. Both are captured by copy, so the
    // returned function does not depend on how long the arguments live.
    const auto badge = [](const QColor &c, const std::function<void(QPainter &)> &draw) {
        return [c, draw](QPainter &p) {
            p.setPen(pen(Qt::white, 1.5));
            p.setBrush(c);
            p.drawEllipse(QPointF(48, 34), 7, 7);
            p.setPen(pen(Qt::white, 1.5));
            p.setBrush(Qt::NoBrush);
            draw(p);
        };
    };
    // The badge symbols are placed around the disc's centre at 48,34 with fixed coordinates, so
    // moving the disc means moving all three.
    const auto people = [](QPainter &p) {
        p.drawEllipse(QPointF(48, 32), 1.8, 1.8);
        // The upper half of the ellipse, which forms the shoulders.
        p.drawArc(QRectF(44.5, 34, 7, 5), 0, 180 * 16);
    };
    const auto camera = [](QPainter &p) {
        p.drawRect(QRectF(44, 31.5, 6, 5));
        p.drawLine(QPointF(50, 34), QPointF(52.5, 32.5));
        p.drawLine(QPointF(50, 34), QPointF(52.5, 35.5));
    };
    const auto share = [](QPainter &p) {
        p.drawLine(QPointF(45, 36), QPointF(50.5, 31.5));
        p.drawPolyline(QPolygonF({QPointF(47.5, 31.5), QPointF(50.5, 31.5), QPointF(50.5, 34.5)}));
    };
    ok &= save(QStringLiteral("icon/Cloud_Filetype_File_Ys66_66.png"), 66, 66,
               [&](QPainter &p, const QRectF &) { drawFolder(p, folder, nullptr); });
    // This name and the one above differ only in the order of two letters: File is the plain
    // folder, Flie the one with the people badge. The spelling is part of the file name, so
    // changing it changes which file is written.
    ok &= save(QStringLiteral("icon/Cloud_Filetype_Flie_Ys66_66.png"), 66, 66,
               [&](QPainter &p, const QRectF &) { drawFolder(p, folder, badge(kDeepBlue, people)); });
    ok &= save(QStringLiteral("icon/Cloud_Filetype_Meetingfile_Ys66_66.png"), 66, 66,
               [&](QPainter &p, const QRectF &) { drawFolder(p, folder, badge(QColor(0x26, 0xA6, 0x9A), camera)); });
    ok &= save(QStringLiteral("icon/Cloud_Filetype_Sharefile_Ys66_66.png"), 66, 66,
               [&](QPainter &p, const QRectF &) { drawFolder(p, folder, badge(QColor(0xFB, 0x8C, 0x00), share)); });
    return ok;
}

// ---- contacts pictures

// A five-pointed star, filled or drawn as an outline.
void drawStar(QPainter &p, const QColor &c, bool filled)
{
    // Ten corners, 36 degrees apart, take turns between radius 7 for the points and 3 for the
    // notches. As y grows downwards, -90 degrees is the top: the first corner is at 8,1.5 and the
    // second at about 9.8,6.1.
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 7.0 : 3.0;
        const qreal angle = (-90.0 + i * 36.0) * M_PI / 180.0;
        star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
    }
    p.setPen(pen(c, 1.3));
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawPolygon(star);
}

// The contact card's call, video and message buttons, 24 by 24.
void drawHandset(QPainter &p, const QColor &c)
{
    QPainterPath handset;
    handset.moveTo(6, 4);
    handset.lineTo(9.5, 4);
    handset.lineTo(11, 8.5);
    handset.lineTo(8.8, 10.2);
    handset.cubicTo(9.8, 12.6, 11.4, 14.2, 13.8, 15.2);
    handset.lineTo(15.5, 13);
    handset.lineTo(20, 14.5);
    handset.lineTo(20, 18);
    handset.cubicTo(20, 19.2, 19, 20, 17.8, 20);
    handset.cubicTo(10.5, 19.5, 4.5, 13.5, 4, 6.2);
    // Ends on the starting point 6,4, so the outline is closed without closeSubpath().
    handset.cubicTo(4, 5, 4.8, 4, 6, 4);
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handset);
}

void drawCamera(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 7, 13, 10), 2.5, 2.5);
    // drawPolygon() closes the shape itself, so the lens has its own left edge here, on the body's
    // right edge at x = 16.
    p.drawPolygon(QPolygonF({QPointF(16, 10.5), QPointF(21, 7.5), QPointF(21, 16.5), QPointF(16, 13.5)}));
}

void drawBubble(QPainter &p, const QColor &c)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 18, 13), 4, 4);
    QPainterPath tail;
    tail.moveTo(7, 16.5);
    tail.lineTo(6.5, 21);
    tail.lineTo(11.5, 17);
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bubble);
    p.drawPath(tail);
    p.setPen(pen(c, 2.4));
    // The dots stand at half the bubble's height, 4 + 13 / 2 = 10.5, and evenly around its middle
    // at x = 12.
    for (qreal x : {8.0, 12.0, 16.0})
        p.drawPoint(QPointF(x, 10.5));
}

// Upload: an arrow rising out of a tray. Enlarge: two corner arrows.
void drawUpload(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8, 11), QPointF(8, 2.5));
    p.drawPolyline(QPolygonF({QPointF(4.5, 6), QPointF(8, 2.5), QPointF(11.5, 6)}));
    // The tray is open at the top, and the arrow's shaft starts at y = 11, inside it.
    p.drawPolyline(QPolygonF({QPointF(2.5, 10), QPointF(2.5, 13.5), QPointF(13.5, 13.5), QPointF(13.5, 10)}));
}

void drawExpand(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(2.5, 6.5), QPointF(2.5, 2.5), QPointF(6.5, 2.5)}));
    p.drawLine(QPointF(2.5, 2.5), QPointF(6.5, 6.5));
    // The second arrow is the first one turned by half a circle around 8,8: each coordinate
    // becomes 16 minus itself, so 2.5 becomes 13.5.
    p.drawPolyline(QPolygonF({QPointF(13.5, 9.5), QPointF(13.5, 13.5), QPointF(9.5, 13.5)}));
    p.drawLine(QPointF(13.5, 13.5), QPointF(9.5, 9.5));
}

bool saveContactsPictures()
{
    bool ok = true;
    const QColor gold(0xFF, 0xB3, 0x00);
    ok &= save(QStringLiteral("icon/star-active16_16.png"), 16, 16,
               [&](QPainter &p, const QRectF &) { drawStar(p, gold, true); });
    ok &= save(QStringLiteral("icon/star-unactive16_16.png"), 16, 16,
               [](QPainter &p, const QRectF &) { drawStar(p, kGrey, false); });
    // Plain function pointers are enough here, as these drawings need only the painter and a
    // colour. A new button needs one row and gives two files, such as
    // icon/call-audio-active24_24.png and its -unactive twin.
    const struct {
        const char *name;
        void (*draw)(QPainter &, const QColor &);
    } tools[] = {{"call-audio", drawHandset}, {"call-video", drawCamera}, {"chat-msg", drawBubble}};
    for (const auto &tool : tools) {
        for (const bool active : {true, false}) {
            const QString file = QStringLiteral("icon/") + QString::fromLatin1(tool.name)
                                 + (active ? QStringLiteral("-active") : QStringLiteral("-unactive"))
                                 + QStringLiteral("24_24.png");
            ok &= save(file, 24, 24, [&](QPainter &p, const QRectF &) { tool.draw(p, active ? kBlue : kGrey); });
        }
    }
    ok &= save(QStringLiteral("icon/upload16_16.png"), 16, 16,
               [](QPainter &p, const QRectF &) { drawUpload(p, kGrey.darker(130)); });
    ok &= save(QStringLiteral("icon/expand16_16.png"), 16, 16,
               [](QPainter &p, const QRectF &) { drawExpand(p, kGrey.darker(130)); });
    return ok;
}

} // namespace

// Returns 0 when every picture was written, 1 when at least one failed and 2 for a wrong call, so
// a build step can stop on it.
int main(int argc, char **argv)
{
    // Has to exist before the first pixmap or font is used. It also takes Qt's own options, such
    // as -platform, out of argc and argv, so the counts tested below leave them out.
    QGuiApplication app(argc, argv);
    // Tested before the check for a single argument, which would refuse this form with its three
    // entries.
    if (argc == 3 && QByteArray(argv[1]) == "--app-icons") {
        g_root = QString::fromLocal8Bit(argv[2]);
        bool ok = true;
        // One arg() call fills both %1 places, so 16 gives 16x16/apps/qvclient.png. The mark is
        // drawn anew for each size rather than scaled from one picture.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            ok &= save(QStringLiteral("%1x%1/apps/qvclient.png").arg(size), size, size,
                       [](QPainter &p, const QRectF &r) { drawMark(p, r); });
        return ok ? 0 : 1;
    }
    if (argc != 2) {
        std::cerr << "usage: drawpictures RESOURCES_FOLDER | --app-icons FOLDER\n";
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    bool ok = true;
    // The &= operator evaluates its right side even when ok is already false, so later pictures
    // are still drawn; && in its place would stop at the first failure.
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

    // These drawings ignore the rectangle and use coordinates made for a 16 by 16 picture. A
    // different size here would cut them off or leave them in a corner, not scale them.
    ok &= save(QStringLiteral("icon/search16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawSearch(p, kGrey); });
    ok &= save(QStringLiteral("icon/refresh16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawRefresh(p, kGrey); });
    ok &= save(QStringLiteral("icon/add16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawPlus(p, kGrey); });
    ok &= save(QStringLiteral("icon/menu16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawMenu(p, kGrey); });
    ok &= save(QStringLiteral("icon/more16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawMore(p, kGrey); });
    ok &= save(QStringLiteral("icon/remove16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawRemove(p); });
    ok &= save(QStringLiteral("icon/plus-round16_16.png"), 16, 16, [](QPainter &p, const QRectF &) { drawAddRound(p); });
    // These two are laid out for 20 by 20, and their file names carry no size.
    ok &= save(QStringLiteral("icon/prtsc.png"), 20, 20, [](QPainter &p, const QRectF &) { drawScreenshotTool(p, kGrey); });
    ok &= save(QStringLiteral("icon/emoi.png"), 20, 20, [](QPainter &p, const QRectF &) { drawExpression(p, kGrey); });
    ok &= saveDrivePictures();
    ok &= saveContactsPictures();
    return ok ? 0 : 1;
}
