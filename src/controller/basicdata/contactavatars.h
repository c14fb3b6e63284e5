#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// Avatars of the contacts windows, fetched in the background: a few at a time,
// one fetch per avatar, queued fetches dropped once nothing shows them any
// more. Decoded pictures stay for the owner's life, so scrolling back shows
// them at once.
class ContactAvatars final : public QObject {
    Q_OBJECT
public:
    explicit ContactAvatars(QObject *parent = nullptr, int parallel = 3);
    ~ContactAvatars() override;

    // The type of an external contact of an enterprise address book: its
    // avatar comes from the external-avatar resource.
    static constexpr const char *kExternalContactType = "WWWM";

    // The key of an avatar reference (external contacts have their own source).
    [[nodiscard]] static QString keyOf(const QString &avatarId, const QString &type = QString());

    // The round picture of the given size when it is decoded already; null otherwise.
    [[nodiscard]] QPixmap round(const QString &avatarId, const QString &type, int size);
    // Queues a fetch unless the picture is here, on its way or failed before.
    // A lasting request (a card's avatar) is never dropped by keepOnly.
    void request(const QString &avatarId, const QString &type = QString(), bool lasting = false);
    // Drops the queued (not yet started) fetches of rows whose key is not in keys.
    void keepOnly(const QSet<QString> &keys);

    [[nodiscard]] bool has(const QString &avatarId, const QString &type = QString()) const
    {
        return m_images.contains(keyOf(avatarId, type));
    }
    [[nodiscard]] int queued() const { return m_queue.size(); }
    [[nodiscard]] int running() const { return m_running; }
    [[nodiscard]] int decoded() const { return m_images.size(); }

    // The avatar's bytes from its source; failures are thrown. Safe on any thread.
    [[nodiscard]] static QByteArray fetchBytes(const QString &avatarId, const QString &type = QString());

Q_SIGNALS:
    // The picture of that key is decoded (round() gives it now).
    void loaded(const QString &key);

private:
    struct Wanted {
        QString avatarId;
        QString type;
    };
    void pump();

    QThreadPool m_pool;
    int m_parallel;
    int m_running = 0;
    QStringList m_queue;
    QHash<QString, Wanted> m_wanted;
    QSet<QString> m_busy;
    QSet<QString> m_lasting;
    QSet<QString> m_failed;
    QHash<QString, QImage> m_images;
    QHash<QString, QPixmap> m_round;
};
