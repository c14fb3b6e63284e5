/*
 * Downloads pictures on pool threads and hands them to the GUI thread already scaled to their
 * cell. load() marks a request as on its way, a worker fetches and decodes, and a queued call
 * clears the mark and emits loaded(). The marks need no lock because workers never touch them.
 */
#include "artpictures.h"

#include "controller/message/interface/cexpression.h"
#include "lib/serviceconv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

namespace {

QString keyOf(const QString &address, const QSize &target)
{
    return address + QLatin1Char('@') + QString::number(target.width()) + QLatin1Char('x')
           + QString::number(target.height());
}

} // namespace

QImage decodeToFit(const QByteArray &bytes, const QSize &target)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Scaling is set before read(), so 200x100 for a 50x50 target decodes as 50x25. An unknown
    // size is left unscaled.
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size.scaled(target, Qt::KeepAspectRatio));
    return reader.read();
}

ArtPictures *ArtPictures::instance()
{
    static ArtPictures *pictures = [] {
        auto *p = new ArtPictures;
        qAddPostRoutine([] { ArtPictures::instance()->waitForDone(); });
        return p;
    }();
    return pictures;
}

ArtPictures::ArtPictures() { m_pool.setMaxThreadCount(6); }

void ArtPictures::waitForDone() { m_pool.waitForDone(); }

void ArtPictures::load(const QString &address, const QSize &target)
{
    const QString key = keyOf(address, target);
    if (m_onTheirWay.contains(key))
        return;
    m_onTheirWay.insert(key, true);
    m_pool.start([this, address, target] {
        const QByteArray bytes = guardedOr(QByteArray(), [&] { return CExpression::get_picture(address); });
        const QImage image = decodeToFit(bytes, target);
        QMetaObject::invokeMethod(
            this,
            [this, address, target, image] {
                // Cleared before the signal, so a slot that got a null image can call load() again
                // for the same picture.
                m_onTheirWay.remove(keyOf(address, target));
                Q_EMIT loaded(address, target, image);
            },
            Qt::QueuedConnection);
    });
}
