#pragma once

#include <QString>

class QWidget;

// Saves a picture of the widget as NAME.png in the folder named by
// QV_GRAB_DIR, for looking at the windows a test built; does nothing when the
// variable is unset, so ordinary runs write no files.
void grabIfAsked(QWidget *widget, const QString &name);
