// The instant meeting window, driven from the meetings form, against a
// development service and the stand-in engine: the bodies it sends, the
// refusals it shows and the hand-over to the form.

#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/crightnowcreatemeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/meeting/uwaiting2meetingform.h"
#include "meetformtestutil.h"
#include "toplevelwindows.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace meetformtest;

namespace
{

const QString kOrg = QStringLiteral("澄汇科技有限公司");
const QString kOrgEscaped = QStringLiteral("\\u6f84\\u6c47\\u79d1\\u6280\\u6709\\u9650\\u516c\\u53f8");
// Request bodies list this entry first, whether or not another country was chosen.
const QString kChina = QStringLiteral("{\"country\": \"\\u4e2d\\u56fd\", \"country_en\": \"China\"}");
const QString kJapan = QStringLiteral("{\"country\": \"\\u65e5\\u672c\", \"country_en\": \"Japan\"}");

// Finds the nth radio button with this text, counting from 0, or null when there are too few. The
// window has several pairs with equal labels: for 打开 and 关闭, 0 is the host's video and 1 the
// members'.
QRadioButton *radio(QWidget *window, const QString &text, int nth = 0)
{
    int seen = 0;
    for (QRadioButton *r : window->findChildren<QRadioButton *>()) {
        // The counter moves just on a matching text, because && skips the right side otherwise.
        if (r->text() == text && seen++ == nth)
            return r;
    }
    return nullptr;
}

QCheckBox *checkBox(QWidget *window, const QString &text)
{
    for (QCheckBox *c : window->findChildren<QCheckBox *>()) {
        if (c->text() == text)
            return c;
    }
    return nullptr;
}

} // namespace

// Works the instant meeting window as a user would and checks what leaves the client: request
// bodies in the development service's log, calls in the engine's log, and boxes caught by
// BoxAnswerer. Folder, engine files, server and sign-in are set up once; init() builds a new form
// for each test and data row and resets both logs. A start runs through three stages: create the
// conference, enter it, then call the engine. A failure at one stage must stop the later ones.
// Whatever stays open is ended in cleanup().
class TestInstantMeeting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void looksAsDesigned();
    void startNeedsAnAccount();
    void cancelledPickerLeavesNoAccount();
    void sendsTheChosenSettings_data();
    void sendsTheChosenSettings();
    void refusalsLetTheUserTryAgain_data();
    void refusalsLetTheUserTryAgain();
    void copiesTheMeetingId();
    void advancedButtonTogglesThePanel();
    void twoMeetingsEachLeftFromTheEngineWindow();

private:
    // The window is found as a child of m_form, which owns it, so the pointer is good until
    // cleanup() resets the form.
    CRightNowCreateMeeting *openInstant();

    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<EngineFiles> m_engine;
    DevServer m_server;
    // Declared last and so destroyed first, while the server and the engine's files still exist.
    std::unique_ptr<UmettingMainForm> m_form;
};

// The order matters: the work folder changes the current directory and gives the engine files
// their paths, and the server must be running before the user is signed in against it.
void TestInstantMeeting::initTestCase()
{
    m_folder = std::make_unique<WorkFolder>();
    m_engine = std::make_unique<EngineFiles>(*m_folder);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signIn(m_server);
    MeetEngine::instance().setLibraryPath(QStringLiteral(ZADUZI_LIBRARY_PATH));
}

void TestInstantMeeting::init()
{
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
    // The engine's log grows over the whole run; from this mark on, newCalls() and newLines() see
    // just the current test.
    m_engine->mark();
    // The engine reports nothing beyond 105 by itself, so a started meeting stays behind the
    // waiting window until a test sends "end".
    qputenv("QV_ENGINE_SCRIPT", "105");
    m_form = std::make_unique<UmettingMainForm>();
    m_form->show();
}

void TestInstantMeeting::cleanup()
{
    // The form goes first. The deferred deletions are then carried out by hand, as no event loop
    // is sure to run between tests and old windows could be found by the next one.
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Ends whatever meeting a test left open, so the next may start one.
    m_server.clearFaults();
    // Faults are cleared beforehand so that this request is not refused or dropped on purpose.
    // Many tests leave no meeting open, so an error is ignored here.
    try {
        CMTC::putjiesanhuiyi(QStringLiteral("8001000001"));
    } catch (const std::exception &) {
    }
}

CRightNowCreateMeeting *TestInstantMeeting::openInstant()
{
    m_form->actionButton(1)->click();
    return m_form->findChild<CRightNowCreateMeeting *>();
}

void TestInstantMeeting::looksAsDesigned()
{
    CRightNowCreateMeeting *w = openInstant();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->objectName(), QStringLiteral("qv_qwidget"));
    QCOMPARE(w->size(), QSize(586, 570));
    QCOMPARE(w->windowTitle(), QStringLiteral("建立即时会议"));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w->meetingNumberEdit()->text(), QStringLiteral("8001000001"));
    QVERIFY(!w->meetingNumberEdit()->isEnabled());
    QVERIFY(!w->passwordEdit()->isVisible());
    QVERIFY(!w->advancedPanel()->isVisible());
    QVERIFY(radio(w, QStringLiteral("电话和电脑音频"))->isChecked());
    // Both videos start switched on, which is why the row "defaults" below expects "0" for both
    // isoff members.
    QVERIFY(radio(w, QStringLiteral("打开"), 0)->isChecked() && radio(w, QStringLiteral("打开"), 1)->isChecked());
    // Looked up by object name, because this button has no text to search for.
    QPushButton *dialIn = w->findChild<QPushButton *>(QStringLiteral("cl_country"));
    QVERIFY(dialIn);
    QCOMPARE(dialIn->size(), QSize(100, 24));
    QVERIFY(dialIn->text().isEmpty());
    grabIfAsked(w, QStringLiteral("instantmeeting"));
}

void TestInstantMeeting::startNeedsAnAccount()
{
    CRightNowCreateMeeting *w = openInstant();
    // Has to exist before the click: a modal box holds up the call that raised it until something
    // answers.
    BoxAnswerer boxes;
    QTest::mouseClick(w->startButton(), Qt::LeftButton);
    QCOMPARE(boxes.titles(), QStringList{QStringLiteral("提醒")});
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择会议帐户!")});
    // The account is checked before anything is sent, and the button stays usable for another try.
    QVERIFY(m_server.requestLog("/mtc/v1/conferences").isEmpty());
    QVERIFY(w->startButton()->isEnabled());
}

// Opening the picker drops the chosen id at once, while the button goes on showing the old name.
// The label therefore says nothing about whether an account is set.
void TestInstantMeeting::cancelledPickerLeavesNoAccount()
{
    CRightNowCreateMeeting *w = openInstant();
    w->setAccount(QStringLiteral("1000000001"), kOrg);
    QCOMPARE(w->accountButton()->text(), kOrg);

    w->accountButton()->click();
    auto *picker = w->findChild<CFindAccid *>();
    QVERIFY(picker && picker->isVisible());
    QVERIFY(w->chosenAccountId().isEmpty());
    picker->close(); // by the title bar: no result

    BoxAnswerer boxes;
    // A start now has to be refused like one where no account was ever chosen, although the name
    // is still on the button.
    w->start();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择会议帐户!")});
    QCOMPARE(w->accountButton()->text(), kOrg);
    QVERIFY(m_server.requestLog("/mtc/v1/conferences").isEmpty());
}

// Each row gives the choices made in the window and the part of the create body that depends on
// them; the test adds the fixed members around it.
void TestInstantMeeting::sendsTheChosenSettings_data()
{
    QTest::addColumn<QString>("password"); // typed with "设置会议密码" ticked
    QTest::addColumn<bool>("untickAfter"); // then untick the box
    QTest::addColumn<QString>("audio");    // the audio radio
    QTest::addColumn<bool>("hostOff");
    QTest::addColumn<bool>("memberOff");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("japan");
    QTest::addColumn<QString>("expected"); // body after accname … before spnumber

    // Plain string literals are stored in QString columns as UTF-8, so the Chinese labels need no
    // wrapper.
    QTest::newRow("defaults") << "" << false << "电话和电脑音频" << false << false << false << false << false
                              << "\"isrecord\": \"0\", \"conftype\": \"1\", \"isoffmasvideo\": \"0\", "
                                 "\"memtermlimmit\": \"4\", \"isoffmemvideo\": \"0\", \"password\": \"\", "
                                 "\"islisten\": \"0\"";
    // The typed 1234 must not be sent once the box is unticked. The row also switches off just the
    // members' video, to tell the two flags apart.
    QTest::newRow("password typed, then unticked")
        << "1234" << true << "电脑音频" << false << true << false << false << false
        << "\"isrecord\": \"0\", \"conftype\": \"1\", \"isoffmasvideo\": \"0\", \"memtermlimmit\": \"2\", "
           "\"isoffmemvideo\": \"1\", \"password\": \"\", \"islisten\": \"0\"";
    // Differs from the defaults in each choice, and adds Japan to the dial-in countries.
    QTest::newRow("everything changed")
        << "1234" << false << "电话" << true << true << true << true << true
        << "\"isrecord\": \"3\", \"conftype\": \"1\", \"isoffmasvideo\": \"1\", \"memtermlimmit\": \"1\", "
           "\"isoffmemvideo\": \"1\", \"password\": \"1234\", \"islisten\": \"1\"";
}

void TestInstantMeeting::sendsTheChosenSettings()
{
    QFETCH(QString, password);
    QFETCH(bool, untickAfter);
    QFETCH(QString, audio);
    QFETCH(bool, hostOff);
    QFETCH(bool, memberOff);
    QFETCH(bool, mute);
    QFETCH(bool, record);
    QFETCH(bool, japan);
    QFETCH(QString, expected);

    CRightNowCreateMeeting *w = openInstant();
    // Watches from before the start, to show later that the window was hidden without reporting
    // itself closed.
    QSignalSpy closed(w, &CRightNowCreateMeeting::closed);
    w->setAccount(QStringLiteral("1000000001"), kOrg);
    if (!password.isEmpty()) {
        // A check box reacts on its mark and label alone. Aiming 8 pixels from the left hits the
        // mark even when the widget is wider than its text.
        QTest::mouseClick(w->passwordBox(), Qt::LeftButton, {}, QPoint(8, w->passwordBox()->height() / 2));
        QVERIFY(w->passwordEdit()->isVisible());
        // Typing 1234x5 leaves 12345: the letter is refused and the digit after it still accepted.
        // The wanted password is then put back.
        QTest::keyClicks(w->passwordEdit(), password + QStringLiteral("x5"));
        QCOMPARE(w->passwordEdit()->text(), password + QStringLiteral("5"));
        w->passwordEdit()->setText(password);
        if (untickAfter) {
            // Hides the field while its text stays 1234, so the empty password expected later has
            // to come from the state of the box.
            QTest::mouseClick(w->passwordBox(), Qt::LeftButton, {}, QPoint(8, w->passwordBox()->height() / 2));
            QVERIFY(!w->passwordEdit()->isVisible());
        }
    }
    radio(w, audio)->setChecked(true);
    if (hostOff)
        radio(w, QStringLiteral("关闭"), 0)->setChecked(true);
    if (memberOff)
        radio(w, QStringLiteral("关闭"), 1)->setChecked(true);
    if (mute || record) {
        // Pressed before the options are set, since each press of this button unchecks both of
        // them.
        w->advancedButton()->click();
        checkBox(w, QStringLiteral("加入会议时静音"))->setChecked(mute);
        checkBox(w, QStringLiteral("自动录制会议"))->setChecked(record);
    }
    // China is not in this list, yet the expected body has it ahead of Japan.
    if (japan)
        w->setDialIns(DialInList{{QStringLiteral("日本"), QStringLiteral("Japan")}});

    QTest::mouseClick(w->startButton(), Qt::LeftButton);

    // There is no waiting here: the create and the entry have both been sent by the time the click
    // returns.
    const QList<RequestLogEntry> created = m_server.requestLog("/mtc/v1/conferences");
    QCOMPARE(created.size(), 1);
    QCOMPARE(created[0].method, QByteArray("POST"));
    // The three texts are filled in by one arg() call, so a percent sign inside one of them would
    // not be taken for a place marker. The body is compared as text, including the order of
    // members.
    const QString body = QStringLiteral("{\"confid\": \"8001000001\", \"accid\": \"1000000001\", \"accname\": \"%1\", "
                                        "\"userid\": \"10001\", \"usertel\": \"13800000000\", \"theme\": \"\", "
                                        "\"username\": \"\\u5f20\\u4f1f\", %2, \"vlayout\": \"vas\", \"memlist\": [], "
                                        "\"spnumber\": [%3]}")
                             .arg(kOrgEscaped, expected, japan ? kChina + QStringLiteral(", ") + kJapan : kChina);
    QCOMPARE(QString::fromUtf8(created[0].body), body);

    // Entering it: the two flags go as the texts the form holds.
    const QString sentPassword = untickAfter ? QString() : password;
    const QList<RequestLogEntry> entered = m_server.requestLog("/mtc/v1/memberincomings");
    QCOMPARE(entered.size(), 1);
    // The entry's isoffvideodevice follows the host's video alone; the members' choice is not part
    // of this request.
    QCOMPARE(QString::fromUtf8(entered[0].body),
             QStringLiteral("{\"confid\": \"8001000001\", \"password\": \"%1\", \"islisten\": \"%2\", "
                            "\"isoffvideodevice\": \"%3\", \"memlist\": [{\"userid\": \"10001\", "
                            "\"usertel\": \"13800000000\", \"username\": \"\\u5f20\\u4f1f\"}]}")
                 .arg(sentPassword, mute ? QStringLiteral("1") : QStringLiteral("0"),
                      hostOff ? QStringLiteral("1") : QStringLiteral("0")));

    const QStringList calls = m_engine->newCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls[0].startsWith(QLatin1String("MY_login2join email=\"")), qPrintable(calls[0]));
    // The start and the end are compared apart, which leaves the account's address open.
    // "defaults" gives audio=0 video=1, "everything changed" gives audio=1 video=0.
    QVERIFY2(calls[0].endsWith(QStringLiteral("\" user=\"张伟\" number=\"8001000001\" loginPassword=set "
                                              "meetingPassword=%1 audio=%2 video=%3")
                                   .arg(sentPassword.isEmpty() ? "empty" : "set")
                                   .arg(mute ? 1 : 0)
                                   .arg(hostOff ? 0 : 1)),
             qPrintable(calls[0]));

    // Hidden, not closed; the waiting window stands in until the engine answers.
    QVERIFY(!w->isVisible());
    QCOMPARE(closed.size(), 0);
    QVERIFY(m_form->waitingWindow());
    // These buttons stay blocked for as long as the meeting runs, so no second one can be started
    // from the form.
    for (int i : {0, 1, 3})
        QVERIFY(!m_form->actionButton(i)->isEnabled());
    // Makes the engine report the end of the meeting. The form has to free its button on that
    // event, without any action by the user.
    m_engine->command("end");
    QTRY_VERIFY(m_form->actionButton(1)->isEnabled());
}

void TestInstantMeeting::refusalsLetTheUserTryAgain_data()
{
    QTest::addColumn<QString>("faultPath");
    QTest::addColumn<int>("fault"); // 0 none (a meeting is already open), 1 refusal, 2 dropped connection
    QTest::addColumn<QString>("message");

    // Needs no fault: the test opens a meeting of the same host first, so the service refuses the
    // create by its own rule. The next row gets the same text from an arbitrary refusal.
    QTest::newRow("host has a meeting open") << "" << 0 << "请求失败，同一主持人同时只能召开一场会议!";
    QTest::newRow("any refusal of the create")
        << "/mtc/v1/conferences" << 1 << "请求失败，同一主持人同时只能召开一场会议!";
    QTest::newRow("create without answer") << "/mtc/v1/conferences" << 2 << "建立会议失败!";
    // At this stage a refusal and a dropped connection share one text, while for the create they
    // differ.
    QTest::newRow("entry refused") << "/mtc/v1/memberincomings" << 1 << "加入会议失败!";
    QTest::newRow("entry without answer") << "/mtc/v1/memberincomings" << 2 << "加入会议失败!";
}

void TestInstantMeeting::refusalsLetTheUserTryAgain()
{
    QFETCH(QString, faultPath);
    QFETCH(int, fault);
    QFETCH(QString, message);

    if (fault == 0) {
        // Opens the meeting straight through the client's request function, so that no window or
        // engine takes part.
        const MeetingCredentials open = CMTC::postconferences(
            QStringLiteral("8001000001"), QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("0"),
            QStringLiteral("0"), QStringLiteral("4"), {}, QStringLiteral("1000000001"), kOrg);
        QCOMPARE(open.status, qint64(0));
    } else {
        DevServerFault f;
        // A dropped connection leaves the client without an answer; a refusal is a proper answer
        // whose result is not 0.
        f.drop = fault == 2;
        if (fault == 1)
            f.result = 999;
        QVERIFY(m_server.setFault(faultPath, f));
    }

    CRightNowCreateMeeting *w = openInstant();
    w->setAccount(QStringLiteral("1000000001"), kOrg);
    BoxAnswerer boxes;
    w->start();
    QCOMPARE(boxes.titles(), QStringList{QStringLiteral("提醒")});
    QCOMPARE(boxes.texts(), QStringList{message});
    QVERIFY(w->startButton()->isEnabled());
    QVERIFY(w->isVisible());
    // Holds for the entry rows as well, where the create has already succeeded: without a granted
    // entry the engine is not called and no waiting window appears.
    QVERIFY(m_engine->newCalls().isEmpty());
    QVERIFY(!m_form->waitingWindow());
}

void TestInstantMeeting::copiesTheMeetingId()
{
    CRightNowCreateMeeting *w = openInstant();
    // Emptied first, so the id found at the end can come from this click alone.
    QApplication::clipboard()->clear();
    BoxAnswerer boxes;
    QPushButton *copy = nullptr;
    // Found by its label, as the window offers no accessor used here for this button.
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("复制会议ID"))
            copy = b;
    }
    QVERIFY(copy);
    QCOMPARE(copy->size(), QSize(100, 25));
    copy->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("复制会议ID成功")});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("8001000001"));
}

void TestInstantMeeting::advancedButtonTogglesThePanel()
{
    CRightNowCreateMeeting *w = openInstant();
    // The object name changes together with the panel, so it is checked at each step as part of
    // the button's state.
    QCOMPARE(w->advancedButton()->objectName(), QStringLiteral("zhanghu_down"));
    w->advancedButton()->click();
    QVERIFY(w->advancedPanel()->isVisible());
    QCOMPARE(w->advancedButton()->objectName(), QStringLiteral("zhanghu_up"));
    QCheckBox *mute = checkBox(w, QStringLiteral("加入会议时静音"));
    // Ticked so that the second press has something to undo; otherwise the last check would pass
    // on an untouched box.
    mute->setChecked(true);
    // Every press unchecks both options.
    w->advancedButton()->click();
    QVERIFY(!w->advancedPanel()->isVisible());
    QVERIFY(!mute->isChecked());
    QCOMPARE(w->advancedButton()->objectName(), QStringLiteral("zhanghu_down"));
}

// Runs two whole meetings on one form, from start to leaving, to show that the end of the first
// frees the form, the engine and the service for the second.
void TestInstantMeeting::twoMeetingsEachLeftFromTheEngineWindow()
{
    // The engine's window even offscreen, and the service's address for its end notice.
    qputenv("QV_ENGINE_WINDOW", "1");
    qputenv("QV_ENGINE_SERVICE", m_server.baseUrl().toUtf8());
    // Replaces what init() set for this test; init() sets it again before the next one.
    qunsetenv("QV_ENGINE_SCRIPT"); // joined at once, as host
    // A failing check returns from the function early; the guard clears both variables in that
    // case too.
    const auto restore = qScopeGuard([] {
        qunsetenv("QV_ENGINE_WINDOW");
        qunsetenv("QV_ENGINE_SERVICE");
    });
    // Looks for a visible window, so one that was hidden on leaving counts as gone.
    const auto engineWindow = []() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("standin_meeting") && w->isVisible())
                return w;
        }
        return nullptr;
    };
    // Counts the ended runs of this meeting id in the service's records, which come grouped by
    // day. The comparison yields 0 or 1 and is added up; a meeting still running has no endtime
    // and adds nothing.
    const auto endedHere = [] {
        const EnvelopeResult logs = CMTC::getconflogs();
        int ended = 0;
        for (const ServiceJson &day : dataList(logs.envelope)) {
            for (const ServiceJson &r : day.at("list"))
                ended += memberText(r, "confid") == QLatin1String("8001000001") && !memberText(r, "endtime").isEmpty();
        }
        return ended;
    };
    // Earlier tests may have left ended meetings on the same server, so the rounds are counted
    // from here.
    const int endedBefore = endedHere();

    for (int round = 1; round <= 2; ++round) {
        // The window of the last meeting stays, hidden: the one on screen.
        m_form->actionButton(1)->click();
        // Taken from the top-level windows, not with openInstant(): in round 2 the form may still
        // hold the hidden window of round 1, which findChild() could return.
        CRightNowCreateMeeting *w = topLevel<CRightNowCreateMeeting>();
        QVERIFY(w);
        w->setAccount(QStringLiteral("1000000001"), kOrg);
        BoxAnswerer boxes;
        QTest::mouseClick(w->startButton(), Qt::LeftButton);
        QCOMPARE(boxes.count(), 0); // the service took the second meeting too
        // The engine opens its window after the click has returned, so the event loop has to run
        // before it can be found.
        QTRY_VERIFY(engineWindow());
        QWidget *meeting = engineWindow();
        QCOMPARE(meeting->findChild<QLabel *>(QStringLiteral("standin_number"))->text(),
                 QStringLiteral("会议号：8001000001"));
        QCOMPARE(meeting->findChild<QLabel *>(QStringLiteral("standin_user"))->text(), QStringLiteral("用户：张伟"));
        QCOMPARE(meeting->findChild<QLabel *>(QStringLiteral("standin_host"))->text(), QStringLiteral("主持人：是"));
        auto *leave = meeting->findChild<QPushButton *>(QStringLiteral("standin_leave"));
        QCOMPARE(leave->text(), QStringLiteral("离开会议"));
        grabIfAsked(meeting, QStringLiteral("engine-window"));
        QVERIFY(!m_form->actionButton(1)->isEnabled());

        QTest::mouseClick(leave, Qt::LeftButton);
        // Leaving makes the engine report 102, and the form frees its buttons when that event
        // arrives.
        QTRY_VERIFY(m_form->actionButton(1)->isEnabled());
        for (int i : {0, 3})
            QVERIFY(m_form->actionButton(i)->isEnabled());
        QTRY_VERIFY(!engineWindow());
        // The service heard of the end from the engine, not from the client.
        QCOMPARE(endedHere(), endedBefore + round);
        // init() cleared the request log, so the number of notices equals the round. The absent
        // userid header tells the notice apart from a request of the signed-in user.
        QVERIFY(m_server.requestLog("/mtc/v1/zoomconfreleasednotifys").size() == round);
        QVERIFY(m_server.requestLog("/mtc/v1/zoomconfreleasednotifys").last().header("userid").isNull());
    }
    const QStringList lines = m_engine->newLines();
    // Over both rounds, exactly one leave and one end event per meeting, so no end was reported
    // twice.
    QCOMPARE(lines.filter(QStringLiteral("window leave")).size(), 2);
    QCOMPARE(lines.filter(QStringLiteral("event code=\"102\"")).size(), 2);
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QLatin1String("zoomuserpwd")), qPrintable(line));
}

QTEST_MAIN(TestInstantMeeting)
#include "tst_instantmeeting.moc"
