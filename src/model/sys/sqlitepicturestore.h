#pragma once

#include "lib/picturestore.h"

#include <memory>
#include <mutex>

namespace SQLite {
class Database;
}

// The picture cache's store on disk: one SQLite file, the base name followed
// by ".sqlite", in WAL mode so that a second client process on the same
// installation waits instead of failing. One connection is shared behind a
// mutex (every statement is short).
class SqlitePictureStore final : public PictureStore {
public:
    // Opens or creates the file (and its folder); throws SQLite::Exception
    // when it cannot.
    explicit SqlitePictureStore(const QString &baseName);
    ~SqlitePictureStore() override;
    SqlitePictureStore(const SqlitePictureStore &) = delete;
    SqlitePictureStore &operator=(const SqlitePictureStore &) = delete;

    [[nodiscard]] static QString fileNameFor(const QString &baseName);
    [[nodiscard]] QString fileName() const { return m_fileName; }

    [[nodiscard]] std::optional<QByteArray> find(const QString &method, const QString &url) const override;
    bool keep(const QString &method, const QString &url, long status, const QByteArray &body) override;
    [[nodiscard]] qint64 count() const override;

private:
    QString m_fileName;
    mutable std::mutex m_dbGuard;
    std::unique_ptr<SQLite::Database> m_db;
};
