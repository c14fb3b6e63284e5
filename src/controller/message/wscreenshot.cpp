#include "wscreenshot.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

WScreenshot::Grabber &grabber()
{
    static WScreenshot::Grabber instance;
    return instance;
}

Qt::CursorShape shapeOf(WScreenshot::Zone zone)
{
    using Z = WScreenshot::Zone;
    switch (zone) {
    case Z::TL:
    case Z::BR:
        return Qt::SizeFDiagCursor;
    case Z::BL:
    case Z::TR:
        return Qt::SizeBDiagCursor;
    case Z::L:
    case Z::R:
        return Qt::SizeHorCursor;
    case Z::T:
    case Z::B:
        return Qt::SizeVerCursor;
    case Z::Mask:
        return Qt::SizeAllCursor;
    case Z::None:
        break;
    }
    return Qt::CrossCursor;
}

QRectF between(const QPointF &a, const QPointF &b) { return WScreenshot::normalised(QRectF(a, b)); }

} // namespace

void WScreenshot::setGrabber(Grabber g) { grabber() = std::move(g); }

QPixmap WScreenshot::grabScreen()
{
    if (grabber())
        return grabber()();
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

QRect WScreenshot::toRect(const QRectF &r) { return QRect(int(r.x()), int(r.y()), int(r.width()), int(r.height())); }

QRectF WScreenshot::toRectF(const QRect &r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }

QRectF WScreenshot::normalised(const QRectF &r)
{
    QRectF out = r;
    if (out.width() < 0) {
        out.setX(r.x() + r.width());
        out.setWidth(-r.width());
    }
    if (out.height() < 0) {
        out.setY(r.y() + r.height());
        out.setHeight(-r.height());
    }
    return out;
}

WScreenshot::WScreenshot(const QPixmap &frozen, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_frozen(frozen)
{
    setWindowTitle(QStringLiteral("截图窗体"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    m_screen = QRectF(QPointF(0, 0), QSizeF(frozen.size()) / frozen.devicePixelRatio());
    setGeometry(toRect(m_screen));
    updateZones();
}

QPixmap WScreenshot::save()
{
    if (!m_return)
        return QPixmap();
    const QRect cut = m_mask.isEmpty() ? toRect(m_screen) : toRect(m_mask);
    // The frozen picture may hold more pixels than the screen has points.
    const qreal ratio = m_frozen.devicePixelRatio();
    QPixmap capture = m_frozen.copy(QRect(int(cut.x() * ratio), int(cut.y() * ratio), int(cut.width() * ratio),
                                          int(cut.height() * ratio)));
    capture.setDevicePixelRatio(1);
    return capture;
}

void WScreenshot::clearMask()
{
    m_mask = QRectF(0, 0, 0, 0);
    m_hasMask = false;
    m_drawing = false;
    m_moving = false;
    m_resizing = false;
    updateZones();
    update();
}

void WScreenshot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_start = m_end = event->localPos();
        if (m_hasMask) {
            m_backup = m_mask;
            if (m_zone == Zone::Mask)
                m_moving = true;
            else
                m_resizing = true;
        } else {
            m_drawing = true;
        }
    } else if (event->button() == Qt::RightButton) {
        // With a mask only the mask goes: a mask drawn next can still be handed back.
        if (m_hasMask || m_drawing) {
            clearMask();
        } else {
            m_return = false;
            close();
        }
    }
}

void WScreenshot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_drawing = false;
        m_moving = false;
        m_resizing = false;
    }
}

void WScreenshot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_hasMask && m_zone == Zone::Mask)
        close();
}

void WScreenshot::mouseMoveEvent(QMouseEvent *event)
{
    m_end = event->localPos();
    if (m_drawing) {
        m_hasMask = true;
        drawStep();
    } else if (m_moving) {
        moveStep();
    } else if (m_resizing) {
        resizeStep();
    }
    if (m_hasMask) {
        if (m_moving)
            setCursor(Qt::SizeAllCursor);
        if (!m_resizing)
            followPointer(m_end);
    } else {
        m_zone = Zone::None;
        setCursor(Qt::CrossCursor);
    }
}

void WScreenshot::followPointer(const QPointF &pos)
{
    for (const auto &[zone, rect] : m_zones) {
        if (rect.contains(pos)) {
            m_zone = zone;
            setCursor(shapeOf(zone));
            return;
        }
    }
}

void WScreenshot::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ShiftModifier)
        m_square = true;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_return = false;
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        break;
    default:
        break;
    }
}

void WScreenshot::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        m_square = false;
}

void WScreenshot::drawStep()
{
    QPointF end = m_end;
    const qreal w = end.x() - m_start.x();
    const qreal h = end.y() - m_start.y();
    if (m_square) {
        const qreal side = std::max(std::abs(w), std::abs(h));
        end = m_start + QPointF(w > 0 ? side : -side, h > 0 ? side : -side);
    }
    m_mask = normalised(QRectF(m_start, end));
    if (m_square)
        edgeFix();
    updateZones();
    update();
}

void WScreenshot::resizeStep()
{
    const qreal sx = m_backup.left(), sy = m_backup.top();
    const qreal ex = m_backup.right(), ey = m_backup.bottom();
    const QPointF p = m_end;
    QPointF a(sx, sy), b(ex, ey);
    if (!m_square) {
        switch (m_zone) {
        case Zone::TL: a = p; break;
        case Zone::BR: b = p; break;
        case Zone::TR: a = {sx, p.y()}; b = {p.x(), ey}; break;
        case Zone::BL: a = {p.x(), sy}; b = {ex, p.y()}; break;
        case Zone::T: a = {sx, p.y()}; break;
        case Zone::B: b = {ex, p.y()}; break;
        case Zone::L: a = {p.x(), sy}; break;
        case Zone::R: b = {p.x(), ey}; break;
        default: return;
        }
    } else {
        qreal n = 0;
        switch (m_zone) {
        case Zone::TL: n = std::max(ex - p.x(), ey - p.y()); a = b - QPointF(n, n); break;
        case Zone::BR: n = std::max(p.x() - sx, p.y() - sy); b = a + QPointF(n, n); break;
        case Zone::TR: n = std::max(p.x() - sx, ey - p.y()); a = {sx, ey}; b = a + QPointF(n, -n); break;
        case Zone::BL: n = std::max(ex - p.x(), p.y() - sy); a = {ex, sy}; b = a + QPointF(-n, n); break;
        case Zone::T: a = {sx, p.y()}; n = ey - p.y(); b = a + QPointF(n, n); break;
        case Zone::B: n = p.y() - sy; b = a + QPointF(n, n); break;
        case Zone::L: a = {p.x(), sy}; n = ex - p.x(); b = a + QPointF(n, n); break;
        case Zone::R: n = p.x() - sx; b = a + QPointF(n, n); break;
        default: return;
        }
    }
    m_mask = normalised(QRectF(a, b));
    // Keeping a square on the screen is a square's business: a free mask
    // resized to a screen edge stays the rectangle the user made.
    if (m_square)
        edgeFix();
    updateZones();
    update();
}

void WScreenshot::edgeFix()
{
    const QPointF v = m_end - m_start;
    const qreal l = m_mask.left(), t = m_mask.top(), r = m_mask.right(), b = m_mask.bottom();
    const qreal sl = m_screen.left(), st = m_screen.top(), sr = m_screen.right(), sb = m_screen.bottom();
    QPointF from(l, t), to(r, b);
    if (l <= sl) {
        const qreal n = r - sl;
        if (v.y() > 0) {
            from = {sl, t};
            to = from + QPointF(n, n);
        } else {
            to = {r, b};
            from = to - QPointF(n, n);
        }
    } else if (r >= sr) {
        const qreal n = sr - l;
        if (v.y() > 0) {
            from = {l, t};
            to = from + QPointF(n, n);
        } else {
            to = {sr, b};
            from = to - QPointF(n, n);
        }
    } else if (t <= st) {
        const qreal n = b - st;
        if (v.x() > 0) {
            from = {l, st};
            to = from + QPointF(n, n);
        } else {
            to = {r, b};
            from = to - QPointF(n, n);
        }
    } else if (b >= sb) {
        const qreal n = sb - t;
        if (v.x() > 0) {
            from = {l, t};
            to = from + QPointF(n, n);
        } else {
            to = {r, sb};
            from = to - QPointF(n, n);
        }
    } else {
        return;
    }
    m_mask = normalised(QRectF(from, to));
}

void WScreenshot::moveStep()
{
    const qreal w = m_backup.width(), h = m_backup.height();
    const QPointF v = m_end - m_start;
    const QRectF moved = m_backup.translated(v);
    const qreal sl = m_screen.left(), st = m_screen.top(), sr = m_screen.right(), sb = m_screen.bottom();
    const bool left = moved.left() <= sl, top = moved.top() <= st;
    const bool right = moved.right() >= sr, bottom = moved.bottom() >= sb;
    QPointF topLeft;
    if (left && top)
        topLeft = {sl, st};
    else if (right && bottom)
        topLeft = {sr - w, sb - h};
    else if (left && bottom)
        topLeft = {sl, sb - h};
    else if (right && top)
        topLeft = {sr - w, st};
    else if (left)
        topLeft = {sl, m_backup.top() + v.y()};
    else if (top)
        topLeft = {m_backup.left() + v.x(), st};
    else if (right)
        topLeft = {sr - w, m_backup.bottom() + v.y() - h};
    else if (bottom)
        topLeft = {m_backup.right() + v.x() - w, sb - h};
    else
        topLeft = moved.topLeft();
    m_mask = QRectF(topLeft, QSizeF(w, h));
    updateZones();
    update();
}

void WScreenshot::updateZones()
{
    const QRectF s = m_screen;
    const QRectF m = m_mask;
    m_zones = {{
        {Zone::TL, between(s.topLeft(), m.topLeft())},
        {Zone::BL, between(s.bottomLeft(), m.bottomLeft())},
        {Zone::BR, between(s.bottomRight(), m.bottomRight())},
        {Zone::TR, between(s.topRight(), m.topRight())},
        {Zone::L, between({s.left(), m.top()}, m.bottomLeft())},
        {Zone::T, between({m.left(), s.top()}, m.topRight())},
        {Zone::B, between(m.bottomLeft(), {m.right(), s.bottom()})},
        {Zone::R, between(m.topRight(), {s.right(), m.bottom()})},
        {Zone::Mask, m},
    }};
}

void WScreenshot::paintEvent(QPaintEvent *)
{
    QPixmap layer(m_frozen.size());
    layer.setDevicePixelRatio(m_frozen.devicePixelRatio());
    layer.fill(QColor(0, 0, 0, 64));
    {
        QPainter p(&layer);
        if (m_hasMask) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            const qreal ratio = m_frozen.devicePixelRatio();
            p.drawPixmap(m_mask, m_frozen,
                         QRectF(m_mask.topLeft() * ratio, m_mask.size() * ratio));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const qreal l = m_mask.left(), t = m_mask.top(), w = m_mask.width(), h = m_mask.height();
            p.fillRect(QRectF(l - kBorder, t - kBorder, w + 2 * kBorder, kBorder), kBlue);
            p.fillRect(QRectF(l - kBorder, t + h, w + 2 * kBorder, kBorder), kBlue);
            p.fillRect(QRectF(l - kBorder, t, kBorder, h), kBlue);
            p.fillRect(QRectF(l + w, t, kBorder, h), kBlue);
            if (w > kHandlesFrom && h > kHandlesFrom) {
                const QRectF &m = m_mask;
                const QPointF handles[] = {m.topLeft(),
                                           m.topRight(),
                                           m.bottomLeft(),
                                           m.bottomRight(),
                                           {m.center().x(), m.top()},
                                           {m.center().x(), m.bottom()},
                                           {m.left(), m.center().y()},
                                           {m.right(), m.center().y()}};
                p.setPen(Qt::NoPen);
                for (const QPointF &c : handles) {
                    p.setBrush(Qt::white);
                    p.drawEllipse(c, kHandleOuter, kHandleOuter);
                    p.setBrush(kBlue);
                    p.drawEllipse(c, kHandleInner, kHandleInner);
                }
            }
            paintSizeLabel(p);
        }
    }
    QPainter window(this);
    window.drawPixmap(0, 0, m_frozen);
    window.drawPixmap(0, 0, layer);
}

void WScreenshot::paintSizeLabel(QPainter &p) const
{
    const QString text = QStringLiteral("%1 x %2").arg(int(m_mask.width())).arg(int(m_mask.height()));
    QFont font(QStringLiteral("Monaco"), 7);
    font.setBold(true);
    p.setFont(font);
    const QRectF box(m_mask.left() + 10, m_mask.top() - 25, 100, 20);
    const QRectF bounds = p.boundingRect(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.fillRect(bounds.adjusted(-5, -2, 5, 0), QColor(0, 0, 0, 128));
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void WScreenshot::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        Q_EMIT captured(save());
        Q_EMIT my_Signal(QStringLiteral("1"));
    }
    QWidget::closeEvent(event);
}
