#include "windowplacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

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

void showCentredOver(QWidget *window, const QRect &over, const QScreen *screen)
{
    const QSize size = sizeWhenShown(window);
    QPoint topLeft = over.topLeft() + QPoint((over.width() - size.width()) / 2, (over.height() - size.height()) / 2);
    if (screen) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(qMax(topLeft.x(), available.left()));
        topLeft.setY(qMax(topLeft.y(), available.top()));
    }
    window->setGeometry(QRect(topLeft, size));
    window->show();
}

} // namespace

namespace windowplacement {

void showCentredOn(QWidget *window, const QWidget *opener)
{
    const QWidget *anchor = opener ? opener->window() : nullptr;
    if (!anchor || anchor == window || !anchor->isVisible()) {
        showCentredOnScreen(window, anchor);
        return;
    }
    showCentredOver(window, anchor->geometry(), screenOf(anchor));
}

void showCentredOnScreen(QWidget *window, const QWidget *near)
{
    const QScreen *screen = screenOf(near);
    if (!screen) {
        window->show();
        return;
    }
    showCentredOver(window, screen->availableGeometry(), screen);
}

} // namespace windowplacement
