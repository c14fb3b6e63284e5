/*
 * Asks for confirmation before the current user leaves a group and then carries the removal out.
 * The constructor shows the group and wires the confirm button; its handler looks up the user's
 * own membership, deletes that record and emits the outcome before closing.
 */
#include "quitgroup.h"

#include "base/globalconst.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "interface/cgroupinterface.h"
#include "interface/cgroupmemberinterface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace dialogparts;

quitGroup::quitGroup(const QString &groupId, QWidget *parent) : QWidget(parent), m_id(groupId)
{
    prepare(this, QStringLiteral("退出该群"), 360, 140);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 5, 20, 0);
    // A group that cannot be read gives an empty map, and the window opens with a blank name.
    const QVariantMap group = CGroupInterface::get_native_groupByID(groupId).value_or(QVariantMap());
    addSubjectRow(layout, group.value(QStringLiteral("gname")).toString(),
                  group.value(QStringLiteral("gavatar")).toString(), this);
    layout->addWidget(plain(QStringLiteral("确认退出该群，将同时删除该群的聊天记录？"), this));
    QPushButton *ok = addButtons(layout, this);
    connect(ok, &QPushButton::clicked, this, [this] {
        const QString me = globalconst().textOr(QStringLiteral("CURRENT_USER_USERID"));
        const auto memberships = CGroupMemberInterface::get_native_getMemberID(m_id, me);
        // The removal is given the id of the membership record, not the user's id, hence the
        // lookup. If none is found, nothing is deleted and the window closes without a signal.
        if (memberships && !memberships->isEmpty()) {
            const QString membership = memberships->first().toMap().value(QStringLiteral("id")).toString();
            const auto result = CGroupMemberInterface::delete_groupmembers(m_id, {membership});
            Q_EMIT before_close_signal(contactsui::outcomeText(result));
        }
        close();
    });
}
