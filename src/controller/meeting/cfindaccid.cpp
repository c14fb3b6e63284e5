/*
 * Shows a window in which the user picks the account for a meeting. The constructor builds the
 * layout, then fetches the accounts and adds one card for each, with the first enterprise account
 * preselected. A click on a card's radio button updates the remembered id and name, and confirming
 * emits that pair before the window closes. Cancelling closes it without the signal.
 */
#include "cfindaccid.h"

#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/qvmeetifo.h"
#include "view/dialogkeys.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

CFindAccid::CFindAccid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_findcontry"));
    meetingboxes::makeTopLevel(this);
    setFixedSize(360, 500);
    setWindowTitle(QStringLiteral("选择会议帐户"));
    dialogkeys::closeOnEscape(this);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setStyleSheet(QStringLiteral("QWidget#qv_findcontry{background-color:#FFFFFF;border:none;}"));
    meetingboxes::paintWhite(this);

    auto *v = new QVBoxLayout(this);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("acc_list"));
    content->setStyleSheet(QStringLiteral("QWidget#acc_list{background-color:#FFFFFF;}"));
    m_list = new QVBoxLayout(content);
    m_list->setAlignment(Qt::AlignTop);
    area->setWidget(content);
    v->addWidget(area);

    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setFixedSize(120, 30);
    cancel->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn01));
    auto *ok = new QPushButton(QStringLiteral("确定"));
    ok->setFixedSize(120, 30);
    ok->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addSpacing(20);
    buttons->addWidget(ok);
    buttons->addStretch();
    v->addLayout(buttons);

    // Radio buttons exclude each other by themselves only within one parent widget; the group does
    // it across the cards. It must exist before loadAccounts() adds to it.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ok, &QPushButton::clicked, this, [this] {
        Q_EMIT accountChosen(m_accid, m_accname);
        close();
    });

    loadAccounts();
    // The stretch comes after the cards so that the spare height ends up below them.
    m_list->addStretch();
}

void CFindAccid::loadAccounts()
{
    // This runs inside the constructor, so the window cannot appear before the answer is in. After
    // a failure it still opens, with an empty list.
    const EnvelopeResult answer = CMTC::getauthentications();
    if (answer.status != qvresult::kSuccess) {
        reportServiceFailure(QStringLiteral("the billing accounts could not be read: %1").arg(answer.status));
        return;
    }
    try {
        for (const ServiceJson &account : dataList(answer.envelope)) {
            auto *card = new QVMeetIfo(account);
            m_list->addWidget(card);
            m_cards.append(card);
            m_group->addButton(card->radio());
            // Only the first enterprise account is preselected: of personal, A and B it is A.
            // Checking from code does not emit clicked, so the id and name are copied here as
            // well.
            if (card->isEnterprise() && !m_defaultChosen) {
                m_defaultChosen = true;
                card->radio()->setChecked(true);
                m_accid = card->aid();
                m_accname = card->name();
            }
            // The clicked signal reports user clicks only, so the unchecking in onCardClicked()
            // does not call the handler again.
            connect(card->radio(), &QRadioButton::clicked, this, [this, card] { onCardClicked(card); });
        }
    } catch (const std::exception &error) {
        // An exception ends the loop at the account that caused it; cards added before it stay in
        // the list.
        reportServiceError(error);
    }
}

void CFindAccid::onCardClicked(QVMeetIfo *card)
{
    if (card->isEnterprise()) {
        m_accid = card->aid();
        m_accname = card->name();
        return;
    }
    meetingboxes::inform(this, QStringLiteral("此帐户为个人帐户，升级到企业帐户后才可使用会议功能!"));
    // A personal account cannot be billed: its radio ends unchecked for good,
    // and the account chosen before stays chosen.
    m_group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this one call and restored right after.
    card->radio()->setChecked(false);
    m_group->setExclusive(true);
    card->radio()->setEnabled(false);
}
