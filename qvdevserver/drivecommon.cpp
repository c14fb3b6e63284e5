/*
 * Reads the multipart fields that upload routes share and checks a whole file against its declared
 * size and digest. readWholeUpload builds on formField and wholeNumber; those two only return
 * values, while it also writes the refusal to the response.
 */
#include "drivecommon.h"

#include "service.h"

#include "digest.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

namespace drive {

std::string formField(const httplib::Request &req, const std::string &name)
{
    const auto found = req.files.find(name);
    return found == req.files.end() ? std::string() : found->second.content;
}

std::vector<std::string> formFields(const httplib::Request &req, const std::string &name)
{
    std::vector<std::string> out;
    // Equal keys of a multimap stay in insertion order, so callers can match repeated fields by
    // position.
    const auto range = req.files.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second.content);
    return out;
}

std::optional<std::int64_t> wholeNumber(const std::string &text)
{
    // At most 18 digits stay below 10^18, which fits std::int64_t, so the loop cannot overflow.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<WholeUpload> readWholeUpload(const httplib::Request &req, httplib::Response &res, bool needsFilePart)
{
    WholeUpload upload;
    upload.name = formField(req, "name");
    upload.md5 = formField(req, "md5");
    upload.description = formField(req, "description");
    const auto part = req.files.find("files");
    if (part == req.files.end() && needsFilePart) {
        refuse(res, rc::kStgNoFilePart, "no file part \"files\"");
        return std::nullopt;
    }
    if (part != req.files.end())
        upload.content = part->second.content;
    // The `name` field wins; the part's own file name is the fallback.
    if (upload.name.empty() && part != req.files.end())
        upload.name = part->second.filename;
    // A missing `size` reads as "", which wholeNumber rejects, so the field is compulsory even
    // without a file part.
    const auto size = wholeNumber(formField(req, "size"));
    if (!size || static_cast<std::uint64_t>(*size) != upload.content.size()) {
        refuse(res, rc::kStgSizeMismatch, "size does not match the content");
        return std::nullopt;
    }
    // Compared exactly with upper-case digits.
    if (upload.md5 != digest::md5HexUpper(upload.content)) {
        refuse(res, rc::kStgDigestMismatch, "md5 does not match the content");
        return std::nullopt;
    }
    return upload;
}

double nowSeconds()
{
    using namespace std::chrono;
    // Whole microseconds are divided by 1e6: 1500000 gives 1.5.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}

} // namespace drive
