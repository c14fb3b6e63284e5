/*
 * Turns a JSON tree into text with fixed separators and a choice between escaping and keeping
 * non-ASCII characters. toJsonText starts with an empty buffer, and writeValue walks the tree
 * recursively and appends to it, one call level per level of nesting. Strings and object keys go
 * through writeString, which decodes them with decodeUtf8 and so rejects malformed UTF-8 in both
 * modes. An exception leaves no partial text with the caller, because the buffer is local.
 */
#include "jsonwriter.h"

namespace {

using Json = nlohmann::ordered_json;

const char kHex[] = "0123456789abcdef";

void appendUnit(QByteArray &out, char32_t unit)
{
    out += "\\u";
    out += kHex[(unit >> 12) & 0xf];
    out += kHex[(unit >> 8) & 0xf];
    out += kHex[(unit >> 4) & 0xf];
    out += kHex[unit & 0xf];
}

// Decodes one UTF-8 sequence starting at s[i]; advances i. Rejects overlong
// forms, surrogates and values past U+10FFFF, as a strict decoder must.
char32_t decodeUtf8(const std::string &s, std::size_t &i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this many bytes. The bytes C0 80 decode to 0, which is below
    // 0x80, and are refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        extra = 1;
        cp = lead & 0x1f;
        minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2;
        cp = lead & 0x0f;
        minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        throw JsonWriteError("JSON text is not valid UTF-8");
    }
    // The last byte of the sequence is at i + extra and must exist before it is read. A text cut
    // off within a character ends here.
    if (i + extra >= s.size())
        throw JsonWriteError("JSON text is not valid UTF-8");
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xc0) != 0x80)
            throw JsonWriteError("JSON text is not valid UTF-8");
        // Each continuation byte adds six bits: E4 BC 9A goes from 0x4 to 0x13c to 0x4f1a.
        cp = (cp << 6) | (c & 0x3f);
    }
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        throw JsonWriteError("JSON text is not valid UTF-8");
    i += extra + 1;
    return cp;
}

void writeString(QByteArray &out, const std::string &s, JsonNonAscii nonAscii)
{
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        const char32_t cp = decodeUtf8(s, i);
        // The continue in these cases belongs to the while loop, so a character with a short
        // escape skips the range checks below.
        switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        default: break;
        }
        // Control characters without a short escape, and 0x7f, are escaped even with Keep.
        if (cp < 0x20 || cp == 0x7f) {
            appendUnit(out, cp);
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (nonAscii == JsonNonAscii::Keep) {
            // Copies the original bytes from start up to i, which decodeUtf8 has just checked and
            // stepped over.
            out.append(s.data() + start, int(i - start));
        } else if (cp < 0x10000) {
            appendUnit(out, cp);
        } else {
            // For U+1F600, v is 0xf600: its upper bits 0x3d give d83d and its lower ten bits 0x200
            // give de00.
            const char32_t v = cp - 0x10000;
            appendUnit(out, 0xd800 + (v >> 10));
            appendUnit(out, 0xdc00 + (v & 0x3ff));
        }
    }
    out += '"';
}

void writeValue(QByteArray &out, const Json &value, JsonNonAscii nonAscii)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += QByteArray::number(qint64(value.get<std::int64_t>()));
        break;
    // Separate from the signed case because values above the largest signed 64-bit integer would
    // turn negative there.
    case Json::value_t::number_unsigned:
        out += QByteArray::number(quint64(value.get<std::uint64_t>()));
        break;
    case Json::value_t::number_float:
        // nlohmann prints the shortest text that reads back to the same
        // double ("1.0", "0.1", "1e+16"), and null for NaN and infinities.
        out += QByteArray::fromStdString(value.dump());
        break;
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string &>(), nonAscii);
        break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ", ";
            first = false;
            writeValue(out, element, nonAscii);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &member : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            writeString(out, member.key(), nonAscii);
            out += ": ";
            writeValue(out, member.value(), nonAscii);
        }
        out += '}';
        break;
    }
    case Json::value_t::binary:
        throw JsonWriteError("binary values have no JSON text");
    }
}

} // namespace

QByteArray toJsonText(const nlohmann::ordered_json &value, JsonNonAscii nonAscii)
{
    QByteArray out;
    writeValue(out, value, nonAscii);
    return out;
}

QString toJsonString(const nlohmann::ordered_json &value, JsonNonAscii nonAscii)
{
    return QString::fromUtf8(toJsonText(value, nonAscii));
}
