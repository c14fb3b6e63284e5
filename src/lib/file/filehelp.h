#pragma once

#include <QString>

#include <optional>

// -1 when no path is given, 1 when a file or folder exists there, 0 when
// nothing does. Callers treat only 0 as missing.
[[nodiscard]] int has_file(const QString &path);

// "12G", "3M", "5K" or "900B": whole-number truncation, strict comparisons.
[[nodiscard]] QString str_file_size_help(qint64 size);

// The style sheet at path without lines that begin with "/"; empty when unreadable.
[[nodiscard]] QString readQss(const QString &path);

// Creates the folder private to the user (0700) when it is missing; throws
// std::runtime_error when it cannot.
void ensurePrivateDir(const QString &path);

// The one way a name that came from the service becomes a local file name:
// its last component after "/" and "\" joined to `folder`. Nothing (no path)
// when that component is empty, ".", "..", holds a control character or ":",
// or is longer than 255 bytes in UTF-8; the path returned always lies
// directly inside `folder`.
[[nodiscard]] std::optional<QString> safeLocalPath(const QString &folder, const QString &serviceName);
