/*
 * Closes the windows, then runs pending deferred deletions at once, without an event loop.
 */
#include "toplevelwindows.h"

#include <QCoreApplication>
#include <QEvent>

void closeTopLevelWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
