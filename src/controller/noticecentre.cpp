#include "controller/noticecentre.h"

#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/reservationevents.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/message/umsgmainform.h"
#include "lib/desktopnotifier.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

NoticeCentre::NoticeCentre(QWidget *mainWindow, Options options)
    : QObject(mainWindow), m_mainWindow(mainWindow),
      m_notifier(options.notifier ? options.notifier : new DesktopNotifier(this)),
      m_reminders(new MeetingReminders(m_notifier, options.clock, this)),
      m_messages(new MessageNotices(m_notifier, options.clock, this))
{
    m_reminders->setLeadMinutes(MeetingReminders::storedLead());
    connect(m_reminders, &MeetingReminders::raiseRequested, this, &NoticeCentre::raiseMainWindow);
    connect(m_reminders, &MeetingReminders::joinRequested, this, [this](const QString &number) {
        raiseMainWindow();
        if (m_meetingsTab)
            m_meetingsTab->click();
        if (m_meetings)
            m_meetings->openJoinWithNumber(number);
    });

    ReservationEvents &events = ReservationEvents::instance();
    connect(&events, &ReservationEvents::listed, this, &NoticeCentre::takeListing);
    connect(&events, &ReservationEvents::changed, this, &NoticeCentre::listingOutOfDate);
    connect(&events, &ReservationEvents::deleted, m_reminders, &MeetingReminders::forget);
    // The meetings form may have fetched its first list already.
    takeListing();

    connect(m_messages, &MessageNotices::unreadChanged, this, &NoticeCentre::showUnread);
    connect(m_messages, &MessageNotices::conversationRequested, this, [this] {
        raiseMainWindow();
        if (m_messagesTab)
            m_messagesTab->click();
    });
    m_mainWindow->installEventFilter(this);
}

void NoticeCentre::formMade(QWidget *form, QAbstractButton *tab)
{
    if (auto *meetings = qobject_cast<UmettingMainForm *>(form))
        attachMeetings(meetings, tab);
    else if (auto *messages = qobject_cast<UmsgMainForm *>(form))
        attachMessages(messages, tab);
}

void NoticeCentre::attachMeetings(UmettingMainForm *form, QAbstractButton *tab)
{
    m_meetings = form;
    m_meetingsTab = tab;
    connect(form, &UmettingMainForm::reminderLeadChanged, m_reminders, &MeetingReminders::setLeadMinutes);
}

void NoticeCentre::attachMessages(UmsgMainForm *form, QAbstractButton *tab)
{
    m_messagesForm = form;
    m_messagesTab = tab;
    form->installEventFilter(this);
    // The conversation shown changes when one is chosen in the tree.
    connect(form->tree(), &QTreeWidget::itemClicked, this, &NoticeCentre::updateAttention, Qt::QueuedConnection);
    connect(form, &UmsgMainForm::messageArrived, this,
            [this](const QString &conversationId, const QString &senderName, const QString &text) {
                updateAttention();
                m_messages->messageArrived(conversationId, senderName, text);
            });
    if (tab && !m_badge) {
        m_badge = new QLabel(tab);
        m_badge->setObjectName(QStringLiteral("unreadBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setMinimumSize(18, 18);
        m_badge->setStyleSheet(QStringLiteral("QLabel#unreadBadge{background-color:#FF3B30;color:#FFFFFF;"
                                              "border-radius:9px;font-size:11px;padding:0px 4px;}"));
        m_badge->hide();
    }
    updateAttention();
}

bool NoticeCentre::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_mainWindow || watched == m_messagesForm)
            updateAttention();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void NoticeCentre::updateAttention()
{
    const bool active = m_mainWindow->isActiveWindow() && !m_mainWindow->isMinimized();
    const bool tabShown = m_messagesForm && m_messagesForm->isVisible();
    m_messages->setAttention(active, tabShown, m_messagesForm ? m_messagesForm->shownConversation() : QString());
}

void NoticeCentre::showUnread(int total)
{
    if (!m_badge)
        return;
    m_badge->setVisible(total > 0);
    const QString count = total > 99 ? QStringLiteral("99+") : QString::number(total);
    m_badge->setText(count);
    m_badge->setToolTip(QStringLiteral("%1条未读消息").arg(total));
    m_badge->setAccessibleName(QStringLiteral("未读消息%1条").arg(total));
    m_badge->adjustSize();
    if (QWidget *tab = m_badge->parentWidget())
        m_badge->move(tab->width() - m_badge->width() - 2, 2);
    m_badge->raise();
}

void NoticeCentre::raiseMainWindow()
{
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void NoticeCentre::takeListing()
{
    const std::optional<ServiceJson> listing = ReservationEvents::instance().lastListing();
    if (!listing)
        return;
    // A listing asked for before a change (the day list the form was
    // already fetching) does not know the change: the fetch after the
    // change still happens.
    try {
        m_reminders->setReservations(*listing, CMTC::currentUserText("id"));
    } catch (const std::exception &) {
        // Signed out: nothing of anyone's to remind of.
    }
}

void NoticeCentre::listingOutOfDate()
{
    // A booking or change made anywhere: the list is fetched again once the
    // window that made it is done (which may itself refresh the day list).
    m_listingWanted = true;
    QTimer::singleShot(0, this, &NoticeCentre::refreshListing);
}

void NoticeCentre::refreshListing()
{
    if (!m_listingWanted)
        return;
    m_listingWanted = false;
    if (m_meetings)
        m_meetings->_btnrefresh();
    else
        (void)guarded([] { return CMTC::getorderconflogs(CMTC::ownReservationsQuery()); });
}
