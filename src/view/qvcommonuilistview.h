#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

// One conversation of the messages list: header, the name above the last
// message, and the time.
class QVCommonUIListView final : public QWidget {
    Q_OBJECT
public:
    QVCommonUIListView(const QString &id, const QString &name, const QString &content, const QString &time,
                       const QString &avatarId, QWidget *parent = nullptr);

    // The avatar's picture, fetched by the row's owner: shown round with the
    // badge in place of the initial. A null picture changes nothing.
    void setAvatar(const QPixmap &picture);

    // A new row from the same values, picture and parent.
    [[nodiscard]] QVCommonUIListView *clone() const;

    [[nodiscard]] QString id() const { return m_id; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QString content() const { return m_content; }
    [[nodiscard]] QString time() const { return m_time; }
    [[nodiscard]] QString avatarId() const { return m_avatarId; }
    [[nodiscard]] QLabel *header() const { return m_header; }

private:
    QString m_id;
    QString m_name;
    QString m_content;
    QString m_time;
    QString m_avatarId;
    QPixmap m_avatar;
    QLabel *m_header = nullptr;
};
