/*
 * Puts a keep-or-skip rule and a per-address queue in front of a PictureStore. A caller takes a
 * claim, looks up, fetches on a miss and stores; destroying the claim lets the next waiter go on.
 * The installed cache is shared by pointer, so replacing it does not pull it away from a caller
 * still using it.
 */
#include "picturecache.h"

namespace {

std::mutex g_installGuard;
std::shared_ptr<PictureCache> g_installed;

QString keyOf(const QString &method, const QString &url)
{
    return method + QLatin1Char(' ') + url;
}

} // namespace

PictureCache::PictureCache(std::unique_ptr<PictureStore> store) : m_store(std::move(store)) {}

PictureCache::~PictureCache() = default;

std::optional<QByteArray> PictureCache::lookup(const QString &method, const QString &url) const
{
    return m_store->find(method, url);
}

bool PictureCache::store(const QString &method, const QString &url, long status, const QByteArray &body)
{
    if (status != 200 || body.isEmpty())
        return false;
    return m_store->keep(method, url, status, body);
}

qint64 PictureCache::count() const
{
    return m_store->count();
}

PictureCache::Claim PictureCache::claim(const QString &method, const QString &url)
{
    QString key = keyOf(method, url);
    std::unique_lock<std::mutex> lock(m_flightGuard);
    // A thread that claims a key it already holds would wait here for itself.
    m_flightDone.wait(lock, [&] { return m_inFlight.count(key) == 0; });
    m_inFlight.insert(key);
    return Claim(this, std::move(key));
}

void PictureCache::release(const QString &key)
{
    {
        const std::lock_guard<std::mutex> lock(m_flightGuard);
        m_inFlight.erase(key);
    }
    // Waiters for different keys share this condition, so waking just one could pick a thread
    // whose key is still taken.
    m_flightDone.notify_all();
}

PictureCache::Claim::~Claim()
{
    // A moved-from claim has no owner, so the key is released once. The owner is a plain pointer,
    // so the cache must outlive its claims.
    if (m_owner)
        m_owner->release(m_key);
}

void PictureCache::install(std::shared_ptr<PictureCache> cache)
{
    const std::lock_guard<std::mutex> lock(g_installGuard);
    g_installed = std::move(cache);
}

std::shared_ptr<PictureCache> PictureCache::installed()
{
    const std::lock_guard<std::mutex> lock(g_installGuard);
    return g_installed;
}
