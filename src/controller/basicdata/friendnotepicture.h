#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The description pictures of friends, kept by the storage service. The one
// place the friend window reaches them through.
namespace friendnotepicture {

// Uploads the picture file for the friend; the stored picture's file id, or
// nothing when the upload failed.
[[nodiscard]] std::optional<QString> upload(const QString &fuserid, const QString &fileName);
// The picture's bytes, or nothing.
[[nodiscard]] std::optional<QByteArray> download(const QString &fileid);

} // namespace friendnotepicture
