/*
 * Shows a group member's name, avatar, telephone number and region, filled in two stages. The
 * constructor reads the membership record directly and lays out what it holds; the region comes
 * from a separate user record fetched in the background and is written into its label afterwards.
 * The button opens a friendRequest for the same user, tracked in m_request so that a second press
 * closes the earlier window first.
 */
#include "membercard.h"

#include "avatarlabel.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "friendrequest.h"
#include "interface/cgroupmemberinterface.h"
#include "interface/cuserinterface.h"
#include "view/elidedlabel.h"
#include "view/windowplacement.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace
{

QLabel *plain(const QString &text, const char *objectName, QWidget *parent)
{
    return dialogparts::plain(text, parent, objectName);
}

} // namespace

uMemberCard::uMemberCard(const QString &groupId, const QString &userId, QWidget *parent)
    : QWidget(parent), m_table(dialogparts::infoTable(2, this))
{
    // Closing destroys the card, so a plain pointer kept to it is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("qv_qwidget"));
    setWindowTitle(QStringLiteral("成员信息"));
    resize(400, 600);
    contactsui::applyStyle(this);
    const auto memberships = CGroupMemberInterface::get_native_getMemberID(groupId, userId);
    // A failed or empty lookup becomes an empty map, so the card still opens, with a blank name
    // and telephone number.
    const QVariantMap member = memberships && !memberships->isEmpty() ? memberships->first().toMap() : QVariantMap();
    const QString name = member.value(QStringLiteral("username")).toString();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    auto *avatars = new ContactAvatars(this, 1);
    layout->addWidget(avatarlabel::make(name, member.value(QStringLiteral("avatar")).toString(), 66, "header_big",
                                        "header_img_big", avatars, this),
                      0, Qt::AlignHCenter);
    QLabel *nameLabel = dialogparts::elided(name, this);
    nameLabel->setMaximumWidth(260);
    layout->addWidget(nameLabel, 0, Qt::AlignHCenter);
    m_table->setCellWidget(0, 0, plain(QStringLiteral("电话"), "info_name", m_table));
    m_table->setCellWidget(0, 1,
                           dialogparts::elided(member.value(QStringLiteral("utel")).toString(), m_table, "info_value"));
    m_table->setCellWidget(1, 0, plain(QStringLiteral("地区"), "info_name", m_table));
    // Made empty and kept in a local pointer so that the background result below can fill it.
    ElidedLabel *region = dialogparts::elided(QString(), m_table, "info_value");
    m_table->setCellWidget(1, 1, region);
    dialogparts::fitTable(m_table);
    layout->addWidget(m_table, 0, Qt::AlignHCenter);
    auto *add = new QPushButton(QStringLiteral("添加好友"), this);
    add->setObjectName(QStringLiteral("Btn00"));
    layout->addWidget(add, 0, Qt::AlignHCenter);
    connect(add, &QPushButton::clicked, this, [this, userId] {
        // m_request is a QPointer and turns null by itself once the earlier window is destroyed,
        // so this test does not touch a deleted one.
        if (m_request)
            m_request->close();
        m_request = new friendRequest(userId);
        windowplacement::showCentredOn(m_request, this);
    });
    // The worker lambda copies the user id and touches no widget; the label is written in the
    // result handler. Without a record the region stays blank.
    contactsui::runInBackground<std::optional<QVariantMap>>(
        this, [userId] { return CUserInterface::get_online_userByID(userId); },
        [region](const std::optional<QVariantMap> &record) {
            if (record)
                region->setFullText(record->value(QStringLiteral("regionname")).toString());
        });
}
