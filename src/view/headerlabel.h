#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The header of the row widgets: the first character of the name on a label
// "header33" ("空" without a name), or a round avatar on a label "header_img".
namespace qvheader {

// First character of the name, or "空".
[[nodiscard]] QString initialOf(const QString &name);

// A label "header33" with the initial, centred both ways.
[[nodiscard]] QLabel *textHeader(const QString &name, QWidget *parent);
// A label "header_img" with the (already round) picture, centred both ways.
[[nodiscard]] QLabel *pictureHeader(const QPixmap &roundPicture, QWidget *parent);

// The avatar's picture: from the external-avatar resource for an external
// contact (type "WWWM"), from the avatar resource otherwise. A failed fetch or
// bytes that are not a picture give a null pixmap (the failure is printed).
[[nodiscard]] QPixmap fetchAvatar(const QString &avatarId, const QString &type = QString());
// The avatar's bytes from the same source; failures are thrown. Safe on any thread.
[[nodiscard]] QByteArray fetchAvatarBytes(const QString &avatarId, const QString &type = QString());

// The type of an external contact of an enterprise address book.
inline constexpr const char *kExternalContactType = "WWWM";

} // namespace qvheader
