/*
 * Shows one friend's name and picture, asks for confirmation and, on "确认", sends the deletion and
 * hands the outcome to listeners.
 */
#include "deletefriend.h"

#include "contactsui.h"
#include "dialogparts.h"
#include "interface/cfriendinterface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace dialogparts;

deleteFriend::deleteFriend(const QString &friendshipId, QWidget *parent) : QWidget(parent), m_id(friendshipId)
{
    prepare(this, QStringLiteral("删除好友"), 360, 140);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 5, 20, 0);
    // The name shown is the user's remark for the friend when there is one; an unknown id leaves
    // the row empty.
    const QVariantMap found = CFriendInterface::get_native_friendByID(friendshipId).value_or(QVariantMap());
    addSubjectRow(layout, found.value(QStringLiteral("username")).toString(),
                  found.value(QStringLiteral("avatar")).toString(), this);
    QLabel *question = plain(QStringLiteral("确认删除所选好友吗？"), this);
    question->setFixedHeight(20);
    question->setContentsMargins(40, 5, 0, 0);
    layout->addWidget(question);
    QPushButton *ok = addButtons(layout, this);
    connect(ok, &QPushButton::clicked, this, [this] {
        const auto result = CFriendInterface::delete_friends({m_id});
        // Emitted before close(), since closing also deletes the window. It closes on failure too,
        // so the signal is what carries the reason out.
        Q_EMIT before_close_signal(contactsui::outcomeText(result));
        close();
    });
}
