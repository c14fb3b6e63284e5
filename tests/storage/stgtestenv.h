#pragma once

// What the drive tests share: files written on demand, the service's upload
// log read as lists, and the drive's folders looked up by name.

#include "devserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

// A file of `bytes` in the folder; empty path when it cannot be written.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Bytes that differ from seed to seed (so that digests differ).
inline QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed) * 2654435761u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

// The text fields of an upload entry as "name=value", grouped by name in
// alphabetical order (the service parses the form into a map), each name's
// values in the order they were sent.
inline QStringList fieldList(const QJsonObject &upload)
{
    QStringList out;
    for (const QJsonValue pair : upload.value("fields").toArray())
        out << pair.toArray().at(0).toString() + "=" + pair.toArray().at(1).toString();
    return out;
}

// Every Content-Range of the part uploads, and each part's length.
inline QStringList partRanges(DevServer &server)
{
    QStringList out;
    for (const QJsonValue entry : server.uploads("/zuul/stg/v1/bigfileupload")) {
        const QJsonObject o = entry.toObject();
        const QJsonArray parts = o.value("parts").toArray();
        out << o.value("content_range").toString() + " #"
                   + QString::number(parts.isEmpty() ? 0 : parts.first().toObject().value("length").toInt());
    }
    return out;
}

inline QString text(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}
