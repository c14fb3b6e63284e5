#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

// The JSON text the service expects in request bodies: members in the order
// the map holds them, ", " between members and ": " after each key, absent
// values as null and, by default, every character outside ASCII written as a
// \uXXXX escape in lower-case hexadecimal (UTF-16 units, so characters beyond
// the basic plane become surrogate pairs).
//
// Qt's JSON classes cannot do this (they sort keys and round 64-bit integers),
// and nlohmann's dump() has other separators, hence our own writer.

// A value that cannot be written: text that is not valid UTF-8, or binary data.
class JsonWriteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JsonNonAscii {
    Escape, // \uXXXX, the form of every request body
    Keep,   // UTF-8 as it is, for setting values stored inside records
};

// Throws JsonWriteError.
[[nodiscard]] QByteArray toJsonText(const nlohmann::ordered_json &value,
                                    JsonNonAscii nonAscii = JsonNonAscii::Escape);
[[nodiscard]] QString toJsonString(const nlohmann::ordered_json &value,
                                   JsonNonAscii nonAscii = JsonNonAscii::Escape);

// Conversions between Qt text and the UTF-8 strings that nlohmann stores.
[[nodiscard]] inline std::string toStd(const QString &text) { return text.toUtf8().toStdString(); }
[[nodiscard]] inline QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}
