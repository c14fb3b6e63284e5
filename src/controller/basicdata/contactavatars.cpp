#include "contactavatars.h"

#include "controller/storage/interface/cavatars.h"
#include "lib/serviceconv.h"
#include "view/headerradius.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

ContactAvatars::ContactAvatars(QObject *parent, int parallel) : QObject(parent), m_parallel(parallel)
{
    m_pool.setMaxThreadCount(parallel);
}

ContactAvatars::~ContactAvatars()
{
    // Fetches under way finish into futures nobody watches any more.
    m_queue.clear();
    m_pool.waitForDone();
}

QString ContactAvatars::keyOf(const QString &avatarId, const QString &type)
{
    return type == QLatin1String(kExternalContactType) ? QStringLiteral("x:") + avatarId
                                                       : QStringLiteral("a:") + avatarId;
}

QByteArray ContactAvatars::fetchBytes(const QString &avatarId, const QString &type)
{
    return type == QLatin1String(kExternalContactType) ? CExternalAvatars::download(avatarId)
                                                       : CAvatars::download(avatarId);
}

QPixmap ContactAvatars::round(const QString &avatarId, const QString &type, int size)
{
    const QString key = keyOf(avatarId, type);
    const auto image = m_images.constFind(key);
    if (image == m_images.constEnd())
        return QPixmap();
    const QString sized = key + QLatin1Char('@') + QString::number(size);
    auto it = m_round.find(sized);
    if (it == m_round.end())
        it = m_round.insert(sized, HeaderRadius::get_radius(QPixmap::fromImage(*image), size));
    return *it;
}

void ContactAvatars::request(const QString &avatarId, const QString &type, bool lasting)
{
    if (avatarId.isEmpty())
        return;
    const QString key = keyOf(avatarId, type);
    if (lasting)
        m_lasting.insert(key);
    if (m_images.contains(key) || m_busy.contains(key) || m_failed.contains(key) || m_wanted.contains(key))
        return;
    m_wanted.insert(key, Wanted{avatarId, type});
    m_queue << key;
    pump();
}

void ContactAvatars::keepOnly(const QSet<QString> &keys)
{
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (keys.contains(*it) || m_lasting.contains(*it)) {
            ++it;
        } else {
            m_wanted.remove(*it);
            it = m_queue.erase(it);
        }
    }
}

void ContactAvatars::pump()
{
    while (m_running < m_parallel && !m_queue.isEmpty()) {
        const QString key = m_queue.takeFirst();
        const Wanted wanted = m_wanted.take(key);
        m_lasting.remove(key);
        m_busy.insert(key);
        ++m_running;
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            --m_running;
            m_busy.remove(key);
            if (image.isNull()) {
                m_failed.insert(key);
            } else {
                m_images.insert(key, image);
                Q_EMIT loaded(key);
            }
            pump();
        });
        watcher->setFuture(QtConcurrent::run(&m_pool, [wanted] {
            QImage image;
            try {
                image.loadFromData(fetchBytes(wanted.avatarId, wanted.type));
            } catch (const std::exception &e) {
                reportServiceError(e);
            }
            return image;
        }));
    }
}
