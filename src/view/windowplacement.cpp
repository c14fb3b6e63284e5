#include "windowplacement.h"

#include "base/productname.h"

#include <QApplication>
#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace
{

// The size the window will have when shown: what it was given, or what its
// layout asks for (as show() itself would work it out).
QSize sizeWhenShown(QWidget *window)
{
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    return window->size();
}

QScreen *screenOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QMargins frameMarginsOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The frame the window manager will put round a window not yet shown: the
// one it put round a window already on screen (the opener first). Until one
// is known a title bar of the usual height is assumed, so that a first
// window too big for the screen still shows its title bar.
QMargins expectedFrame(const QWidget *opener)
{
    if (opener && opener->isVisible() && frameMarginsOf(opener) != QMargins())
        return frameMarginsOf(opener);
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && frameMarginsOf(w) != QMargins())
            return frameMarginsOf(w);
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return {4, 30, 4, 4};
}

// A window larger than the room it may take is shrunk to that room: its
// content scrolls or squeezes, but nothing lies beyond the screen's edges.
QSize fitInto(QWidget *window, QSize size, const QSize &room)
{
    const QSize fitted = size.boundedTo(room);
    if (fitted == size)
        return size;
    window->setMinimumSize(window->minimumSize().boundedTo(fitted));
    window->setMaximumSize(window->maximumSize().boundedTo(
        QSize(qMax(fitted.width(), window->minimumWidth()), qMax(fitted.height(), window->minimumHeight()))));
    return fitted;
}

// The window's place and size, centred over `over` and kept on the screen.
QRect placed(QWidget *window, QSize size, const QRect &over, const QScreen *screen, const QWidget *opener)
{
    QPoint topLeft = over.topLeft() + QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
    if (screen) {
        // The client area's room: the available area less the frame.
        const QRect room = screen->availableGeometry() - expectedFrame(opener);
        size = fitInto(window, size, room.size());
        topLeft.setX(qBound(room.left(), topLeft.x(), room.right() - size.width() + 1));
        topLeft.setY(qBound(room.top(), topLeft.y(), room.bottom() - size.height() + 1));
    }
    return {topLeft, size};
}

void showCentredOver(QWidget *window, const QRect &over, const QScreen *screen, const QWidget *opener)
{
    if (window->windowTitle().isEmpty())
        window->setWindowTitle(QString::fromUtf8(kProductName));
    const QRect first = placed(window, sizeWhenShown(window), over, screen, opener);
    window->setGeometry(first);
    window->show();
    // Some windows settle their size only as they show (a message box lays
    // itself out in its show event): centred again on the size they took.
    if (window->size() != first.size())
        window->setGeometry(placed(window, window->size(), over, screen, opener));
}

} // namespace

namespace windowplacement
{

void showCentredOn(QWidget *window, const QWidget *opener)
{
    const QWidget *anchor = opener ? opener->window() : nullptr;
    if (!anchor || anchor == window || !anchor->isVisible()) {
        showCentredOnScreen(window, anchor);
        return;
    }
    showCentredOver(window, anchor->geometry(), screenOf(anchor), anchor);
}

void showCentredOnScreen(QWidget *window, const QWidget *near)
{
    const QScreen *screen = screenOf(near);
    if (!screen) {
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(QString::fromUtf8(kProductName));
        window->show();
        return;
    }
    showCentredOver(window, screen->availableGeometry(), screen, near);
}

int execCentredOn(QDialog *dialog, const QWidget *opener)
{
    // exec() cannot make a window modal once it is on screen.
    if (dialog->windowModality() == Qt::NonModal)
        dialog->setWindowModality(Qt::ApplicationModal);
    showCentredOn(dialog, opener);
    return dialog->exec();
}

} // namespace windowplacement
