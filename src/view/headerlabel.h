#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The header of the row widgets: the first character of the name on a label
// "header33" ("空" without a name), or a round avatar on a label "header_img".
// The rows never fetch a picture: their owner hands it over.
namespace qvheader {

// First character of the name, or "空".
[[nodiscard]] QString initialOf(const QString &name);

// A label "header33" with the initial, centred both ways.
[[nodiscard]] QLabel *textHeader(const QString &name, QWidget *parent);
// A label "header_img" with the (already round) picture, centred both ways.
[[nodiscard]] QLabel *pictureHeader(const QPixmap &roundPicture, QWidget *parent);

} // namespace qvheader
