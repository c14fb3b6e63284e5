/*
 * Collects a greeting and a remark for a user and posts them as a friendship request. The
 * constructor builds the form with a prepared greeting, and send closes the window only when the
 * interface reports success.
 */
#include "friendrequest.h"

#include "base/globalconst.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "interface/cfriendinterface.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace dialogparts;

friendRequest::friendRequest(const QString &touserid, QWidget *parent)
    : QWidget(parent), m_target(touserid), m_text(new QTextEdit(this)), m_remark(new QLineEdit(this))
{
    prepare(this, QStringLiteral("添加好友"), 360, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 15, 30, 15);
    layout->addWidget(plain(QStringLiteral("请输入验证信息"), this));
    // Without a signed-in user in the global values the name stays empty and the greeting is just
    // "我是".
    const QString me = globalconst().has(QStringLiteral("CURRENT_USER"))
                           ? globalconst().value<QVariantMap>(QStringLiteral("CURRENT_USER")).value(QStringLiteral("username")).toString()
                           : QString();
    m_text->setObjectName(QStringLiteral("show_desc"));
    // Pasted formatting is dropped, matching the plain text that send reads.
    m_text->setAcceptRichText(false);
    m_text->setPlainText(QStringLiteral("我是") + me);
    m_text->setPlaceholderText(QStringLiteral("验证信息（不超过100个字）"));
    m_text->setFixedHeight(100);
    layout->addWidget(m_text);
    layout->addWidget(plain(QStringLiteral("为朋友设置备注"), this));
    m_remark->setObjectName(QStringLiteral("show_input"));
    m_remark->setPlaceholderText(QStringLiteral("备注名（不超过100个字） "));
    m_remark->setFixedSize(300, 30);
    layout->addWidget(m_remark);
    QPushButton *ok = addButtons(layout, this);
    connect(ok, &QPushButton::clicked, this, &friendRequest::send);
}

void friendRequest::send()
{
    const auto result = CFriendInterface::addFriend_post(m_target, m_text->toPlainText(), m_remark->text());
    // addFriend_post reports success with exactly this text, so the two must change together. An
    // empty result and every other text count as failure.
    if (!result || *result != QStringLiteral("创建成功")) {
        contactsui::showToast(QStringLiteral("发送失败"), this);
        return;
    }
    close();
}
