#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

// The picture of a checkable button from the product's pair of files: grey
// "<prefix>unactive<side>_<side>.png" while off, blue "<prefix>active…" while on.
inline QIcon checkableIcon(const QString &prefix, int side)
{
    const QString size = QStringLiteral("%1_%1.png").arg(side);
    QIcon icon;
    icon.addFile(prefix + QStringLiteral("unactive") + size, QSize(side, side), QIcon::Normal, QIcon::Off);
    icon.addFile(prefix + QStringLiteral("active") + size, QSize(side, side), QIcon::Normal, QIcon::On);
    return icon;
}
