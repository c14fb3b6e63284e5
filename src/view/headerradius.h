#pragma once

#include <QPixmap>

// Round pictures for avatars.
class HeaderRadius : public QPixmap {
public:
    using QPixmap::QPixmap;

    // A transparent square of the given size with the picture scaled to the
    // whole square and clipped to the circle inscribed in it.
    [[nodiscard]] static QPixmap get_radius(const QPixmap &picture, int size);
};

// A transparent square of the given size; the picture is scaled to the whole
// square but clipped to a circle of diameter 33 that starts 5 pixels below the
// top-left corner. The badge is a red dot with a white "1" at the top right.
[[nodiscard]] QPixmap get_radius(const QPixmap &picture, int size, bool badge = true);
