#pragma once

// Digests and hexadecimal texts the service's routes and stores share.

#include <cstddef>
#include <optional>
#include <string>

namespace digest
{

// Base64 of the bytes, and the bytes of a Base64 text (nothing when it is none).
[[nodiscard]] std::string base64(const std::string &bytes);
[[nodiscard]] std::optional<std::string> fromBase64(const std::string &text);
// Lower-case hexadecimal of the bytes.
[[nodiscard]] std::string hexText(const unsigned char *bytes, std::size_t n);
// Lower-case hexadecimal MD5 of the bytes (the form the sign-in password travels in).
[[nodiscard]] std::string md5Hex(const std::string &bytes);
// Upper-case hexadecimal MD5 of the bytes (the drive's content digest).
[[nodiscard]] std::string md5HexUpper(const std::string &bytes);
// The same of a file's content, read in blocks (never held whole).
[[nodiscard]] std::string fileMd5HexUpper(const std::string &path);

} // namespace digest
