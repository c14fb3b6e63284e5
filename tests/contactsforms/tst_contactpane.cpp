// The detail pane: friend card, star box, group grid and what its cells open;
// the character-safe cuts of its texts.
#include "formfixture.h"

#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cgroupinterface.h"
#include "controller/basicdata/interface/cusersetinterface.h"

#include "controller/basicdata/contactsui.h"
#include "controller/basicdata/membercard.h"
#include "controller/basicdata/memberselfinfo.h"
#include "controller/basicdata/ugrpright.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QString cell(QTableWidget *table, int row, int column = 1)
{
    auto *label = qobject_cast<QLabel *>(table->cellWidget(row, column));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestContactPane : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactsFixture> m_fx;

private Q_SLOTS:
    void init()
    {
        QVERIFY(startFixture(m_fx));
    }

    void cleanup()
    {
        stopFixture(m_fx);
    }

    void cuts_data()
    {
        QTest::addColumn<QString>("text");
        // A text of up to "limit" characters stays whole; a longer one keeps its first "keep"
        // characters and gets three dots.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("shown");
        QTest::newRow("15 of 15") << QString(15, 'a') << 15 << 14 << QString(15, 'a');
        QTest::newRow("16 of 15") << QString(16, 'a') << 15 << 14 << QString(14, 'a') + "...";
        // The joined labels have 15 characters, one over the limit of 14, so 13 are kept, and the
        // thirteenth is the comma before 朋友.
        QTest::newRow("labels of 15") << "同事,羽毛球,工作,家人,朋友" << 14 << 13 << "同事,羽毛球,工作,家人,..."; 
        // Characters outside the basic plane count once and are never split.
        const QString smile = QString::fromUtf8("😀");
        // Each smile takes two QChars, so 16 of them have a size() of 32. Counted as characters
        // they are 16, over 15, and 14 whole smiles are kept.
        QTest::newRow("pairs kept") << smile.repeated(16) << 15 << 14 << smile.repeated(14) + "...";
        QTest::newRow("pairs counted") << smile.repeated(15) << 15 << 14 << smile.repeated(15);
        QTest::newRow("member name") << "欧阳娜娜子" << 4 << 3 << "欧阳娜...";
    }
    void cuts()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, keep);
        QFETCH(QString, shown);
        QCOMPARE(contactsui::cut(text, limit, keep), shown);
    }

    void friendCardShowsStoredAndLiveValues()
    {
        // This seeding is itself a write, so the log is cleared after it; otherwise the check for
        // GET requests at the end would fail.
        QVERIFY(CUsersetInterface::update_userset(
                    "10003", "friend",
                    {QVariantMap{{"describe", QVariantMap{{"txt", "<b>bold</b> and sixteen"}, {"imgurl", ""}}}}})
                == QStringLiteral("success"));
        QVERIFY(m_fx->server.clearLog());
        UGrpRight pane(friendshipOf("10003"), "friend");
        pane.show();
        QVERIFY(pane.starBox()->isChecked());
        QTableWidget *table = pane.table();
        QCOMPARE(cell(table, 0), QStringLiteral("13800000002"));
        QCOMPARE(cell(table, 3), QStringLiteral("同事,羽毛球"));
        // The tags count as ordinary characters: "<b>bold</b>" is 11, and " an" brings it to the
        // 14 that are kept.
        QCOMPARE(cell(table, 4), QStringLiteral("<b>bold</b> an..."));
        QCOMPARE(qobject_cast<QLabel *>(table->cellWidget(4, 1))->textFormat(), Qt::PlainText);
        // The region comes from the user record fetched from the server, so it is read only after
        // that has arrived.
        QTRY_VERIFY(pane.userRecordShown());
        QCOMPARE(cell(table, 1), QStringLiteral("上海 上海"));
        grabIfAsked(&pane, "friend_card");
        // Showing the stored state wrote nothing.
        for (const RequestLogEntry &e : m_fx->server.requestLog())
            QVERIFY(e.method == "GET");
    }

    void cardOpensWhenTheUserRecordFails()
    {
        DevServerFault down;
        // The connection is dropped without an answer, so there is no result to read at all.
        down.drop = true;
        QVERIFY(m_fx->server.setFault("/sso/v1/users/", down));
        UGrpRight pane(friendshipOf("10002"), "friend");
        // userRecordShown() also turns true when the fetch has failed; it means finished, not
        // succeeded.
        QTRY_VERIFY(pane.userRecordShown());
        // The cells that depend on the record hold an empty label, not a missing one, while the
        // telephone in row 0 does not need the fetch.
        QCOMPARE(cell(pane.table(), 1), QString());
        QCOMPARE(cell(pane.table(), 5), QString());
        QCOMPARE(cell(pane.table(), 0), QStringLiteral("13800000001"));
    }

    void starBoxWritesAndFallsBackOnFailure()
    {
        UGrpRight pane(friendshipOf("10002"), "friend");
        QVERIFY(pane.starBox()->isChecked());
        pane.starBox()->click();
        QCOMPARE(toasts(), QStringList{"取消星标好友成功"});
        // Removing the star stores "0" and keeps the row.
        QCOMPARE(firstText(CUserSet::tableDef(), Cond::eq("stiny", "10002") && Cond::eq("ssmall", "userstar"), "sinfo"),
                 QStringLiteral("0"));
        // toasts() lists every visible toast, so the old one must go before the next exact
        // comparison.
        closeToasts();

        DevServerFault refuse;
        refuse.result = 7;
        QVERIFY(m_fx->server.setFault("/sso/v1/usersets", refuse));
        pane.starBox()->click();
        QCOMPARE(toasts(), QStringList{"标为星标好友失败:服务拒绝了请求（结果码 7）"});
        QVERIFY(!pane.starBox()->isChecked()); // back to what is stored
        closeToasts();
        DevServerFault gone;
        gone.drop = true;
        QVERIFY(m_fx->server.setFault("/sso/v1/usersets", gone));
        // The box fell back to unchecked, so this click again tries to set the star. With no
        // answer there is no result code, and the toast gives the general text.
        pane.starBox()->click();
        QCOMPARE(toasts(), QStringList{"标为星标好友失败:操作失败，请重试"});
    }

    void groupGridAndItsCells()
    {
        // 产品研发群: the demo user and three friends.
        UGrpRight pane(groupId("产品研发群"), "group");
        pane.show();
        QTableWidget *grid = pane.grid();
        QCOMPARE(grid->columnCount(), 6);
        // Four members fit in one row of six columns.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->height(), 494);
        QCOMPARE(pane.findChild<QWidget *>("group_top")->findChild<QLabel *>()->text(), QStringLiteral("产品研发群 (4人)"));
        // The cell widgets appear only after events have run, so the grid is not usable right
        // after construction.
        QTRY_VERIFY(grid->cellWidget(0, 0));
        // A friend shows the friend's display name (its remark).
        QStringList names;
        for (int c = 0; c < 4; ++c)
            names << grid->item(0, c)->data(rowrole::Name).toString();
        QVERIFY(names.contains("芳姐"));
        grabIfAsked(&pane, "group_grid");

        const int own = names.indexOf("张伟");
        // indexOf() gives -1 for a missing name, which must not go on to openMember() as a column.
        QVERIFY(own >= 0);
        // The kind of window depends on who the member is: the user's own details here, a friend
        // card for 芳姐, and a plain member card for someone who is not a friend.
        pane.openMember(0, own);
        QVERIFY(qobject_cast<member_selfInfo *>(pane.memberWindow()));
        pane.openMember(0, names.indexOf("芳姐"));
        auto *card = qobject_cast<UGrpRight *>(pane.memberWindow());
        QVERIFY(card);
        // Its own size where the screen holds it, shrunk to the screen where not.
        const QRect screen = card->screen()->availableGeometry();
        QCOMPARE(card->width(), 400);
        QVERIFY(card->height() == 600 || card->frameGeometry().height() == screen.height());
        QVERIFY(screen.contains(card->frameGeometry()));
        QCOMPARE(card->kind(), QStringLiteral("friend"));
    }

    void gridRowsForSevenAndTwelve_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("rows");
        // Rows are members divided by six, rounded up: 7 and 12 need two rows, 13 needs three.
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("12") << 12 << 2;
        QTest::newRow("13") << 13 << 3;
    }
    void gridRowsForSevenAndTwelve()
    {
        QFETCH(int, members);
        QFETCH(int, rows);
        QVariantList people;
        // The creator becomes a member too, so one person fewer is listed: for 7 members these are
        // 10002 to 10007.
        for (int i = 0; i < members - 1; ++i)
            people << QVariantMap{{"userid", QString::number(10002 + i)}};
        const auto created = CGroupInterface::create_group("大群", QString(), people);
        QVERIFY(created && *created != "error");
        UGrpRight pane(groupId("大群"), "group");
        QCOMPARE(pane.grid()->rowCount(), rows);
        int filled = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 6; ++c)
                filled += pane.grid()->item(r, c) != nullptr;
        // Only cells that hold a member have an item, so the count shows that nobody is missing or
        // listed twice.
        QCOMPARE(filled, members);
        // The last member sits at (members - 1) % 6: column 0 for 7 and 13, column 5 for 12.
        QVERIFY(pane.grid()->item(rows - 1, (members - 1) % 6));
    }

    void memberCardOfSomeoneElse()
    {
        // 周末羽毛球 (run by 赵强) has 10006, 10007 and the demo user; make a
        // member who is not a friend by deleting the friendship of 10006.
        QVERIFY(CFriendInterface::delete_friends({friendshipOf("10006")}) == QStringLiteral("success"));
        UGrpRight pane(groupId("周末羽毛球"), "group");
        int column = -1;
        for (int c = 0; c < 6; ++c) {
            // Four members leave two of the six cells without an item, so the pointer is tested
            // before its data is read.
            if (pane.grid()->item(0, c) && pane.grid()->item(0, c)->data(rowrole::UserId).toString() == "10006")
                column = c;
        }
        QVERIFY(column >= 0);
        pane.openMember(0, column);
        auto *card = qobject_cast<uMemberCard *>(pane.memberWindow());
        QVERIFY(card);
        QCOMPARE(cell(card->table(), 0), QStringLiteral("13800000005"));
        // The telephone was there at once, but the region has to be waited for.
        QTRY_COMPARE(cell(card->table(), 1), QStringLiteral("广东 深圳"));
    }
};

QTEST_MAIN(TestContactPane)
#include "tst_contactpane.moc"
