#include "meetingaccountchoice.h"

#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/formrows.h"
#include "controller/meeting/meetingboxes.h"
#include "view/windowplacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

MeetingAccountChoice::MeetingAccountChoice(const MeetingAccountLook &look, QWidget *parent) : QWidget(parent)
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(look.rowSpacing);

    // The captions sit over their fields.
    QHBoxLayout *captions = indentedRow(rows, look.indent);
    QLabel *typeCaption = look.caption(QStringLiteral("会议类型"));
    typeCaption->setFixedWidth(150);
    captions->addWidget(typeCaption);
    if (look.columnGap > 0)
        captions->addSpacing(look.columnGap);
    captions->addWidget(look.caption(QStringLiteral("会议帐户")));
    captions->addStretch();
    if (look.captionsEnd)
        look.captionsEnd(captions);

    QHBoxLayout *fields = indentedRow(rows, look.indent);
    m_type = new QComboBox(this);
    m_type->setView(new QListView(m_type));
    m_type->addItem(QStringLiteral("视频会议"));
    m_type->setFixedSize(150, 36);
    m_account = new QPushButton(QIcon(QStringLiteral("resources/icon/checkbox-active14_14.png")),
                                QStringLiteral("选择会议帐户"), this);
    if (look.accountHeight > 0)
        m_account->setFixedHeight(look.accountHeight);
    fields->addWidget(m_type);
    if (look.columnGap > 0)
        fields->addSpacing(look.columnGap);
    fields->addWidget(m_account);
    fields->addStretch();

    connect(m_account, &QPushButton::clicked, this, &MeetingAccountChoice::onAccountClicked);
}

void MeetingAccountChoice::setAccount(const QString &accid, const QString &accname)
{
    m_accid = accid;
    m_accname = accname;
    if (!accname.isEmpty())
        m_account->setText(accname);
}

bool MeetingAccountChoice::requireAccount()
{
    if (!m_accid.isEmpty())
        return true;
    meetingboxes::inform(window(), QStringLiteral("请选择会议帐户!"));
    return false;
}

void MeetingAccountChoice::onAccountClicked()
{
    m_accid.clear();
    m_accname.clear();
    // Owned by the window: it goes when the window goes.
    auto *picker = new CFindAccid(window());
    connect(picker, &CFindAccid::accountChosen, this, &MeetingAccountChoice::setAccount);
    windowplacement::showCentredOn(picker, window());
}
