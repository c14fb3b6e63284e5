#include "friendnotepicture.h"

namespace friendnotepicture {

// The storage client of friend-note pictures is not part of this build yet:
// uploads fail (the window says "上传失败") and stored pictures are not shown.
std::optional<QString> upload(const QString &, const QString &) { return std::nullopt; }

std::optional<QByteArray> download(const QString &) { return std::nullopt; }

} // namespace friendnotepicture
