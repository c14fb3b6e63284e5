#pragma once

#include "controller/meeting/interface/meetingreminders.h"
#include "controller/message/interface/messagenotices.h"

#include <QObject>
#include <QPointer>

class DesktopNotifier;
class QAbstractButton;
class QLabel;
class UmettingMainForm;
class UmsgMainForm;

// The main window's desktop notices: meeting reminders and message notices
// over the desktop's notification service, the unread count on the "消息"
// tab, and what a click on a notice does (raise the window, open the join
// dialog, show the messages).
class NoticeCentre final : public QObject
{
    Q_OBJECT

public:
    struct Options {
        // The session bus's notifier when null.
        DesktopNotifier *notifier = nullptr;
        // The system clock when empty.
        MeetingReminders::Clock clock;
    };

    explicit NoticeCentre(QWidget *mainWindow, Options options);
    explicit NoticeCentre(QWidget *mainWindow) : NoticeCentre(mainWindow, Options()) {}

    // A form of the main window was made: the meetings and messages forms are
    // attached below, the others need nothing.
    void formMade(QWidget *form, QAbstractButton *tab);
    // The meetings form and its tab button, once made.
    void attachMeetings(UmettingMainForm *form, QAbstractButton *tab);
    // The messages form and its tab button, once made.
    void attachMessages(UmsgMainForm *form, QAbstractButton *tab);

    [[nodiscard]] MeetingReminders *reminders() const { return m_reminders; }
    [[nodiscard]] MessageNotices *messages() const { return m_messages; }
    // The unread count on the messages tab (null before that tab's form).
    [[nodiscard]] QLabel *unreadBadge() const { return m_badge; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void raiseMainWindow();
    void takeListing();
    void listingOutOfDate();
    void refreshListing();
    void updateAttention();
    void showUnread(int total);

    QWidget *m_mainWindow;
    DesktopNotifier *m_notifier;
    MeetingReminders *m_reminders;
    MessageNotices *m_messages;
    QPointer<UmettingMainForm> m_meetings;
    QPointer<QAbstractButton> m_meetingsTab;
    QPointer<UmsgMainForm> m_messagesForm;
    QPointer<QAbstractButton> m_messagesTab;
    QPointer<QLabel> m_badge;
    bool m_listingWanted = false;
};
