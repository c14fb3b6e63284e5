#pragma once

#include <QString>
#include <QWidget>

// Confirms deleting one friend; reports the deletion's outcome.
class deleteFriend final : public QWidget {
    Q_OBJECT
public:
    explicit deleteFriend(const QString &friendshipId, QWidget *parent = nullptr);

Q_SIGNALS:
    // "success", or the text of the returned value (a sentence for the user when it failed).
    void before_close_signal(const QString &result);

private:
    QString m_id;
};
