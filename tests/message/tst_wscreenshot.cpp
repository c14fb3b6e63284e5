// The screenshot tool driven on a given picture: drawing, moving and resizing
// the mask, zones and pointer shapes, keys and clicks, the capture handed
// back and what is painted.
#include "toplevelwindows.h"

#include "controller/message/wscreenshot.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A picture where every pixel tells where it is.
QPixmap screenPicture(int w = 800, int h = 600, qreal ratio = 1)
{
    // The size is counted in device pixels: 800 × 600 at ratio 2 makes an image of 1600 × 1200.
    QImage image(int(w * ratio), int(h * ratio), QImage::Format_RGB32);
    // Red and green hold the position modulo 256, and blue counts the wraps. Pixel (300, 260) gets
    // red 44, green 4 and blue 16 + 1 = 17, so a capture shifted by one pixel no longer matches.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, the picture measures w × h again in the logical coordinates that the
    // mouse positions use.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Builds the event and delivers it straight to the widget, so the real pointer plays no part and
// the effect is complete on return.
void mouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // The buttons are those held after the event, so a release has none. Moves carry none either,
    // even within a drag, so the tool has to go by the press it saw earlier.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Moves in two steps, to the midpoint and to the end, so a mask that is redrawn during the drag
// must not add up the steps wrongly.
void drag(QWidget *w, const QPointF &from, const QPointF &to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

// A move with no press before it, which lets the tool update its zone and pointer shape.
void hover(QWidget *w, const QPointF &at) { mouse(w, QEvent::MouseMove, at); }

// Holds one running screenshot tool together with records of its two signals. A test drives the
// widget through the mouse helpers or keys, and reads the result from the spies, which keep what
// was emitted even after the widget has deleted itself.
struct Tool {
    // Becomes null when the widget is destroyed, which is how the tests see that the tool has
    // closed.
    QPointer<WScreenshot> tool;
    std::unique_ptr<QSignalSpy> captured;
    std::unique_ptr<QSignalSpy> closed;
    explicit Tool(const QPixmap &picture = screenPicture())
    {
        tool = new WScreenshot(picture);
        tool->setReturnFlag(true);
        // Both spies are connected before the tool is shown, so no signal can be missed.
        captured = std::make_unique<QSignalSpy>(tool.data(), &WScreenshot::captured);
        closed = std::make_unique<QSignalSpy>(tool.data(), &WScreenshot::my_Signal);
        tool->show();
    }
    ~Tool()
    {
        // Many tests end with the tool already gone, and then there is nothing to close.
        if (tool)
            tool->close();
    }
    // Shift is sent as a key event and stays in force until square(false), because the mouse
    // events of these helpers carry no modifiers.
    void square(bool on)
    {
        if (on)
            QTest::keyPress(tool, Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(tool, Qt::Key_Shift);
    }
    // Null both when nothing was emitted and when a null picture was handed over. Tests that need
    // the difference look at the number of signals.
    QPixmap capture() const { return captured->isEmpty() ? QPixmap() : captured->first().first().value<QPixmap>(); }
};

} // namespace

// Lets Zone serve as a column type in the data tables; it must stand before the first use there.
Q_DECLARE_METATYPE(WScreenshot::Zone)

class TestWScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QPixmap>(); }
    // Runs after every test and data row, failed ones included, so no window is left over for the
    // next.
    void cleanup() { closeTopLevelWindows(); }
    void window();
    void drawing_data();
    void drawing();
    void resizing_data();
    void resizing();
    void moving_data();
    void moving();
    void zonesAndPointers_data();
    void zonesAndPointers();
    void closingHandsBackTheCapture_data();
    void closingHandsBackTheCapture();
    void rightClickWithMaskOnlyClearsIt();
    void scaledScreenCutsWhatTheMaskShowed();
    void painting();
};

void TestWScreenshot::window()
{
    Tool t;
    QCOMPARE(t.tool->windowTitle(), QStringLiteral("截图窗体"));
    QVERIFY(t.tool->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(t.tool->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(t.tool->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(t.tool->hasMouseTracking());
    QCOMPARE(t.tool->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(t.tool->screenRect(), QRectF(0, 0, 800, 600));
    // A negative width means that the rectangle extends to the left: 300 - 50 gives the new left
    // edge 250, and 300 - 200 gives the top 100.
    QCOMPARE(WScreenshot::normalised(QRectF(300, 300, -50, -200)), QRectF(250, 100, 50, 200));
    // Fractions are cut off, not rounded as QRectF::toRect() would do: 1.9 becomes 1 and 10.7
    // becomes 10.
    QCOMPARE(WScreenshot::toRect(QRectF(1.9, 2.5, 10.7, 3.2)), QRect(1, 2, 10, 3));
}

void TestWScreenshot::drawing_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QRectF>("mask");
    QTest::newRow("free") << QPointF(100, 100) << QPointF(300, 180) << false << QRectF(100, 100, 200, 80);
    QTest::newRow("free upwards") << QPointF(300, 180) << QPointF(100, 100) << false << QRectF(100, 100, 200, 80);
    // The longer of the two distances, 200 against 80, gives the side, so the square reaches below
    // the pointer.
    QTest::newRow("square") << QPointF(100, 100) << QPointF(300, 180) << true << QRectF(100, 100, 200, 200);
    // The corner first pressed stays fixed, and the side of 200 is laid off up and left: 300 - 200
    // = 100 both ways.
    QTest::newRow("square up-left") << QPointF(300, 300) << QPointF(250, 100) << true << QRectF(100, 100, 200, 200);
    // Past the left edge the square shrinks to stay on the screen.
    QTest::newRow("square at left edge") << QPointF(60, 300) << QPointF(10, 200) << true << QRectF(0, 240, 60, 60);
    // The pointer asks for a side of 60, but only 600 - 560 = 40 is left below the press. Both
    // sides shrink to 40, so it stays a square.
    QTest::newRow("square at bottom edge") << QPointF(400, 560) << QPointF(460, 590) << true
                                           << QRectF(400, 560, 40, 40);
}

void TestWScreenshot::drawing()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, square);
    QFETCH(QRectF, mask);
    Tool t;
    // Shift must be down before the drag starts for the mask to be drawn as a square.
    t.square(square);
    drag(t.tool, from, to);
    QVERIFY(t.tool->hasMask());
    QCOMPARE(t.tool->mask(), mask);
}

// The press lies outside the mask, in the zone beside the corner or edge to be moved. That corner
// or edge then goes to the pointer itself, while the opposite one stays where it is.
void TestWScreenshot::resizing_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QRectF>("mask");
    // From the mask (200, 200, 200 × 100).
    QTest::newRow("TL") << QPointF(100, 100) << QPointF(150, 150) << false << QRectF(150, 150, 250, 150);
    // The corner lands on (450, 350), so the size is 450 - 200 by 350 - 200. Shifting it by the
    // drag distance of -50 would have made the mask smaller instead.
    QTest::newRow("BR") << QPointF(500, 400) << QPointF(450, 350) << false << QRectF(200, 200, 250, 150);
    QTest::newRow("TR") << QPointF(500, 100) << QPointF(450, 150) << false << QRectF(200, 150, 250, 150);
    QTest::newRow("BL") << QPointF(100, 400) << QPointF(150, 350) << false << QRectF(150, 200, 250, 150);
    // On the top and bottom edges only the height of the pointer counts; the sideways part of the
    // drag is ignored.
    QTest::newRow("T") << QPointF(300, 100) << QPointF(350, 150) << false << QRectF(200, 150, 200, 150);
    QTest::newRow("B") << QPointF(300, 400) << QPointF(0, 250) << false << QRectF(200, 200, 200, 50);
    QTest::newRow("R") << QPointF(500, 250) << QPointF(450, 250) << false << QRectF(200, 200, 250, 100);
    // The right edge passes the fixed left edge at 200 and stops at 100. The width of -100 is
    // normalised, so the former left edge is now the right one.
    QTest::newRow("past the other side") << QPointF(500, 250) << QPointF(100, 250) << false
                                         << QRectF(100, 200, 100, 100);
    // A free mask resized to the screen edge stays the rectangle it was made.
    QTest::newRow("L to the edge") << QPointF(100, 250) << QPointF(0, 250) << false << QRectF(0, 200, 400, 100);
    // For corners the longer distance from the fixed corner wins: 250 across against 120 down
    // makes 250 × 250. In the TL row the fixed corner is (400, 300), so the top becomes 300 - 250
    // = 50, above the pointer.
    QTest::newRow("BR square") << QPointF(500, 400) << QPointF(450, 320) << true << QRectF(200, 200, 250, 250);
    QTest::newRow("TL square") << QPointF(100, 100) << QPointF(150, 180) << true << QRectF(150, 50, 250, 250);
    QTest::newRow("TR square") << QPointF(500, 100) << QPointF(450, 150) << true << QRectF(200, 50, 250, 250);
    QTest::newRow("BL square") << QPointF(100, 400) << QPointF(150, 350) << true << QRectF(150, 200, 250, 250);
    // For edges the distance to the opposite edge sets both sides: 300 - 150 = 150. The left side
    // stays at 200 and the width shrinks from 200 to match.
    QTest::newRow("T square") << QPointF(300, 100) << QPointF(300, 150) << true << QRectF(200, 150, 150, 150);
    QTest::newRow("R square") << QPointF(500, 250) << QPointF(350, 250) << true << QRectF(200, 200, 150, 150);
    QTest::newRow("L square") << QPointF(100, 250) << QPointF(250, 250) << true << QRectF(250, 200, 150, 150);
    QTest::newRow("B square") << QPointF(300, 400) << QPointF(300, 320) << true << QRectF(200, 200, 120, 120);
    // A square resized to the left edge is kept on the screen by the edge fix.
    QTest::newRow("L square to the edge") << QPointF(100, 250) << QPointF(0, 250) << true
                                          << QRectF(0, 200, 400, 400);
}

void TestWScreenshot::resizing()
{
    QFETCH(QPointF, press);
    QFETCH(QPointF, to);
    QFETCH(bool, square);
    QFETCH(QRectF, mask);
    Tool t;
    drag(t.tool, {200, 200}, {400, 300});
    QCOMPARE(t.tool->mask(), QRectF(200, 200, 200, 100));
    // Moves the pointer to the zone before the button goes down, as a real one would on its way
    // there.
    hover(t.tool, press);
    // Pressed only now, because with Shift down the first drag would have made a square of 200 ×
    // 200.
    t.square(square);
    drag(t.tool, press, to);
    QCOMPARE(t.tool->mask(), mask);
}

void TestWScreenshot::moving_data()
{
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<QRectF>("mask");
    // The mask (200, 200, 200 × 100) on a screen of 800 × 600.
    QTest::newRow("inside") << QPointF(50, 20) << QRectF(250, 220, 200, 100);
    // 200 - 300 would be -100, so both coordinates stop at 0 and the size is kept.
    QTest::newRow("top-left corner") << QPointF(-300, -300) << QRectF(0, 0, 200, 100);
    // The furthest position is the screen less the mask: 800 - 200 = 600 and 600 - 100 = 500.
    QTest::newRow("bottom-right corner") << QPointF(500, 500) << QRectF(600, 500, 200, 100);
    QTest::newRow("bottom-left corner") << QPointF(-300, 400) << QRectF(0, 500, 200, 100);
    QTest::newRow("top-right corner") << QPointF(450, -250) << QRectF(600, 0, 200, 100);
    // The directions are limited separately: x stops at 0 while y still moves by 30.
    QTest::newRow("left") << QPointF(-250, 30) << QRectF(0, 230, 200, 100);
    QTest::newRow("top") << QPointF(30, -250) << QRectF(230, 0, 200, 100);
    QTest::newRow("right") << QPointF(450, 30) << QRectF(600, 230, 200, 100);
    QTest::newRow("bottom") << QPointF(30, 350) << QRectF(230, 500, 200, 100);
}

void TestWScreenshot::moving()
{
    QFETCH(QPointF, by);
    QFETCH(QRectF, mask);
    Tool t;
    drag(t.tool, {200, 200}, {400, 300});
    hover(t.tool, {300, 250});
    QCOMPARE(t.tool->zone(), WScreenshot::Zone::Mask);
    // The steps are sent one by one instead of through drag(), so that the pointer shape can be
    // checked while the mask is being moved.
    mouse(t.tool, QEvent::MouseButtonPress, {300, 250});
    mouse(t.tool, QEvent::MouseMove, QPointF(300, 250) + by);
    QCOMPARE(t.tool->cursor().shape(), Qt::SizeAllCursor);
    mouse(t.tool, QEvent::MouseButtonRelease, QPointF(300, 250) + by);
    QCOMPARE(t.tool->mask(), mask);
}

// The edges of the mask (200, 200, 200 × 100), extended across the screen, divide it into nine
// zones. A point such as (700, 250) is right of x = 400 and between y = 200 and 300, hence R.
// Opposite corners share a diagonal pointer.
void TestWScreenshot::zonesAndPointers_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<WScreenshot::Zone>("zone");
    QTest::addColumn<Qt::CursorShape>("shape");
    using Z = WScreenshot::Zone;
    QTest::newRow("TL") << QPointF(100, 100) << Z::TL << Qt::SizeFDiagCursor;
    QTest::newRow("BL") << QPointF(100, 500) << Z::BL << Qt::SizeBDiagCursor;
    QTest::newRow("BR") << QPointF(700, 500) << Z::BR << Qt::SizeFDiagCursor;
    QTest::newRow("TR") << QPointF(700, 100) << Z::TR << Qt::SizeBDiagCursor;
    QTest::newRow("L") << QPointF(100, 250) << Z::L << Qt::SizeHorCursor;
    QTest::newRow("T") << QPointF(300, 100) << Z::T << Qt::SizeVerCursor;
    QTest::newRow("B") << QPointF(300, 500) << Z::B << Qt::SizeVerCursor;
    QTest::newRow("R") << QPointF(700, 250) << Z::R << Qt::SizeHorCursor;
    QTest::newRow("mask") << QPointF(300, 250) << Z::Mask << Qt::SizeAllCursor;
}

void TestWScreenshot::zonesAndPointers()
{
    QFETCH(QPointF, at);
    QFETCH(WScreenshot::Zone, zone);
    QFETCH(Qt::CursorShape, shape);
    Tool t;
    hover(t.tool, at);
    // Without a mask the same point belongs to no zone, and the pointer is the cross used for
    // drawing.
    QCOMPARE(t.tool->zone(), WScreenshot::Zone::None);
    QCOMPARE(t.tool->cursor().shape(), Qt::CrossCursor);
    drag(t.tool, {200, 200}, {400, 300});
    hover(t.tool, at);
    QCOMPARE(t.tool->zone(), zone);
    QCOMPARE(t.tool->cursor().shape(), shape);
}

void TestWScreenshot::closingHandsBackTheCapture_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("closes");
    // In picture pixels. The mask is drawn from (100, 120) to (300.6, 200.9), and its size of
    // 200.6 × 80.9 is cut to 200 × 80.
    QTest::addColumn<QRect>("capture"); // null: no capture
    QTest::newRow("escape") << "escape" << true << true << QRect();
    QTest::newRow("right click without mask") << "right" << false << true << QRect();
    QTest::newRow("return without mask: whole screen") << "return" << false << true << QRect(0, 0, 800, 600);
    QTest::newRow("return with mask") << "return" << true << true << QRect(100, 120, 200, 80);
    QTest::newRow("keypad enter with mask") << "enter" << true << true << QRect(100, 120, 200, 80);
    QTest::newRow("double click inside") << "double inside" << true << true << QRect(100, 120, 200, 80);
    // The one row that leaves the tool open: outside the mask a double click takes nothing.
    QTest::newRow("double click outside") << "double outside" << true << false << QRect();
}

void TestWScreenshot::closingHandsBackTheCapture()
{
    QFETCH(QString, how);
    QFETCH(bool, drawn);
    QFETCH(bool, closes);
    QFETCH(QRect, capture);
    const QPixmap picture = screenPicture();
    Tool t(picture);
    if (drawn)
        drag(t.tool, {100, 120}, {300.6, 200.9});
    if (how == "escape")
        QTest::keyClick(t.tool, Qt::Key_Escape);
    else if (how == "right")
        mouse(t.tool, QEvent::MouseButtonPress, {500, 500}, Qt::RightButton);
    else if (how == "return")
        QTest::keyClick(t.tool, Qt::Key_Return);
    else if (how == "enter")
        QTest::keyClick(t.tool, Qt::Key_Enter, Qt::KeypadModifier);
    else {
        const QPointF at = how == "double inside" ? QPointF(150, 150) : QPointF(600, 500);
        // Puts the pointer into or out of the mask first, so that the zone is up to date when the
        // double click comes.
        hover(t.tool, at);
        mouse(t.tool, QEvent::MouseButtonDblClick, at);
    }
    if (!closes) {
        QVERIFY(t.tool);
        // The widget is deleted later than it closes, so a living widget alone would not prove
        // that it stayed open.
        QVERIFY(t.closed->isEmpty());
        return;
    }
    // The deletion waits for the event loop, hence the retry. The signals can still be read
    // afterwards, because the spies are separate objects.
    QTRY_VERIFY(!t.tool);
    QCOMPARE(t.closed->size(), 1);
    QCOMPARE(t.closed->first().first().toString(), QStringLiteral("1"));
    // The signal comes once for every way of closing in the table. A cancelled capture is told by
    // its null picture, not by silence.
    QCOMPARE(t.captured->size(), 1);
    if (capture.isNull()) {
        QVERIFY(t.capture().isNull());
    } else {
        QCOMPARE(t.capture().size(), capture.size());
        // Since every pixel encodes its position, equal images also prove that the right area was
        // cut out.
        QCOMPARE(t.capture().toImage(), picture.copy(capture).toImage());
    }
}

// A right click takes back one stage at a time: with a mask it clears the mask, and without one it
// closes the tool, as the closing table shows.
void TestWScreenshot::rightClickWithMaskOnlyClearsIt()
{
    const QPixmap picture = screenPicture();
    Tool t(picture);
    drag(t.tool, {100, 100}, {300, 200});
    mouse(t.tool, QEvent::MouseButtonPress, {150, 150}, Qt::RightButton);
    QVERIFY(t.tool);
    QVERIFY(!t.tool->hasMask());
    // Clearing must not reset the flag that Tool set at the start, or the next mask could not be
    // returned.
    QVERIFY(t.tool->returnFlag());
    // A mask drawn next can still be handed back.
    drag(t.tool, {400, 300}, {500, 350});
    QTest::keyClick(t.tool, Qt::Key_Return);
    QTRY_VERIFY(!t.tool);
    QCOMPARE(t.capture().toImage(), picture.copy(400, 300, 100, 50).toImage());
}

void TestWScreenshot::scaledScreenCutsWhatTheMaskShowed()
{
    const QPixmap picture = screenPicture(800, 600, 2);
    Tool t(picture);
    // The picture has 1600 × 1200 pixels, but the tool works in logical coordinates, the same as
    // the mouse.
    QCOMPARE(t.tool->screenRect(), QRectF(0, 0, 800, 600));
    drag(t.tool, {100, 100}, {300, 180});
    QTest::keyClick(t.tool, Qt::Key_Return);
    QTRY_VERIFY(!t.tool);
    // The mask (100, 100, 200 × 80) is doubled to the area (200, 200, 400 × 160) in the picture,
    // so the capture keeps the full resolution.
    QCOMPARE(t.capture().size(), QSize(400, 160));
    QImage expected = picture.copy(200, 200, 400, 160).toImage();
    // The copy inherits the ratio of 2. Ratio and format are aligned with the capture, so that the
    // comparison is about pixels alone.
    expected.setDevicePixelRatio(1);
    QCOMPARE(t.capture().toImage(), expected.convertToFormat(t.capture().toImage().format()));
}

void TestWScreenshot::painting()
{
    const QImage original = screenPicture().toImage();
    Tool t;
    // Renders the widget afresh on every call, so the image shows the mask as it is at that
    // moment.
    const auto shown = [&] { return t.tool->grab().toImage(); };
    // The expected colour under the dimming: a channel of 100 becomes 100 * 191 / 255 = 74.
    const auto dimmed = [&](int x, int y) {
        const QColor c = original.pixelColor(x, y);
        return QColor(c.red() * 191 / 255, c.green() * 191 / 255, c.blue() * 191 / 255);
    };
    // Blending may round differently from the integer arithmetic above, so two steps per channel
    // are allowed.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    // Without a mask the whole screen is dimmed.
    QImage image = shown();
    QVERIFY(near(image.pixelColor(275, 350), dimmed(275, 350)));

    // 150 × 300: no handles; the mask itself undimmed, a blue border outside it.
    drag(t.tool, {200, 200}, {350, 500});
    image = shown();
    // Compared exactly, since nothing is blended over the inside of the mask.
    QCOMPARE(image.pixelColor(275, 350), original.pixelColor(275, 350));
    QVERIFY(near(image.pixelColor(100, 350), dimmed(100, 350)));
    // The mask covers x from 200 to 349 and y from 200 to 499. So 199 is the last pixel before it,
    // and 350 and 500 are the first ones past it.
    QCOMPARE(image.pixelColor(199, 350), WScreenshot::kBlue);
    QCOMPARE(image.pixelColor(350, 350), WScreenshot::kBlue);
    QCOMPARE(image.pixelColor(275, 199), WScreenshot::kBlue);
    QCOMPARE(image.pixelColor(275, 500), WScreenshot::kBlue);
    // The middle of the left edge, where a handle would show white. At a width of 150 there is
    // none, although the height of 300 would have room.
    QVERIFY(image.pixelColor(195, 350) != Qt::white);

    // 151 × 151: white handles with blue centres on the edges' midpoints.
    QTest::keyClick(t.tool, Qt::Key_Escape); // closes; a fresh tool for the next mask
    Tool u;
    // One pixel wider than the mask before, which is enough for the handles to appear. The
    // midpoint of an edge is 200 + 151 / 2, so row 275 runs through the left and right handles.
    drag(u.tool, {200, 200}, {351, 351});
    image = u.tool->grab().toImage();
    // The handle reaches beyond the mask: its white shows five pixels left of the edge at 200,
    // while the edge itself lies in the blue centre.
    QCOMPARE(image.pixelColor(195, 275), QColor(Qt::white));
    QCOMPARE(image.pixelColor(200, 275), WScreenshot::kBlue);
    QCOMPARE(image.pixelColor(355, 275), QColor(Qt::white));
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestWScreenshot)
#include "tst_wscreenshot.moc"
