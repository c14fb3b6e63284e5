#pragma once

#include <QAbstractButton>
#include <QString>

// A button that shows only a picture says what it does twice: in a tooltip
// for the pointer, and as its accessible name for screen readers.
inline void nameIconButton(QAbstractButton *button, const QString &name)
{
    button->setToolTip(name);
    button->setAccessibleName(name);
}
