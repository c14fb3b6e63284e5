#pragma once

#include "lib/picturestore.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

// The persistent cache behind CQvHttp::get_pic: answers to GET requests kept
// in a PictureStore, keyed by method and full URL, without expiry or
// revalidation. Only successful answers (status 200 with a body) are kept, so
// that an error page is never served as a picture for ever.
class PictureCache final {
public:
    explicit PictureCache(std::unique_ptr<PictureStore> store);
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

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

    std::unique_ptr<PictureStore> m_store;

    std::mutex m_flightGuard;
    std::condition_variable m_flightDone;
    std::set<QString> m_inFlight;
};
