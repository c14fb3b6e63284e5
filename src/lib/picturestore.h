#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the picture cache keeps its answers, keyed by method and full URL.
// The cache decides what is worth keeping and who fetches; a store only finds
// and keeps bodies. Calls may come from several threads at once. The store
// that start-up installs lives with the other tables in the model.
class PictureStore {
public:
    virtual ~PictureStore() = default;

    // The kept body, or nothing. A damaged store counts as a miss.
    [[nodiscard]] virtual std::optional<QByteArray> find(const QString &method, const QString &url) const = 0;
    // Keeps (or replaces) the body; false when it could not be written.
    virtual bool keep(const QString &method, const QString &url, long status, const QByteArray &body) = 0;
    [[nodiscard]] virtual qint64 count() const = 0;
};
