#pragma once

// Pieces every drive route shares: multipart form fields and the
// drive's own result codes.

#include "json.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rc {
// Drive refusals of this service.
constexpr int kStgDigestMismatch = 720101;  // `md5` is not the digest of the content
constexpr int kStgSizeMismatch = 720102;    // `size` is not the length of the content
constexpr int kStgNameTaken = 720103;       // the destination holds that name (force false)
constexpr int kStgBadRange = 720104;        // a part that does not continue the held bytes
constexpr int kStgIntoItself = 720105;      // a folder moved into itself or below it
constexpr int kStgTooLarge = 720106;        // a picture above its limit
constexpr int kStgNotHeld = 720107;         // fast upload of content the service does not hold
constexpr int kStgContentLength = 720108;   // comment or reply content empty or too long
constexpr int kStgCodeInvalid = 720109;     // face-to-face code unknown, inactive or expired
constexpr int kStgNoFilePart = 720110;      // a multipart upload without its part `files`
constexpr int kStgBadName = 720111;         // an empty name, or one holding "/"
constexpr int kStgNoSuchFolder = 720112;
constexpr int kStgNoSuchFile = 720113;
} // namespace rc

namespace drive {

// A text field of a multipart request ("" when absent).
[[nodiscard]] std::string formField(const httplib::Request &req, const std::string &name);
// Every value of a repeated multipart text field, in order.
[[nodiscard]] std::vector<std::string> formFields(const httplib::Request &req, const std::string &name);
// A decimal whole number >= 0, or nothing.
[[nodiscard]] std::optional<std::int64_t> wholeNumber(const std::string &text);

// The upload form (`name`, `md5`, `size`, `description`, part `files`) of a
// request that sends a whole file. Refusal text when the fields do not fit
// the content, else nothing.
struct WholeUpload {
    std::string name;
    std::string md5;
    std::string description;
    std::string content;
};
// Reads and checks the form: `md5` and `size` against the content (a missing
// part is empty content). On a refusal, answers it on `res` and returns nothing.
[[nodiscard]] std::optional<WholeUpload> readWholeUpload(const httplib::Request &req, httplib::Response &res,
                                                         bool needsFilePart);

// Seconds since 1970 of now, with fraction.
[[nodiscard]] double nowSeconds();

} // namespace drive
