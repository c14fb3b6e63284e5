#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>

// The screenshot tool: covers the screen with a frozen picture of it, dims
// everything outside the chosen rectangle (the mask) and lets the user draw,
// move and resize the mask, as a square while Shift is held. On closing it
// hands the cut-out (or a null picture) to its caller in captured().
class WScreenshot final : public QWidget {
    Q_OBJECT
public:
    enum class Zone { None, Mask, TL, BL, TR, BR, T, B, L, R };

    static constexpr int kBorder = 2;
    static constexpr int kHandleOuter = 6;
    static constexpr int kHandleInner = 4;
    static constexpr int kHandlesFrom = 150; // handles on a mask wider and higher than this
    static inline const QColor kBlue{30, 120, 255};

    // How the screen is grabbed; tests and odd platforms put their own here.
    using Grabber = std::function<QPixmap()>;
    static void setGrabber(Grabber grabber);
    // The whole primary screen through the grabber in use (null when nothing could be grabbed).
    [[nodiscard]] static QPixmap grabScreen();

    // frozen: the screen as it is to be shown and cut.
    explicit WScreenshot(const QPixmap &frozen, QWidget *parent = nullptr);

    // The tool is to hand back a capture.
    void setReturnFlag(bool on) { m_return = on; }
    [[nodiscard]] bool returnFlag() const { return m_return; }

    // With the return flag on, the frozen picture cut to the mask (the whole
    // screen for an empty mask); with it off, the flag is cleared and there is
    // no capture (a null picture).
    [[nodiscard]] QPixmap save();

    [[nodiscard]] QRectF mask() const { return m_mask; }
    [[nodiscard]] bool hasMask() const { return m_hasMask; }
    [[nodiscard]] Zone zone() const { return m_zone; }
    [[nodiscard]] QRectF screenRect() const { return m_screen; }

    // Whole-number and fractional rectangles, and a rectangle with negative
    // sizes turned around (origin moved to the other side, sizes positive).
    [[nodiscard]] static QRect toRect(const QRectF &r);
    [[nodiscard]] static QRectF toRectF(const QRect &r);
    [[nodiscard]] static QRectF normalised(const QRectF &r);

Q_SIGNALS:
    // Emitted once when the tool closes, for every kind of close.
    void my_Signal(const QString &code);
    void captured(const QPixmap &capture);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void drawStep();
    void moveStep();
    void resizeStep();
    void edgeFix();
    void updateZones();
    void followPointer(const QPointF &pos);
    void clearMask();
    void paintSizeLabel(QPainter &painter) const;

    QPixmap m_frozen;
    QRectF m_screen;
    QRectF m_mask;
    QRectF m_backup;
    QPointF m_start;
    QPointF m_end;
    bool m_drawing = false;
    bool m_hasMask = false;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_square = false;
    bool m_return = false;
    bool m_closed = false;
    Zone m_zone = Zone::None;
    // Outer zones in testing order (TL, BL, BR, TR, L, T, B, R), then the mask.
    std::array<std::pair<Zone, QRectF>, 9> m_zones{};
};
