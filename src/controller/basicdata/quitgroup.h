#pragma once

#include <QString>
#include <QWidget>

// Confirms leaving a group; reports the removal's outcome.
class quitGroup final : public QWidget {
    Q_OBJECT
public:
    explicit quitGroup(const QString &groupId, QWidget *parent = nullptr);

Q_SIGNALS:
    void before_close_signal(const QString &result);

private:
    QString m_id;
};
