#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace SQLite {
class Database;
}

// The persistent store behind CQvHttp::get_pic: answers to GET requests kept
// in SQLite, keyed by method and full URL, without expiry or revalidation.
// Only successful answers (status 200 with a body) are kept, so that an error
// page is never served as a picture for ever.
//
// Look-ups and insertions may come from several threads at once; one
// connection is shared behind a mutex (every statement is short). The file is
// the base name followed by ".sqlite", in WAL mode so that a second client
// process on the same installation waits instead of failing.
class PictureCache final {
public:
    // Opens or creates the store; throws SQLite::Exception when it cannot.
    explicit PictureCache(const QString &baseName);
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    [[nodiscard]] static QString fileNameFor(const QString &baseName);
    [[nodiscard]] QString fileName() const { return m_fileName; }

    // The stored body, or nothing. A damaged store counts as a miss.
    [[nodiscard]] std::optional<QByteArray> lookup(const QString &method, const QString &url) const;
    // Keeps the answer when it is worth keeping; returns whether it was kept.
    bool store(const QString &method, const QString &url, long status, const QByteArray &body);
    [[nodiscard]] qint64 count() const;

    // While a thread fetches an address, others asking for the same address
    // wait for it instead of fetching it again. Hold the claim across
    // "look up, fetch, store".
    class Claim final {
    public:
        Claim(Claim &&other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)), m_key(std::move(other.m_key)) {}
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        Claim &operator=(Claim &&) = delete;
        ~Claim();

    private:
        friend class PictureCache;
        Claim(PictureCache *owner, QString key) : m_owner(owner), m_key(std::move(key)) {}
        PictureCache *m_owner;
        QString m_key;
    };
    [[nodiscard]] Claim claim(const QString &method, const QString &url);

    // The cache in use by get_pic (none until one is installed).
    static void install(std::shared_ptr<PictureCache> cache);
    [[nodiscard]] static std::shared_ptr<PictureCache> installed();

private:
    void release(const QString &key);

    QString m_fileName;
    mutable std::mutex m_dbGuard;
    std::unique_ptr<SQLite::Database> m_db;

    std::mutex m_flightGuard;
    std::condition_variable m_flightDone;
    std::set<QString> m_inFlight;
};
