#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTableWidget;
#include "friendrequest.h"

// A small card of a group member who is not a friend, with a button to ask
// for friendship.
class uMemberCard final : public QWidget {
    Q_OBJECT
public:
    uMemberCard(const QString &groupId, const QString &userId, QWidget *parent = nullptr);

    [[nodiscard]] QTableWidget *table() const { return m_table; }
    [[nodiscard]] friendRequest *request() const { return m_request; }

private:
    QTableWidget *m_table;
    QPointer<friendRequest> m_request;
};
