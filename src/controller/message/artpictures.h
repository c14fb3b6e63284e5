#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Album icons and still pictures of expressions, fetched and decoded in the
// background so that no cell blocks the window. Lives for the whole run;
// panels connect to loaded() with themselves as context, so a result for a
// panel deleted meanwhile is dropped.
class ArtPictures final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ArtPictures *instance();

    // Fetches the address and decodes it to fit `target` (aspect kept);
    // loaded() follows, with a null image on failure. Asking again for an
    // address on its way adds nothing.
    void load(const QString &address, const QSize &target);
    // Waits for every fetch on its way (tests, exit).
    void waitForDone();

Q_SIGNALS:
    void loaded(const QString &address, const QSize &target, const QImage &image);

private:
    ArtPictures();
    QThreadPool m_pool;
    QHash<QString, bool> m_onTheirWay; // address + size, GUI thread only
};

// Decodes picture bytes straight at the size that fits `target`, aspect kept.
[[nodiscard]] QImage decodeToFit(const QByteArray &bytes, const QSize &target);
