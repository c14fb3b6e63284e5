/*
 * Drives the day-list row, the schedule window and the history window against a development
 * server, checking both what the user sees and which requests reach the service. The server starts
 * once in initTestCase, which also adds two fixed reservations. Before each test init signs in
 * again and clears faults and log, but records stay, so the tests that delete a reservation add
 * their own first. Row tests fetch a record by theme with reservation(), complete it with
 * dayRecord() and build a QVMainRight from it. Window tests that need a row find it with rowItem()
 * and choose it with clickRow().
 */
#include "controller/meeting/cmeetinghistory.h"
#include "controller/meeting/creservationhistory.h"
#include "controller/meeting/creservationsmeeting.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/qvmainright.h"
#include "lib/jsonwriter.h"
#include "meetlisttestutil.h"
#include "standinengine.h"
#include "view/qvcommonuimenu.h"

#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeZone>
#include <QTreeWidget>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// Holds what one joinRequested emission carried, so that the values can be compared after the
// click has returned.
struct JoinArgs {
    QString confid, password, email, enginePassword, username;
    bool audio = false, video = false;
};

// The search goes through all descendants and ignores visibility, so a hidden button is found too;
// tests rely on this to check that a button exists but is not shown. The text must match exactly,
// and the first match wins.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Both steps throw: at() when the key is absent, get() when the value is not a string. Numbers
// such as timestamp and duration must therefore arrive as text.
QString str(const Json &object, const char *key) { return fromStd(object.at(key).get<std::string>()); }

// A reservation as the day list hands it to a row: with local start and end.
Json dayRecord(Json record)
{
    // The timestamp is in seconds and becomes local time here, while the duration counts minutes.
    // A start of 23:59 with duration "30" adds 1800 seconds and ends at 00:29 on the next day.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(str(record, "timestamp").toLongLong());
    const QDateTime end = start.addSecs(str(record, "duration").toLongLong() * 60);
    record["starttime_tmp"] = toStd(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    record["enddate_tmp"] = toStd(end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return record;
}

// Walks the two levels of the tree, dates on top and meetings below, and compares the labels
// inside the widget set on column 0, because the theme is looked up there and not in the item's
// own text. The result is the meeting's item, so its parent() is the date group; nullptr means no
// row has that theme.
QTreeWidgetItem *rowItem(QTreeWidget *tree, const QString &theme)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *date = tree->topLevelItem(i);
        for (int j = 0; j < date->childCount(); ++j) {
            // Each child item must carry a widget in column 0, since its labels are searched
            // without a null check.
            QWidget *row = tree->itemWidget(date->child(j), 0);
            for (QLabel *l : row->findChildren<QLabel *>()) {
                if (l->text() == theme)
                    return date->child(j);
            }
        }
    }
    return nullptr;
}

void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Setting the current item does not emit itemClicked, so the signal is emitted by hand. No
    // mouse position is involved, which lets a row be chosen while its date group is still
    // collapsed.
    tree->setCurrentItem(item);
    Q_EMIT tree->itemClicked(item, 0);
}

QStringList dateTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class TestScheduleLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    void rowShowsTitleTimesAndMembers();
    void rowButtonsFollowOwnership_data();
    void rowButtonsFollowOwnership();
    void startingFromARowJoins_data();
    void startingFromARowJoins();
    void refusedLaunchKeepsTheRow();
    void rowCopiesTheInvitationWithItsLink();
    void rowDeleteAsksFirst();
    void rowEditSaveAsksForRefresh();

    void scheduleTreeGroupsByDate();
    void schedulePaneShowsTheReservation();
    void scheduleButtonsFollowOwnership_data();
    void scheduleButtonsFollowOwnership();
    void scheduleDeleteRemovesTheRowOnly();
    void scheduleFailedQueryTellsAndLeavesTheTreeEmpty();

    void historyTreeAndPane();
    void historyFailureTellsAndOpensNothing();

private:
    [[nodiscard]] Json reservation(const QString &theme);
    void addReservation(const QString &seqid, const QString &theme, const QDateTime &start, const QString &confid,
                        const QString &accid, const QString &invitation);

    // Shared by all tests, so a reservation put by one is still there for those that run later.
    DevServer m_server;
};

void TestScheduleLists::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    signInAs(m_server);
    // A meeting is only started for an engine that can enter it.
    QVERIFY(standintest::readyEngine(QStringLiteral(ZADUZI_LIBRARY_PATH)));
    // Fixed reservations the tree tests rely on: one today (local date) with a
    // two-line invitation, one on a meeting number that is not the user's.
    const QDateTime today(QDate::currentDate(), QTime(23, 59));
    // The doubled backslash puts a backslash and the letter n into the invitation, not a line
    // break. At 23:59 the meeting is still ahead for the tests that expect it not to have started,
    // and its 30 minutes run past midnight.
    addReservation("9000001", "今日碰头", today, "8001000001", "1000000001", "第一行\\n会议号：8001000001\\n第二行");
    // Only the meeting number sets this one apart from a reservation the user may manage: accid is
    // the ten-digit one and the userid is 10001 as well.
    addReservation("9000002", "代开会议", today.addDays(2), "8009999999", "1000000001", "x");
}

void TestScheduleLists::init()
{
    signInAs(m_server);
    // A fault stays set on the server after the test that asked for it, so without this a refusal
    // would carry over into the next test.
    QVERIFY(m_server.clearFaults());
    // Requests made by the previous test and its cleanup would otherwise be counted by tests that
    // expect an exact number of log entries.
    QVERIFY(m_server.clearLog());
}

// Runs after every test, including those that launched nothing, so an exception from ending the
// meeting is swallowed and does not count as a failure.
void TestScheduleLists::cleanup()
{
    closeTopLevelWindows();
    // A launched reservation leaves the user's meeting open; end it so the
    // next launch is not refused.
    try {
        (void)CMTC::putjiesanhuiyi(QStringLiteral("8001000001"));
    } catch (const std::exception &) {
    }
}

void TestScheduleLists::addReservation(const QString &seqid, const QString &theme, const QDateTime &start,
                                       const QString &confid, const QString &accid, const QString &invitation)
{
    const QJsonObject r{{"seqid", seqid},
                        {"theme", theme},
                        {"timestamp", QString::number(start.toSecsSinceEpoch())},
                        {"duration", "30"},
                        {"conftype", "1"},
                        {"confid", confid},
                        {"accid", accid},
                        {"accname", "澄汇科技有限公司"},
                        {"userid", "10001"},
                        {"username", "张伟"},
                        {"starttime", start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                        {"invitationtxt", invitation}};
    // QVERIFY returns only from this helper. A failed put marks the test as failed, but the caller
    // carries on with its next line.
    QVERIFY(m_server.putRecord(QStringLiteral("reservations"), r, QStringLiteral("10001"), seqid));
}

// Asks the service each time, so the answer reflects deletions, and the query itself enters the
// request log. A failed call and an unknown theme both give a null value; passing that on to
// dayRecord() throws.
Json TestScheduleLists::reservation(const QString &theme)
{
    // The filter becomes {"and":[{"userid":"10001","dataset":"list"}]}, with both conditions in a
    // single object.
    const auto answer = CMTC::getorderconflogs(QStringLiteral("?filter=") +
        toJsonString(Json{{"and", Json::array({Json{{"userid", "10001"}, {"dataset", "list"}}})}}));
    if (!answer || answer->status != 0)
        return nullptr;
    for (const Json &r : answer->envelope.at("data")) {
        // A record without a theme compares as empty text instead of throwing; the first record
        // with the wanted theme is returned.
        if (r.value("theme", "") == toStd(theme))
            return r;
    }
    return nullptr;
}

void TestScheduleLists::rowShowsTitleTimesAndMembers()
{
    const Json record = dayRecord(reservation(QStringLiteral("客户需求沟通")));
    // Fetching the record was a request of its own; it has to leave the log before the row is
    // built, or the check for an empty log would fail.
    QVERIFY(m_server.clearLog());
    QVMainRight row(record);
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("lable_theme"))->text(), QStringLiteral("客户需求沟通"));
    // In "yyyy-MM-dd HH:mm:ss" the hour starts at index 11, so mid(11, 5) turns "2030-01-02
    // 09:30:00" into "09:30".
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("lable_date"))->text(),
             str(record, "starttime_tmp").mid(11, 5) + QLatin1Char('-') + str(record, "enddate_tmp").mid(11, 5));
    // A row is light: no request and no style sheet of its own.
    QVERIFY(m_server.requestLog().isEmpty());
    for (QWidget *child : row.findChildren<QWidget *>())
        QVERIFY2(child->styleSheet().isEmpty(), qPrintable(child->objectName()));
    // The row starts without members. They are fetched by a separate call and handed over with
    // setMembers(), which puts them into the record under memlist.
    QVERIFY(!row.record().contains("memlist"));
    row.setMembers(QVMainRight::fetchMembers(row.seqid()));
    QCOMPARE(row.record().at("memlist").size(), std::size_t(2));
    const auto log = m_server.requestLog("/mtc/v1/reservationmembers");
    QCOMPARE(log.size(), 1);
    // Percent decoding leaves a plus sign as it is, so plus signs are turned into spaces in a
    // second step before the comparison.
    const QString query = QUrl::fromPercentEncoding(log.first().query()).replace(QLatin1Char('+'), QLatin1Char(' '));
    // The row asks with the meeting client's members query (its text is pinned with the client).
    const QString expected = CMTC::reservationMembersQuery(str(record, "seqid")).mid(1);
    // The client's query lost its first character through mid(1), because the logged query comes
    // without it.
    QCOMPARE(query, expected);
    row.resize(400, 60);
    grabIfAsked(&row, QStringLiteral("day-row"));
}

void TestScheduleLists::rowButtonsFollowOwnership_data()
{
    QTest::addColumn<QString>("accid");
    QTest::addColumn<QString>("userid");
    QTest::addColumn<bool>("enabled");
    // The enabled case pairs a ten-digit accid with the signed-in user's id. Each of the other
    // cases changes just one of the two values: accid to five or nine digits, or userid to 10002.
    QTest::newRow("own enterprise") << "1000000001" << "10001" << true;
    QTest::newRow("personal account") << "10001" << "10001" << false;
    QTest::newRow("nine characters") << "100000001" << "10001" << false;
    QTest::newRow("someone else's") << "1000000001" << "10002" << false;
}

void TestScheduleLists::rowButtonsFollowOwnership()
{
    QFETCH(QString, accid);
    QFETCH(QString, userid);
    QFETCH(bool, enabled);
    Json record = dayRecord(reservation(QStringLiteral("技术评审会")));
    // Ownership is changed in the local copy only, so the stored reservation stays as it is for
    // other tests.
    record["accid"] = toStd(accid);
    record["userid"] = toStd(userid);
    QVMainRight row(record);
    QCOMPARE(row.findChild<QPushButton *>(QStringLiteral("Btnks00"))->isEnabled(), enabled);
    QCOMPARE(row.findChild<QPushButton *>(QStringLiteral("Btnmemu01"))->isEnabled(), enabled);
}

void TestScheduleLists::startingFromARowJoins_data()
{
    QTest::addColumn<bool>("dropOptions");
    QTest::addColumn<QString>("islisten");
    QTest::addColumn<QString>("isoffmasvideo");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("video");
    // The two flags run in opposite directions: audio is true when the microphone is muted, video
    // is true when the camera is on. So "0" and "0" give false and true, and missing options mean
    // muted with the camera off.
    QTest::newRow("options missing") << true << QString() << QString() << true << false;
    QTest::newRow("microphone and camera on") << false << "0" << "0" << false << true;
    QTest::newRow("muted, camera on") << false << "1" << "0" << true << true;
}

void TestScheduleLists::startingFromARowJoins()
{
    QFETCH(bool, dropOptions);
    QFETCH(QString, islisten);
    QFETCH(QString, isoffmasvideo);
    QFETCH(bool, audio);
    QFETCH(bool, video);
    Json record = dayRecord(reservation(QStringLiteral("客户需求沟通")));
    // Erasing the keys tests a record that lacks them, which is different from one that holds
    // empty strings.
    if (dropOptions) {
        record.erase("islisten");
        record.erase("isoffmasvideo");
    } else {
        record["islisten"] = toStd(islisten);
        record["isoffmasvideo"] = toStd(isoffmasvideo);
    }
    QWidget list;
    // The parent owns the row and deletes it at the end of the test. Showing the parent also makes
    // the row visible, without which the later check that it has hidden itself would prove
    // nothing.
    auto *row = new QVMainRight(record, &list);
    list.show();
    QStringList order;
    JoinArgs got;
    connect(row, &QVMainRight::joinRequested, this,
            [&](const QString &confid, const QString &password, const QString &email, const QString &enginePassword,
                const QString &username, bool a, bool v) {
                got = {confid, password, email, enginePassword, username, a, v};
                order << "join";
            });
    connect(row, &QVMainRight::waitRequested, this, [&] { order << "wait"; });
    QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("Btnks00")), Qt::LeftButton);
    // Checked right after the click with no waiting, so both signals must be emitted while the
    // click is handled, the join before the wait.
    QCOMPARE(order, (QStringList{"join", "wait"}));
    QCOMPARE(got.confid, QStringLiteral("8001000001"));
    QCOMPARE(got.password, QStringLiteral("135790"));
    QVERIFY(!got.email.isEmpty());
    QVERIFY(!got.enginePassword.isEmpty());
    QCOMPARE(got.username, QStringLiteral("张伟"));
    QCOMPARE(got.audio, audio);
    QCOMPARE(got.video, video);
    QVERIFY(!row->isVisible());
    const auto log = m_server.requestLog("/mtc/v1/reservationlaunchs/");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().path(), "/mtc/v1/reservationlaunchs/" + str(record, "seqid").toUtf8());
}

void TestScheduleLists::refusedLaunchKeepsTheRow()
{
    DevServerFault fault;
    fault.result = 335305;
    // The fault is set on the collection path, yet it has to hit the launch of a single
    // reservation, whose path continues with the seqid.
    QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservationlaunchs"), fault));
    QWidget list;
    auto *row = new QVMainRight(dayRecord(reservation(QStringLiteral("技术评审会"))), &list);
    list.show();
    int joins = 0;
    connect(row, &QVMainRight::joinRequested, this, [&] { ++joins; });
    // Must exist before the click, because the warning appears while the click is being handled.
    BoxAnswerer box;
    QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("Btnks00")), Qt::LeftButton);
    QCOMPARE(box.seen().text, QStringLiteral("开启预约会议失败！"));
    QCOMPARE(box.seen().icon, QMessageBox::Warning);
    QCOMPARE(joins, 0);
    QVERIFY(row->isVisible());
}

// As the service sent it (line breaks as backslash and n), with the join link
// under the meeting number.
void TestScheduleLists::rowCopiesTheInvitationWithItsLink()
{
    const Json record = dayRecord(reservation(QStringLiteral("今日碰头")));
    QVMainRight row(record);
    // Emptied first, so that text left by an earlier copy cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    row.menu()->entries().at(0)->click();
    // The row copies the stored text with its two-character escapes; the schedule window's copy
    // button, by contrast, yields real line breaks.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("第一行\\n会议号：8001000001\\n会议链接：qvmeet://join/8001000001\\n第二行"));
}

void TestScheduleLists::rowDeleteAsksFirst()
{
    // The deletion below is real, so it gets a reservation that no other test looks for.
    addReservation("9000010", "待删会议", QDateTime::currentDateTime().addDays(9), "8001000001", "1000000001", "");
    QWidget list;
    auto *row = new QVMainRight(dayRecord(reservation(QStringLiteral("待删会议"))), &list);
    list.show();
    // The tests use the menu's entries by position: 0 copies the invitation, 1 edits and 2
    // deletes.
    QPushButton *del = row->menu()->entries().at(2);
    {
        BoxAnswerer no(QMessageBox::No);
        del->click();
        QCOMPARE(no.texts(), QStringList{"是否确定删除本条预约会议"});
        QCOMPARE(no.seen().defaultButton, QMessageBox::Yes);
        QCOMPARE(no.seen().title, QStringLiteral("提醒"));
    }
    // The trailing slash limits the log to paths below the collection, where the DELETE for a
    // single reservation would appear. After the answer No there must be none.
    QVERIFY(m_server.requestLog("/mtc/v1/reservations/").isEmpty());
    QVERIFY(row->isVisible());
    {
        // One answerer serves two boxes here, the question and the success message that follows
        // it, hence the two texts in order.
        BoxAnswerer yes(QMessageBox::Yes);
        del->click();
        QCOMPARE(yes.texts(), (QStringList{"是否确定删除本条预约会议", "预约会议删除成功！"}));
    }
    const auto log = m_server.requestLog("/mtc/v1/reservations/");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().method, QByteArray("DELETE"));
    QCOMPARE(log.first().path(), QByteArray("/mtc/v1/reservations/9000010"));
    QVERIFY(!row->isVisible());
    // Asks the service again, since a hidden row alone does not show that the record is gone.
    QVERIFY(reservation(QStringLiteral("待删会议")).is_null());
}

void TestScheduleLists::rowEditSaveAsksForRefresh()
{
    QVMainRight row(dayRecord(reservation(QStringLiteral("年度总结预备会"))));
    int refreshes = 0;
    connect(&row, &QVMainRight::refreshRequested, this, [&] { ++refreshes; });
    row.menu()->entries().at(1)->click();
    // The edit form is a top-level window and not a child of the row, so it is looked up among the
    // application's windows.
    CReservationsMeeting *form = topLevel<CReservationsMeeting>();
    QVERIFY(form);
    QCOMPARE(form->findChild<QTextEdit *>(QStringLiteral("re_theme"))->toPlainText(), QStringLiteral("年度总结预备会"));
    BoxAnswerer box;
    QTest::mouseClick(buttonWithText(form, QStringLiteral("开始")), Qt::LeftButton);
    QCOMPARE(box.seen().text, QStringLiteral("预约会议修改成功"));
    QCOMPARE(refreshes, 1);
    // The members fetched for the row go back with the edit.
    Json body;
    // Other requests to the same path may be in the log, so only a PUT counts, and the last one
    // wins. Without any, body stays null and at() below throws.
    for (const RequestLogEntry &e : m_server.requestLog("/mtc/v1/reservations")) {
        if (e.method == "PUT")
            body = Json::parse(e.body.toStdString());
    }
    // The test never calls setMembers(), so the two members must have been fetched by the edit
    // action itself.
    QCOMPARE(body.at("memlist").size(), std::size_t(2));
}

void TestScheduleLists::scheduleTreeGroupsByDate()
{
    auto window = std::make_unique<CReservationHistory>();
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("会议日程"));
    QCOMPARE(window->size(), QSize(1000, 700));
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"));
    QVERIFY(tree);
    const QStringList dates = dateTexts(tree);
    QVERIFY(dates.size() >= 2);
    QCOMPARE(dates.count(QStringLiteral("今天")), 1);
    // Earliest first, today's group (which holds 今日碰头) reading 今天.
    QStringList sortable = dates;
    // The word for today would not sort among dates. With the ISO date in its place, text order
    // equals time order, as "2030-01-09" sorts before "2030-01-10".
    sortable.replaceInStrings(QStringLiteral("今天"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QStringList sorted = sortable;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sortable, sorted);
    QTreeWidgetItem *today = rowItem(tree, QStringLiteral("今日碰头"));
    QVERIFY(today);
    QCOMPARE(today->parent()->text(0), QStringLiteral("今天"));
    // Date groups start collapsed here, while the history window opens with all of its groups
    // expanded.
    QVERIFY(!today->parent()->isExpanded());
    const QString time = tree->itemWidget(today, 0)->findChild<QLabel *>(QStringLiteral("root"))->text();
    QCOMPARE(time, QStringLiteral("时间：23:59-00:29"));
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("list_pane"))->isVisible());
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    grabIfAsked(window.get(), QStringLiteral("schedule-window"));
}

void TestScheduleLists::schedulePaneShowsTheReservation()
{
    auto window = std::make_unique<CReservationHistory>();
    window->show();
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"));
    // The list keeps its place at the left when the pane opens.
    const QRect listBefore(tree->mapTo(window.get(), QPoint()), tree->size());
    // The position is mapped to window coordinates, so it does not depend on how deeply the tree
    // is nested in layouts.
    QVERIFY2(listBefore.left() < 100, qPrintable(QString::number(listBefore.left())));
    // Until a meeting is chosen the pane's place says what it is for.
    auto *placeholder = window->findChild<QWidget *>(QStringLiteral("rightdefault"));
    QVERIFY(placeholder && placeholder->isVisible());
    clickRow(tree, rowItem(tree, QStringLiteral("今日碰头")));
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("list_pane"))->isVisible());
    QVERIFY(!placeholder->isVisible());
    QCOMPARE(QRect(tree->mapTo(window.get(), QPoint()), tree->size()), listBefore);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("pane_title"))->text(), QStringLiteral("今日碰头"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("pane_time"))->text(),
             QStringLiteral("时间：23:59-00:29 | 未开始"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("pane_id"))->text(), QStringLiteral("会议id：8001000001"));
    // The start line is China's time of the instant, whatever the computer's zone.
    const QString start = QDateTime(QDate::currentDate(), QTime(23, 59))
                              .toTimeZone(QTimeZone("Asia/Shanghai"))
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The test's 23:59 is local time and is converted before comparing. On a computer set to UTC
    // the expected line shows 07:59 of the following day.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label_rtime"))->text(),
             QStringLiteral("开始时间：") + start + QStringLiteral("中国，北京"));
    // The pane turns each backslash and n into a real line break and adds the join link after the
    // meeting number's line.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label_call"))->text(), QStringLiteral("第一行\n会议号：8001000001\n会议链接：qvmeet://join/8001000001\n第二行"));

    QWidget *panel = window->findChild<QLabel *>(QStringLiteral("Label_call"))->parentWidget();
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pane_toggle")), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    grabIfAsked(window.get(), QStringLiteral("schedule-pane"));

    QApplication::clipboard()->clear();
    QTest::mouseClick(buttonWithText(window.get(), QStringLiteral("复制邀请信息")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("第一行\n会议号：8001000001\n会议链接：qvmeet://join/8001000001\n第二行"));
    QVERIFY(!buttonWithText(window.get(), QStringLiteral("从会议室加入"))->isVisible());
}

void TestScheduleLists::scheduleButtonsFollowOwnership_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("shown");
    QTest::newRow("own enterprise reservation") << "技术评审会" << true;
    QTest::newRow("personal account") << "部门例会" << false;
    // This is the reservation added in initTestCase; its accid and userid would pass, so the
    // foreign meeting number alone must hide the buttons.
    QTest::newRow("another meeting number") << "代开会议" << false;
}

void TestScheduleLists::scheduleButtonsFollowOwnership()
{
    QFETCH(QString, theme);
    QFETCH(bool, shown);
    auto window = std::make_unique<CReservationHistory>();
    window->show();
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"));
    QTreeWidgetItem *item = rowItem(tree, theme);
    QVERIFY(item);
    clickRow(tree, item);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("Btn00"))->isVisible(), shown);
    QCOMPARE(buttonWithText(window.get(), QStringLiteral("编辑"))->isVisible(), shown);
    QCOMPARE(buttonWithText(window.get(), QStringLiteral("删除"))->isVisible(), shown);
    // Copying the invitation is offered in all three cases, whoever owns the meeting.
    QVERIFY(buttonWithText(window.get(), QStringLiteral("复制邀请信息"))->isVisible());
}

void TestScheduleLists::scheduleDeleteRemovesTheRowOnly()
{
    // Both meetings fall on the same date, at 08:00 and 09:00, and no other test adds one eleven
    // days ahead. The second keeps the date group alive once the first is deleted.
    const QDateTime start(QDate::currentDate().addDays(11), QTime(8, 0));
    addReservation("9000020", "孤单会议", start, "8001000001", "1000000001", "");
    addReservation("9000021", "随后会议", start.addSecs(3600), "8001000001", "1000000001", "");
    auto window = std::make_unique<CReservationHistory>();
    window->show();
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"));
    QTreeWidgetItem *item = rowItem(tree, QStringLiteral("孤单会议"));
    QVERIFY(item);
    // Taken before the delete, because the item is gone afterwards. Reading the group through this
    // pointer later relies on the window removing one row and not rebuilding the tree.
    QTreeWidgetItem *date = item->parent();
    const int dates = tree->topLevelItemCount();
    clickRow(tree, item);
    BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(buttonWithText(window.get(), QStringLiteral("删除")), Qt::LeftButton);
    QCOMPARE(yes.texts(), (QStringList{"是否确定删除本条预约会议", "预约会议删除成功！"}));
    QVERIFY(!rowItem(tree, QStringLiteral("孤单会议")));
    QCOMPARE(tree->topLevelItemCount(), dates);
    QCOMPARE(date->childCount(), 1);
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("list_pane"))->isVisible());
    // The next row is not left highlighted without its pane.
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(!tree->currentItem());
}

void TestScheduleLists::scheduleFailedQueryTellsAndLeavesTheTreeEmpty()
{
    // A refusal, then a failed call (no answer): each says so.
    for (const bool refused : {true, false}) {
        DevServerFault fault;
        // One pass lets the server answer with a non-zero result, the other drops the connection
        // so that no answer comes at all.
        fault.drop = !refused;
        if (refused)
            fault.result = 1;
        QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/reservations"), fault));
        BoxAnswerer box;
        // The constructor already runs the query, so the answerer has to be in place before the
        // window is created.
        auto window = std::make_unique<CReservationHistory>();
        QCOMPARE(box.texts(), QStringList{"请求失败，请稍后重试！"});
        QCOMPARE(window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"))->topLevelItemCount(), 0);
    }
}

void TestScheduleLists::historyTreeAndPane()
{
    // QPointer turns null by itself if the window is destroyed, so no dangling pointer is left
    // behind.
    QPointer<CMeetingHistory> window = CMeetingHistory::open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("会议历史"));
    QTreeWidget *tree = window->findChild<QTreeWidget *>(QStringLiteral("ME_tree"));
    // The demo history's dates (1, 2, 5 and 9 days ago) in the service's
    // order (newest first), all expanded; meetings launched by other tests may add today.
    QStringList seeded;
    for (int days : {1, 2, 5, 9})
        seeded << QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    QStringList shown = dateTexts(tree);
    shown.removeAll(QStringLiteral("今天"));
    // The lists are compared in order, so this checks the newest-first sequence as well as the
    // dates.
    QCOMPARE(shown, seeded);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(tree->topLevelItem(i)->isExpanded());

    // Fetched once and checked again for each row chosen below, so the same two buttons must be
    // shown and hidden as the selection changes.
    QPushButton *start = buttonWithText(window, QStringLiteral("开始"));
    QPushButton *edit = buttonWithText(window, QStringLiteral("编辑"));
    QVERIFY(!buttonWithText(window, QStringLiteral("删除"))->isVisible());

    // Someone else's enterprise meeting: the two buttons still show.
    clickRow(tree, rowItem(tree, QStringLiteral("市场方案讨论")));
    QVERIFY(start->isVisible() && edit->isVisible());
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("pane_title"))->text(), QStringLiteral("市场方案讨论"));
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("pane_time"))->text().endsWith(QStringLiteral(" | 已结束")));
    // Taken together, the two checks demand that real line breaks are present and that no escape
    // is left over.
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("Label_call"))->text().contains(QLatin1Char('\n')));
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("Label_call"))->text().contains(QStringLiteral("\\n")));
    grabIfAsked(window, QStringLiteral("history-window"));

    // One of the user's own: hidden, and they stay hidden.
    clickRow(tree, rowItem(tree, QStringLiteral("产品周会")));
    QVERIFY(!start->isVisible() && !edit->isVisible());
    clickRow(tree, rowItem(tree, QStringLiteral("季度总结")));
    QVERIFY(!start->isVisible() && !edit->isVisible());
    window->close();
}

void TestScheduleLists::historyFailureTellsAndOpensNothing()
{
    for (const bool refused : {false, true}) {
        DevServerFault fault;
        fault.drop = !refused;
        if (refused)
            fault.result = 1;
        QVERIFY(m_server.setFault(QStringLiteral("/mtc/v1/conflogs"), fault));
        BoxAnswerer box;
        // On failure open() returns null and there is no window, unlike the schedule window, which
        // is still created with an empty tree.
        QVERIFY(!CMeetingHistory::open());
        QCOMPARE(box.texts(), QStringList{"会议查询失败，请稍后重试"});
    }
}

QTEST_MAIN(TestScheduleLists)
#include "tst_schedulelists.moc"
