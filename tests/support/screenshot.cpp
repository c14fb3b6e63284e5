/*
 * Renders a widget to a PNG file when QV_GRAB_DIR is set; an empty value counts as unset.
 */
#include "screenshot.h"

#include <QCoreApplication>
#include <QWidget>

void grabIfAsked(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("QV_GRAB_DIR"))
        return;
    QCoreApplication::processEvents(); // pending layouts and shows first
    widget->grab().save(qEnvironmentVariable("QV_GRAB_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
}
