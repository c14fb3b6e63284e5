#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;
#include "friendrequest.h"

// Finds a user by telephone number and offers to ask for friendship.
class addFriend final : public QWidget {
    Q_OBJECT
public:
    explicit addFriend(QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *searchEdit() const { return m_edit; }
    // The result row of the last search (none when nothing was found).
    [[nodiscard]] QWidget *resultRow() const { return m_result; }
    [[nodiscard]] friendRequest *request() const { return m_request; }
    void search();

private:
    void showResult(const QVariantMap &user);

    QLineEdit *m_edit;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_result;
    QPointer<friendRequest> m_request;
    int m_searches = 0;
};
