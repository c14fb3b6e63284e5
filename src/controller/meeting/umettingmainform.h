#pragma once

#include "controller/meeting/interface/cmtc.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CJoinmeeting;
class CMeetingpwd;
class MemberLookups;
class QDateEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QVMainRight;
class QToolButton;
class QVBoxLayout;
class QVCommonUIMenu00;
class uWaiting2meetingForm;

// The meetings tab: the four meeting actions and a menu of the schedule and
// history windows on the left, the reservations of one chosen day on the
// right. It owns the meeting engine: loads and initialises it when built,
// makes every join, reacts to the engine's events and releases the engine
// when it is closed. Every other meeting window is a top-level window it
// opens and wires to itself by signals.
class UmettingMainForm final : public QWidget
{
    Q_OBJECT

public:
    explicit UmettingMainForm(QWidget *parent = nullptr);
    ~UmettingMainForm() override;

    // MBtn0 "加入会议", MBtn1 "即时会议", MBtn2 "会议历史", MBtn3 "预约会议".
    [[nodiscard]] QToolButton *actionButton(int index) const { return m_actions.value(index); }
    [[nodiscard]] QDateEdit *dayEdit() const { return m_day; }
    [[nodiscard]] QLabel *dayLabel() const { return m_dayLabel; }
    // The day list's header ("有%s场会议"); null while the list has none.
    [[nodiscard]] QLabel *dayHeader() const;
    [[nodiscard]] QWidget *dayListWidget() const { return m_dayListWidget; }
    [[nodiscard]] MemberLookups *memberLookups() const { return m_memberLookups; }

    // The windows that engine events reach, while they exist.
    [[nodiscard]] CJoinmeeting *joinDialog() const;
    [[nodiscard]] CMeetingpwd *passwordDialog() const;
    [[nodiscard]] uWaiting2meetingForm *waitingWindow() const;

public Q_SLOTS:
    // Opens the window of an action button.
    void LoadContainer(const QString &buttonName, QToolButton *button);
    // The join dialog with `meetingNumber` already filled in (a join link, a
    // reminder's "加入会议"): the same dialog and flow as "加入会议".
    void openJoinWithNumber(const QString &meetingNumber);
    // A join, password, instant meeting or reservation window was closed.
    void joinDclos();
    // Join by number, after the join dialog has looked the meeting up.
    // Audio true: enter with the microphone off; video true: camera on.
    void runSdk(const QString &userName, const QString &meetingNumber, bool needsPassword, bool audio, bool video);
    // Enter as a guest.
    void joinmeeting(const QString &meetingNumber, const QString &meetingPassword, const QString &userName, bool audio,
                     bool video);
    // Sign in with the engine account the service handed out and enter.
    void LoginedJoin(const QString &meetingNumber, const QString &meetingPassword, const QString &email,
                     const QString &enginePassword, const QString &userName, bool audio, bool video);
    void _Wait2meeting();
    // Rebuilds the day list for the day field's date.
    void _btnrefresh();
    void show_meetingschedule();
    void show_meetinghistory();

Q_SIGNALS:
    // "会议提醒" was set in the menu (minutes before a meeting, 0 for none).
    void reminderLeadChanged(int minutes);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The day list's request: the query (none when it cannot be made) and
    // the service's answer (none when the request failed).
    struct Reservations {
        std::optional<QString> query;
        std::optional<OrderConflogs> answer;
    };
    // Asks the service for the user's reservations; any thread.
    static Reservations requestReservations();
    // Rebuilds the day list from an answer, for the day field's date.
    void showReservations(Reservations reservations);
    QWidget *buildLeftPane();
    QWidget *buildRightPane();
    void showMenu();
    // "添加到日历" for every reservation of the day list.
    void exportDayToCalendar();
    void setMeetingButtonsEnabled(bool enabled);
    void clearDayList();
    // Gives the rows in and near the visible part of the list their content.
    void buildRowsInView();
    // "会议查询失败，请稍后重试" in place of the rows.
    void showDayListFailure();
    void onEngineEvent(const QString &code, const QString &hostFlag, const QString &meetingId);
    // A join that could not be handed to the engine: tells the user and puts
    // the windows and buttons back so that the user can try again.
    void joinNotMade(const QString &message);

    QList<QToolButton *> m_actions;
    QPushButton *m_menuButton = nullptr;
    QPointer<QVCommonUIMenu00> m_menu;
    QDateEdit *m_day = nullptr;
    QLabel *m_dayLabel = nullptr;
    QScrollArea *m_dayScroll = nullptr;
    QWidget *m_dayListWidget = nullptr;
    QList<QPointer<QVMainRight>> m_dayRows;
    MemberLookups *m_memberLookups = nullptr;
    QVBoxLayout *m_dayList = nullptr;
    QPointer<QLabel> m_dayHeader;

    QPointer<CJoinmeeting> m_join;
    QPointer<CMeetingpwd> m_pwd;
    QPointer<uWaiting2meetingForm> m_wait;
    // Set when the last join could not be made, so that the waiting request
    // that follows it opens no window.
    bool m_lastJoinNotMade = false;
};
