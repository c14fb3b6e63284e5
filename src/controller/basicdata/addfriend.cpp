/*
 * Lets the user look up one person by telephone number and open a friend request for them. Enter
 * in the field starts search(), which asks for the user in the background and passes a match to
 * showResult(), where the row and its button are built. The search counter ties an answer to the
 * search that asked for it, and the guarded pointers to the row and the request window turn null
 * when those widgets are destroyed.
 */
#include "addfriend.h"

#include "avatarlabel.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "interface/cfriendinterface.h"
#include "interface/cuserinterface.h"
#include "view/windowplacement.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace dialogparts;

addFriend::addFriend(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    prepare(this, QStringLiteral("添加好友"), 360, 200);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(30, 15, 30, 0);
    m_layout->setAlignment(Qt::AlignTop);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("addFriend_search_widget"));
    area->setFixedSize(300, 70);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_edit->setParent(area);
    m_edit->setObjectName(QStringLiteral("addFriend_search_edit"));
    m_edit->setFixedSize(300, 30);
    m_edit->setPlaceholderText(QStringLiteral("搜索联系人 "));
    areaLayout->addWidget(m_edit);
    QLabel *tip = plain(QStringLiteral("联系人"), area, "addFriend_search_tip");
    tip->setContentsMargins(0, 18, 0, 0);
    areaLayout->addWidget(tip);
    m_layout->addWidget(area);
    connect(m_edit, &QLineEdit::returnPressed, this, &addFriend::search);
}

void addFriend::search()
{
    if (m_result)
        m_result->deleteLater();
    // Cleared at once, because deleteLater() destroys the row only when control is back in the
    // event loop; until then resultRow() must not return the old one.
    m_result = nullptr;
    const QString utel = m_edit->text();
    // Each search takes the next number. If searches 1 and 2 are both under way, m_searches is 2
    // and a late answer to 1 is dropped.
    const int search = ++m_searches;
    contactsui::runInBackground<std::optional<QVariantMap>>(
        this, [utel] { return CUserInterface::get_online_userByUTEL(utel); },
        [this, search](const std::optional<QVariantMap> &user) {
            // Only the answer to the newest search counts.
            if (search == m_searches && user)
                showResult(*user);
        });
}

void addFriend::showResult(const QVariantMap &user)
{
    auto *row = new QWidget(this);
    row->setFixedHeight(60);
    auto *layout = new QHBoxLayout(row);
    const QString name = user.value(QStringLiteral("username")).toString();
    // The picture loader is a child of the row, so it goes away together with the row when the
    // next search replaces it.
    auto *avatars = new ContactAvatars(row, 1);
    layout->addWidget(avatarlabel::make(name, user.value(QStringLiteral("avatar")).toString(), 33, "header33",
                                        "header_img", avatars, row));
    auto *texts = new QVBoxLayout;
    texts->addWidget(plain(name, row, "addFriend_username"));
    texts->addWidget(plain(user.value(QStringLiteral("utel")).toString(), row, "addFriend_utel"));
    layout->addLayout(texts);
    layout->addStretch();
    const QString userId = user.value(QStringLiteral("id")).toString();
    const bool known = CFriendInterface::get_native_friendByFuserid(userId).has_value();
    auto *button = new QPushButton(known ? QStringLiteral("已添加") : QStringLiteral("添加"), row);
    button->setObjectName(known ? QStringLiteral("addFriend_addBtn_none") : QStringLiteral("addFriend_addBtn"));
    // For a person who is already a friend no click handler is connected, so the button merely
    // states the fact.
    if (!known) {
        connect(button, &QPushButton::clicked, this, [this, userId] {
            // A further click closes the earlier request window before opening a new one. The
            // pointer is null if that window has already been destroyed.
            if (m_request)
                m_request->close();
            m_request = new friendRequest(userId);
            windowplacement::showCentredOn(m_request, this);
        });
    }
    layout->addWidget(button);
    m_layout->addWidget(row);
    m_result = row;
}
