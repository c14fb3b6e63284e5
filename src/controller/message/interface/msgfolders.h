#pragma once

#include <QDateTime>
#include <QString>

// The picture folders of the signed-in user: ./data/u{id}/mypic for
// screenshots and ./data/u{id}/myart for expression animations.
namespace msgfolders {

[[nodiscard]] QString userFolder(); // ./data/u{CURRENT_USER_USERID}
[[nodiscard]] QString picFolder();
[[nodiscard]] QString artFolder();

// Creates mypic, then myart, one level each inside the user's folder, when
// they are not folders yet. False when one could not be made.
bool checkpath();

// An expression id becomes part of a file name only in this shape.
[[nodiscard]] bool isSafeExpressionId(const QString &id);
// ./data/u{id}/myart/myart{expressionId}.gif, or an empty text for an id
// that cannot be a file name.
[[nodiscard]] QString animationPath(const QString &expressionId);

// The relative path of a new screenshot taken at `when`:
// ./data/u{id}/mypic/my{yyyyMMdd-hh-mm-ss-zzz}.jpg, with "-1", "-2" … before
// the extension when that name is taken already.
[[nodiscard]] QString newScreenshotPath(const QDateTime &when);

} // namespace msgfolders
