/*
 * Runs the meetings page: four action buttons and a date box on the left, the chosen day's
 * reservations on the right. A refresh asks the service for the user's reservations, keeps those
 * of the day and makes a row for each, whose content is filled in as it scrolls into view. Join
 * requests from the dialogs and rows end in joinmeeting() for guests or LoginedJoin() for hosts,
 * which call the engine; its events then close or hide the dialogs. The action buttons are
 * disabled while a join is under way, and m_lastJoinNotMade keeps a failed join from opening the
 * waiting window.
 */
#include "controller/meeting/umettingmainform.h"

#include "base/globalconst.h"
#include "controller/meeting/calendarexport.h"
#include "controller/meeting/cjoinmeeting.h"
#include "controller/meeting/cmeetinghistory.h"
#include "controller/meeting/cmeetingpwd.h"
#include "controller/meeting/creservationhistory.h"
#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/crightnowcreatemeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/meetengine.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/memberlookups.h"
#include "controller/meeting/qvmainright.h"
#include "controller/meeting/remindermenu.h"
#include "controller/meeting/uwaiting2meetingform.h"
#include "lib/jsonwriter.h"
#include "view/iconbuttonname.h"
#include "view/qvcommonuimainwindow.h"
#include "view/qvcommonuimenu.h"
#include "view/windowplacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <future>

#include <algorithm>
#include <exception>
#include <vector>

namespace
{

const char *const kWeekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};

QString weekdayName(const QDate &date)
{
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads index 2. An
    // invalid date gives 0 and must not get here.
    return QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]);
}

const QString kLocalFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// One action button. The name is both the widget's object name and the key LoadContainer() chooses
// by; row and column are its place in the grid.
struct ActionSpec {
    const char *name;
    const char *text;
    const char *icon;
    int row;
    int column;
};

// The order fixes the indexes in m_actions, which setMeetingButtonsEnabled() addresses by number.
const ActionSpec kActionSpecs[] = {
    {"MBtn0", "加入会议", "resources/icon/meeting-join64_64.png", 0, 0},
    {"MBtn1", "即时会议", "resources/icon/meeting-now64_64.png", 0, 1},
    {"MBtn2", "会议历史", "resources/icon/meeting-history64_64.png", 1, 0},
    {"MBtn3", "预约会议", "resources/icon/meeting-reserve64_64.png", 1, 1},
};

// The registry's own text wins; the fallback stands in when it has none.
QString registryText(const char *name, const char *fallback)
{
    return globalconst().textOr(QString::fromLatin1(name), QString::fromLatin1(fallback));
}

} // namespace

UmettingMainForm::UmettingMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    m_memberLookups = new MemberLookups(this);
    resize(1000, 647);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first day list is asked for now and arrives while the form is built.
    std::future<Reservations> firstDay = std::async(std::launch::async, &UmettingMainForm::requestReservations);
    // The left pane has to come first: it makes m_day, which the day label's text below reads.
    layout->addWidget(buildLeftPane(), 9);
    layout->addWidget(buildRightPane(), 16);

    // Until a refresh reaches its end the day label shows the present time.
    m_dayLabel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")) + QLatin1Char('\n') +
                        weekdayName(QDate::currentDate()) + QLatin1Char(',') +
                        m_day->date().toString(QStringLiteral("MM/dd")));

    MeetEngine &engine = MeetEngine::instance();
    connect(&engine, &MeetEngine::engineEvent, this, &UmettingMainForm::onEngineEvent);
    if (!engine.loadAndInit())
        qWarning().noquote() << engine.statusText();

    // get() waits for the background request if it is still running. The widgets are filled here,
    // on the form's own thread, because Qt widgets must not be touched from another.
    showReservations(firstDay.get());
    // Connected last, so nothing during construction can start a second request for the same list.
    connect(m_day, &QDateEdit::dateChanged, this, &UmettingMainForm::_btnrefresh);
}

UmettingMainForm::~UmettingMainForm() = default;

QLabel *UmettingMainForm::dayHeader() const
{
    return m_dayHeader;
}

CJoinmeeting *UmettingMainForm::joinDialog() const
{
    return m_join;
}

CMeetingpwd *UmettingMainForm::passwordDialog() const
{
    return m_pwd;
}

uWaiting2meetingForm *UmettingMainForm::waitingWindow() const
{
    return m_wait;
}

// Builds the tool line and the action grid, and sets m_menuButton, m_day and m_actions on the way.
QWidget *UmettingMainForm::buildLeftPane()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("MEleft"));
    auto *layout = new QVBoxLayout(left);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 1, 0);
    layout->addSpacing(18);

    auto *tools = new QHBoxLayout;
    m_menuButton = new QPushButton(left);
    m_menuButton->setObjectName(QStringLiteral("common_left_menu_btn"));
    m_menuButton->setFixedWidth(30);
    nameIconButton(m_menuButton, QStringLiteral("会议日程与历史"));
    m_day = new QDateEdit(QDate::currentDate(), left);
    m_day->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_day->setCalendarPopup(true);
    m_day->setObjectName(QStringLiteral("dtEdit"));
    // The refresh button is the shared one of the widget catalogue.
    QPushButton *refresh = QVCommonUIMainWindow::makeRefreshButton(left);
    tools->addWidget(m_menuButton);
    tools->addStretch();
    tools->addWidget(m_day);
    tools->addStretch();
    tools->addWidget(refresh);
    layout->addLayout(tools);
    layout->addStretch();

    auto *grid = new QGridLayout;
    grid->setSpacing(50);
    grid->setAlignment(Qt::AlignCenter | Qt::AlignTop);
    for (const ActionSpec &spec : kActionSpecs) {
        auto *button = new QToolButton(left);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setText(QString::fromUtf8(spec.text));
        button->setIcon(QIcon(QString::fromLatin1(spec.icon)));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        grid->addWidget(button, spec.row, spec.column);
        m_actions.append(button);
        // The button passes its own object name, so the four buttons share one slot and
        // LoadContainer() can also be called without a button.
        connect(button, &QToolButton::clicked, this, [this, button] { LoadContainer(button->objectName(), button); });
    }
    layout->addLayout(grid);
    layout->addStretch();

    connect(m_menuButton, &QPushButton::clicked, this, &UmettingMainForm::showMenu);
    connect(refresh, &QPushButton::clicked, this, &UmettingMainForm::_btnrefresh);
    return left;
}

// Builds the day label and the framed, scrolling list. It only sets up the containers;
// showReservations() puts the header and rows into m_dayList.
QWidget *UmettingMainForm::buildRightPane()
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("MEright"));
    auto *layout = new QVBoxLayout(right);
    layout->addStretch();

    m_dayLabel = new QLabel(right);
    m_dayLabel->setObjectName(QStringLiteral("image_lable"));
    m_dayLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_dayLabel, 0, Qt::AlignHCenter);

    auto *box = new QWidget(right);
    box->setObjectName(QStringLiteral("MEdaybox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedSize(400, 240);
    box->setStyleSheet(QStringLiteral("QWidget#MEdaybox{border:1px solid #D1D1D6;"
                                      "border-bottom-left-radius:20px;border-bottom-right-radius:20px;}"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 12);
    auto *scroll = new QScrollArea(box);
    m_dayScroll = scroll;
    scroll->setObjectName(QStringLiteral("ScrollArea_order"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_dayListWidget = new QWidget;
    m_dayListWidget->setObjectName(QStringLiteral("ScrollArea_widget_order"));
    // One style sheet for every row: a row has none of its own.
    m_dayListWidget->setStyleSheet(QString::fromLatin1(QVMainRight::kRowStyle));
    m_dayList = new QVBoxLayout(m_dayListWidget);
    m_dayList->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_dayListWidget);
    // Scrolling brings new rows into view, and a change of range means that the list or the view
    // has changed its height. Either can uncover rows that still lack their content.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &UmettingMainForm::buildRowsInView);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &UmettingMainForm::buildRowsInView);
    boxLayout->addWidget(scroll);
    layout->addWidget(box, 0, Qt::AlignHCenter);

    layout->addStretch();
    return right;
}

void UmettingMainForm::showMenu()
{
    // Made when first asked for: a pop-up with its own style sheet is a good
    // part of the form's building, and the form is on screen sooner without it.
    if (!m_menu) {
        m_menu =
            new QVCommonUIMenu00(80, 30, std::nullopt, std::nullopt, m_menuButton,
                                 {QStringLiteral("会议日程"), QStringLiteral("会议历史"), QStringLiteral("会议提醒"),
                                  QStringLiteral("添加到日历")},
                                 {[this] { show_meetingschedule(); }, [this] { show_meetinghistory(); },
                                  [this] {
                                      // Nothing comes back when the menu was dismissed or the
                                      // choice could not be saved, and then no change is
                                      // announced.
                                      if (const std::optional<int> minutes = remindermenu::choose(this, QCursor::pos()))
                                          Q_EMIT reminderLeadChanged(*minutes);
                                  },
                                  [this] { exportDayToCalendar(); }});
    }
    m_menu->move(QCursor::pos());
    m_menu->show();
}

// Exports the rows as they stand on screen, without asking the service again. Their records
// already carry the local start and end texts that showReservations() added. Rows deleted
// meanwhile read as null and are left out.
void UmettingMainForm::exportDayToCalendar()
{
    QList<calendarexport::Record> records;
    for (const QPointer<QVMainRight> &row : qAsConst(m_dayRows)) {
        if (row)
            records << row->record();
    }
    (void)calendarexport::save(this, records,
                               QStringLiteral("会议 ") + m_day->date().toString(QStringLiteral("yyyy-MM-dd")));
}

// Index 2, the meeting history, is left out because looking at the history does not get in the way
// of a join.
void UmettingMainForm::setMeetingButtonsEnabled(bool enabled)
{
    for (int index : {0, 1, 3})
        m_actions[index]->setEnabled(enabled);
}

// Opens what belongs to a button. For the three meeting buttons all of them are disabled first;
// the dialog's closed signal brings them back through joinDclos(), so a new dialog opened here
// must be connected to it as well.
void UmettingMainForm::LoadContainer(const QString &buttonName, QToolButton *)
{
    if (buttonName != QLatin1String("MBtn2"))
        setMeetingButtonsEnabled(false);

    if (buttonName == QLatin1String("MBtn0")) {
        // A join dialog left hidden by an earlier join goes away quietly.
        if (m_join) {
            // Cutting the connections first keeps the old dialog's closing from reaching
            // joinDclos(), which would enable the buttons again while the new dialog opens.
            m_join->disconnect(this);
            m_join->close();
        }
        m_join = new CJoinmeeting(this);
        m_join->meetingNumberEdit()->clear();
        m_join->microphoneOffBox()->setChecked(false);
        m_join->cameraOffBox()->setChecked(false);
        connect(m_join, &CJoinmeeting::joinRequested, this, &UmettingMainForm::runSdk);
        connect(m_join, &CJoinmeeting::closed, this, &UmettingMainForm::joinDclos);
        windowplacement::showCentredOn(m_join, this);
    } else if (buttonName == QLatin1String("MBtn1")) {
        auto *instant = new CRightNowCreateMeeting(this);
        connect(instant, &CRightNowCreateMeeting::joinRequested, this, &UmettingMainForm::LoginedJoin);
        connect(instant, &CRightNowCreateMeeting::closed, this, &UmettingMainForm::joinDclos);
        connect(instant, &CRightNowCreateMeeting::waitRequested, this, &UmettingMainForm::_Wait2meeting);
        windowplacement::showCentredOn(instant, this);
    } else if (buttonName == QLatin1String("MBtn2")) {
        show_meetinghistory();
    } else if (buttonName == QLatin1String("MBtn3")) {
        auto *reservation = new CReservationsMeeting(this);
        connect(reservation, &CReservationsMeeting::closed, this, &UmettingMainForm::joinDclos);
        windowplacement::showCentredOn(reservation, this);
    }
}

// Relies on LoadContainer() making m_join before it returns. The number is set afterwards because
// the new dialog's field is cleared there.
void UmettingMainForm::openJoinWithNumber(const QString &meetingNumber)
{
    LoadContainer(QStringLiteral("MBtn0"), nullptr);
    m_join->meetingNumberEdit()->setText(meetingNumber);
    m_join->userNameEdit()->setFocus();
}

// Enables all four buttons, whereas MEETINGEND enables only the three that were disabled; the
// result is the same, since the history button is not disabled here.
void UmettingMainForm::joinDclos()
{
    for (QToolButton *button : qAsConst(m_actions))
        button->setEnabled(true);
}

// Decides how a request from the join dialog goes on. With a password needed, the password dialog
// takes over and itself reports whether the user joins as guest or host. Without one, the service
// registers the participant and its answer makes that choice.
void UmettingMainForm::runSdk(const QString &userName, const QString &meetingNumber, bool needsPassword, bool audio,
                              bool video)
{
    // Nothing is asked of the service for a meeting the engine cannot enter.
    if (!MeetEngine::instance().isReady()) {
        joinNotMade(MeetEngine::instance().statusText());
        return;
    }

    if (needsPassword) {
        if (m_join)
            m_join->hide();
        if (m_pwd) {
            // As with an old join dialog, its closing must not enable the buttons while its
            // successor opens.
            m_pwd->disconnect(this);
            m_pwd->close();
        }
        m_pwd = new CMeetingpwd(this);
        m_pwd->pinit(userName, meetingNumber, audio, video);
        connect(m_pwd, &CMeetingpwd::guestJoinRequested, this, &UmettingMainForm::joinmeeting);
        connect(m_pwd, &CMeetingpwd::hostJoinRequested, this, &UmettingMainForm::LoginedJoin);
        connect(m_pwd, &CMeetingpwd::closed, this, &UmettingMainForm::joinDclos);
        windowplacement::showCentredOn(m_pwd, this);
        return;
    }

    // The video flag comes before the audio flag in this call, the reverse of the engine calls
    // below. Both are sent as the numbers 1 or 0.
    const MeetingEntry entry = CMTC::putmemberincomings(meetingNumber, userName, ServiceJson(video ? 1 : 0), QString(),
                                                        ServiceJson(audio ? 1 : 0));
    // The join dialog gets an empty text because the message box carries the message. The buttons
    // stay disabled, as that dialog is still in use.
    if (entry.status != qvresult::kSuccess) {
        if (m_join)
            m_join->restore(QString());
        meetingboxes::inform(this, QStringLiteral("会议不存在！"));
        return;
    }
    // A host enters with the engine account the service sent along, a guest with the name alone.
    // The password is empty on both ways, since this branch is for meetings that need none.
    if (entry.host)
        LoginedJoin(meetingNumber, QString(), entry.zoomuseremail, entry.zoomuserpwd, userName, audio, video);
    else
        joinmeeting(meetingNumber, QString(), userName, audio, video);
}

// The flag is cleared before the call and set again by joinNotMade() on failure, so afterwards it
// speaks of this join only. Success here means just that the engine took the call; entering the
// meeting is reported later by an engine event.
void UmettingMainForm::joinmeeting(const QString &meetingNumber, const QString &meetingPassword,
                                   const QString &userName, bool audio, bool video)
{
    m_lastJoinNotMade = false;
    const MeetEngine::CallResult call =
        MeetEngine::instance().join(QString(), userName, meetingNumber, QString(), meetingPassword, audio, video);
    if (!call)
        joinNotMade(call.message);
}

void UmettingMainForm::LoginedJoin(const QString &meetingNumber, const QString &meetingPassword, const QString &email,
                                   const QString &enginePassword, const QString &userName, bool audio, bool video)
{
    // Rows of the day list and of the schedule come here without passing through LoadContainer(),
    // so the buttons have to be disabled here too.
    setMeetingButtonsEnabled(false);
    m_lastJoinNotMade = false;
    const MeetEngine::CallResult call = MeetEngine::instance().login2join(
        email, userName, meetingNumber, enginePassword, meetingPassword, audio, video);
    if (!call)
        joinNotMade(call.message);
}

// The common end of a join the engine did not take: it closes the waiting window, gives the
// message to the dialogs still on screen and settles the buttons. An empty message is replaced by
// a general one, so the user always gets a reason.
void UmettingMainForm::joinNotMade(const QString &message)
{
    m_lastJoinNotMade = true;
    const QString text = message.isEmpty() ? QStringLiteral("会议组件不可用，无法加入会议") : message;
    if (m_wait)
        m_wait->close();
    // Only a dialog on screen is part of this join; one hidden by an earlier
    // join stays hidden.
    const bool pwdOpen = m_pwd && m_pwd->isVisible();
    // Both flags are read before either restore(), so the choice about the buttons rests on what
    // was on screen when the join failed.
    const bool joinOpen = m_join && m_join->isVisible();
    if (pwdOpen)
        m_pwd->restore(text);
    if (joinOpen)
        m_join->restore(text);
    // The buttons follow what is left open: a join or password dialog on
    // screen keeps them disabled, otherwise no meeting is under way.
    if (!pwdOpen && !joinOpen)
        joinDclos();
    meetingboxes::inform(this, text);
}

// A wait request that follows a failed join is swallowed once, so the user does not get a waiting
// window for a meeting that is not being entered. Clearing the flag lets the next request through.
void UmettingMainForm::_Wait2meeting()
{
    if (m_lastJoinNotMade) {
        m_lastJoinNotMade = false;
        return;
    }
    if (m_wait)
        m_wait->close();
    m_wait = new uWaiting2meetingForm(this);
    windowplacement::showCentredOn(m_wait, this);
}

// Empties the list for a rebuild. Lookups still pending are dropped first, since the rows they
// would fill are about to go.
void UmettingMainForm::clearDayList()
{
    m_memberLookups->dropPending();
    // Deleted later: a row may be asking for this refresh from its own slot.
    while (QLayoutItem *item = m_dayList->takeAt(0)) {
        // takeAt() hands over the layout item, and deleting the item does not delete its widget,
        // so both need handling. Hiding the widget and taking away its parent removes it from the
        // list at once, although it lives until the event loop runs again.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // The label has just been given up for deletion, so the pointer must not outlive this step.
    m_dayHeader = nullptr;
    m_dayRows.clear();
}

// Fills in the rows that are on screen or close to it. It can be called as often as wanted: rows
// already built are skipped, and the work ends when all have their content.
void UmettingMainForm::buildRowsInView()
{
    // Not while the list is rebuilt: its rows have no places yet.
    if (m_dayRows.isEmpty() || m_dayListWidget->isHidden())
        return;
    // Runs a pending layout now, so that the row positions read below are the current ones.
    m_dayList->activate();
    // The scroll area gives the list its full height only later: rows laid
    // out in less would all seem to be in view.
    const int needed = m_dayList->totalMinimumSize().height();
    if (m_dayListWidget->height() < needed)
        m_dayListWidget->resize(m_dayListWidget->width(), needed);
    // A form not shown yet has no viewport height: a screenful is assumed.
    const int height = m_dayScroll->isVisible() ? m_dayScroll->viewport()->height() : 600;
    // The range reaches half a screen beyond the view on both sides, so a short scroll finds
    // finished rows. With a viewport of 240 scrolled to 480, the view covers 480 to 720 and the
    // rows between 360 and 840 are built.
    const int top = m_dayScroll->verticalScrollBar()->value() - height / 2;
    const int bottom = top + 2 * height;
    for (const QPointer<QVMainRight> &row : qAsConst(m_dayRows)) {
        if (!row || row->isBuilt())
            continue;
        const QRect place = row->geometry();
        // Touching the range is enough, so a row cut by its edge is built too.
        if (place.bottom() >= top && place.top() <= bottom)
            row->ensureBuilt();
    }
}

// Replaces the whole list with one label. It sits in the same layout as the rows, so the next
// clearDayList() removes it without special care.
void UmettingMainForm::showDayListFailure()
{
    clearDayList();
    auto *failure = new QLabel(QStringLiteral("会议查询失败，请稍后重试"), m_dayListWidget);
    failure->setObjectName(QStringLiteral("dayListFailure"));
    failure->setFixedSize(350, 51);
    failure->setAlignment(Qt::AlignCenter);
    m_dayList->addWidget(failure);
}

// Asks and shows in one go on the calling thread, so the form waits for the answer. The refresh
// button, a new date and a row with a saved edit all come here.
void UmettingMainForm::_btnrefresh()
{
    showReservations(requestReservations());
}

// Must not touch the form or its widgets, because the constructor runs it on another thread.
// Without a query nothing is sent and the answer stays empty; showReservations() tells the two
// cases apart.
UmettingMainForm::Reservations UmettingMainForm::requestReservations()
{
    Reservations reservations;
    reservations.query = guarded([] { return CMTC::ownReservationsQuery(); });
    if (reservations.query)
        reservations.answer = CMTC::getorderconflogs(*reservations.query);
    return reservations;
}

// Rebuilds the day list from an answer: keep the records that start on the chosen day, complete
// them with local times, make the rows, then set the header. The order matters for the header, as
// it needs the row count and the next start.
void UmettingMainForm::showReservations(Reservations reservations)
{
    // Rows added to a shown list are each shown on their own, and each show
    // lays the whole list out again: built hidden, it is laid out once.
    const bool wasHidden = m_dayListWidget->isHidden();
    m_dayListWidget->hide();
    // Runs on each way out, early returns and errors included, so the list cannot stay hidden by
    // accident. The old state must be back before buildRowsInView(), which does nothing for a
    // hidden list.
    const auto showAgain = qScopeGuard([this, wasHidden] {
        m_dayListWidget->setHidden(wasHidden);
        buildRowsInView();
    });
    clearDayList();
    const QDate chosenDay = m_day->date();
    // Brings the date box's text, such as 2024/03/05, into the form 2024-03-05 that the start
    // times are compared in below.
    const QString chosen = m_day->text().replace(QLatin1Char('/'), QLatin1Char('-'));

    if (!reservations.query) {
        showDayListFailure();
        return;
    }
    std::optional<OrderConflogs> &answer = reservations.answer;
    // No answer means that the request failed; an answer with another status means that the
    // service refused it. Both show the failure label, but only the refusal still has to be
    // reported.
    if (!answer || answer->status != qvresult::kSuccess) {
        // The failure itself is on the console already; a refusal is written here.
        if (answer)
            reportServiceRefusal(registryPath("MTC_RESERVATION_URL"), answer->status);
        showDayListFailure();
        return;
    }

    std::vector<ServiceJson> kept;
    int rows = 0;
    qint64 nextStart = -1;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    try {
        // at() throws when the answer has no data member, which ends in the handler below and
        // leaves the list empty.
        for (ServiceJson &record : answer->envelope.at("data")) {
            // A start that is missing or out of range is on no day.
            const std::optional<qint64> seconds = CMTC::reservationStart(record);
            if (!seconds)
                continue;
            const qint64 timestamp = *seconds;
            const std::optional<qint64> minutes = CMTC::reservationMinutes(record);
            const QDateTime start = QDateTime::fromSecsSinceEpoch(timestamp);
            // The day is compared in the computer's local time, so a meeting counts for the day on
            // which it starts here.
            if (start.toString(QStringLiteral("yyyy-MM-dd")) != chosen)
                continue;
            record["starttime_tmp"] = toStd(start.toString(kLocalFormat));
            // A start at 10:00 with 90 minutes ends at 11:30. When the length is unknown the end
            // is an empty text, and the row is still made.
            record["enddate_tmp"] = toStd(minutes ? start.addSecs(*minutes * 60).toString(kLocalFormat) : QString());
            // Finds the earliest start that has not passed; -1 stands for none yet. It does not
            // rely on the order of the records.
            if (timestamp >= now && (nextStart < 0 || timestamp < nextStart))
                nextStart = timestamp;
            kept.push_back(record);
        }

        auto *header = new QLabel(m_dayListWidget);
        header->setFixedSize(350, 51);
        header->setStyleSheet(QStringLiteral("border:none;font-size:16px;font-weight:bold;"));
        m_dayList->addWidget(header);
        m_dayHeader = header;

        // Rows appear in the reverse of the service's order: records A, B, C are listed as C, B,
        // A.
        std::reverse(kept.begin(), kept.end());
        const QString me = CMTC::currentUserText("id");
        QList<QVMainRight *> needingMembers;
        // Rows get their labels and buttons as they come into view; every row
        // has the height of the first one, so the list is laid out whole at once.
        int rowHeight = 0;
        for (const ServiceJson &record : kept) {
            auto *row = new QVMainRight(record, m_dayListWidget, me, QVMainRight::Content::WhenInView);
            // Only the first row is built at once, to measure it. ensurePolished() applies the
            // list's style sheet before sizeHint() is read; without it the height could miss the
            // styled fonts and margins.
            if (rowHeight == 0) {
                row->ensureBuilt();
                row->ensurePolished();
                rowHeight = row->sizeHint().height();
            }
            row->setFixedHeight(rowHeight);
            // Rows are only collected here; their members are asked for after the loop, when every
            // row has its place in the list.
            if (row->needsMembers())
                needingMembers << row;
            connect(row, &QVMainRight::joinRequested, this, &UmettingMainForm::LoginedJoin);
            connect(row, &QVMainRight::waitRequested, this, &UmettingMainForm::_Wait2meeting);
            connect(row, &QVMainRight::refreshRequested, this, &UmettingMainForm::_btnrefresh);
            m_dayList->addWidget(row);
            m_dayRows << row;
            ++rows;
        }
        for (QVMainRight *row : qAsConst(needingMembers))
            m_memberLookups->request(row);

        // On today's list a meeting about to begin is announced instead.
        const qint64 untilNext = nextStart - now;
        // The countdown needs at least two rows and a start within 30 minutes. The test for
        // nextStart >= 0 is needed because -1 would make untilNext hugely negative and pass the
        // limit. Minutes are rounded up: 61 seconds give (61 + 59) / 60 = 2, and 60 seconds give
        // 1.
        if (chosenDay == QDate::currentDate() && rows >= 2 && nextStart >= 0 && untilNext <= 30 * 60)
            header->setText(QStringLiteral("%1分钟后开启第1场会议").arg((untilNext + 59) / 60));
        else
            header->setText(QStringLiteral("有%1场会议").arg(rows));
        m_dayLabel->setText(m_day->date().toString(QStringLiteral("MM/dd")) + QLatin1Char('\n') +
                            weekdayName(chosenDay));
    } catch (const std::exception &error) {
        // The rows built so far stay.
        reportServiceError(error);
    }
}

// The schedule's join and wait requests go to the same slots as those of the day's rows, so both
// places behave alike.
void UmettingMainForm::show_meetingschedule()
{
    auto *schedule = new CReservationHistory(this);
    connect(schedule, &CReservationHistory::joinRequested, this, &UmettingMainForm::LoginedJoin);
    connect(schedule, &CReservationHistory::waitRequested, this, &UmettingMainForm::_Wait2meeting);
    windowplacement::showCentredOn(schedule, this);
}

void UmettingMainForm::show_meetinghistory()
{
    // Shows itself; a failed history request opens nothing.
    (void)CMeetingHistory::open(this);
}

// The codes are looked up for each event, with built-in values as fallback. The tests are separate
// and not an else chain, because the host flag comes beside the code and one event can match both.
void UmettingMainForm::onEngineEvent(const QString &code, const QString &hostFlag, const QString &meetingId)
{
    if (code == registryText("MEETINGEND", "102"))
        setMeetingButtonsEnabled(true);
    // Once the meeting is entered, the waiting window is closed and the dialogs are only hidden.
    // The buttons are not touched here: they stay disabled until the meeting ends.
    if (code == registryText("JOINOK", "101")) {
        if (m_wait)
            m_wait->close();
        if (m_pwd)
            m_pwd->hide();
        if (m_join)
            m_join->hide();
    }
    // The waiting window is hidden, not closed, so m_wait may still refer to it; _Wait2meeting()
    // closes such a leftover before it makes a new one.
    if (code == registryText("WAITHOSTIN", "105")) {
        if (m_join)
            m_join->hide();
        if (m_wait)
            m_wait->hide();
    }
    // Tells the service that the user's own meeting has started; the result is dropped, so a
    // failure does not disturb the running meeting.
    if (hostFlag == registryText("MYHOST", "103"))
        (void)CMTC::PutZoomconfstartednotifys(meetingId);
}

void UmettingMainForm::closeEvent(QCloseEvent *event)
{
    // Only an engine that was initialised is cleaned up.
    MeetEngine::instance().exitCleanUp();
    QWidget::closeEvent(event);
}
