/*
 * Runs changes to friends, groups, organisations and settings against a development service and
 * checks three things: the text returned, the requests sent in order, and the local rows
 * afterwards. The main test is driven by a table whose rows hold the operation as a function, both
 * result texts, the request patterns and a final check. Qt Test calls a _data function before
 * init(), so ids are looked up inside the lambdas, when the synchronised rows exist. Two further
 * tests cover unusable answers and group creation.
 */
#include "contactsfixture.h"

#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cgroupinterface.h"
#include "controller/basicdata/interface/cgroupmemberinterface.h"
#include "controller/basicdata/interface/corginterface.h"
#include "controller/basicdata/interface/corgmemberexternalinterface.h"
#include "controller/basicdata/interface/corgmemberinfointerface.h"
#include "controller/basicdata/interface/corgmemberinterface.h"
#include "controller/basicdata/interface/cusersetinterface.h"

#include <functional>

using Op = std::function<std::optional<QString>()>;
using Check = std::function<void(ContactsFixture &)>;
// Test data columns travel as QVariant, so both function types must be known to the meta type
// system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Check)

namespace {

// Id of the demo enterprise. Its rows carry it as orgtopid, and a department directly below it has
// it as orgparent.
const QString kTop = "1000000001";

// This lookup and those below read the local tables and return an empty string when nothing
// matches, which the checks use to mean "gone". With several matches the first by id wins.
QString groupNamed(const QString &name) { return firstText(CGroupMain::tableDef(), Cond::eq("gname", name), "id"); }
// Gives the id of the detail record, which the orgmemberinfos requests take; memberOf() gives the
// id of the membership row itself.
QString infoOf(const QString &user) { return firstText(COrgMember::tableDef(), Cond::eq("userid", user), "orgminfoid"); }
QString memberOf(const QString &user) { return firstText(COrgMember::tableDef(), Cond::eq("userid", user), "id"); }
QString externalNamed(const QString &name)
{
    return firstText(COrgMemberExternal::tableDef(), Cond::eq("musername", name), "id");
}
// Turns a user id into the id of the friend row, which is what delete_friends expects.
QString friendOf(const QString &user) { return firstText(CFriendMain::tableDef(), Cond::eq("fuserid", user), "id"); }
// The three keys together pick out a setting: its area, its subject and its kind, for example
// "friend", "10002" and "remark".
QString settingOf(const QString &sbig, const QString &subject, const QString &kind)
{
    return firstText(CUserSet::tableDef(),
                     Cond::eq("sbig", sbig) && Cond::eq("stiny", subject) && Cond::eq("ssmall", kind), "id");
}
// The signed-in user is 10001, so this is the membership row to delete when leaving a group.
QString ownMembership(const QString &group)
{
    return firstText(CGroupMember::tableDef(), Cond::eq("groupid", group) && Cond::eq("userid", 10001), "id");
}

bool has(const TableDef &table, const Cond &condition) { return !rowsOf(table, condition).empty(); }

} // namespace

class TstContactChanges : public QObject {
    Q_OBJECT
private:
    ContactsFixture f;

private Q_SLOTS:
    // A failure here makes Qt Test skip the test body. setUp() ends by clearing the log, so the
    // requests of the first synchronisation are not counted in a test.
    void init() { QVERIFY2(f.setUp(), qPrintable(f.server.errorString())); }

    // Each change once refused (its first request answers result 1: the
    // failure text, nothing else sent, no local row changed) and once
    // accepted (the success text, the requests and re-synchronisations in
    // order, the stored rows).
    void changes_data()
    {
        // Names and types must agree with the QFETCH lines in changes(). The entries of "requests"
        // are regular expressions, as the ids in some paths are unknown when the table is built.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<Check>("check");

        // A single id goes to the friend's own address. No GET follows, so the local rows must be
        // removed without a synchronisation, including the friend's label and star settings;
        // settings of user 10002 have to stay.
        QTest::newRow("delete one friend")
            << Op([] { return CFriendInterface::delete_friends({friendOf("10003")}); }) << "success" << "1"
            << QStringList{R"(PUT /grp/v1/friends/\d+)"} << Check([](ContactsFixture &f) {
                   QCOMPARE(f.log("PUT")[0].jsonBody(), QJsonObject({{"status", "D"}}));
                   QVERIFY(!has(CFriendMain::tableDef(), Cond::eq("fuserid", 10003)));
                   QCOMPARE(labelsOf("friend", "10003"), QString("absent"));
                   QCOMPARE(settingOf("friend", "10003", "userstar"), QString());
                   QVERIFY(has(CUserSet::tableDef(), Cond::eq("stiny", "10002")));
               });
        // Two ids share one request to the collection address, with an entry for each under
        // "data". The friend's remark has to go along with the friend row.
        QTest::newRow("delete several friends")
            << Op([] { return CFriendInterface::delete_friends({friendOf("10002"), friendOf("10004")}); })
            << "success" << "1" << QStringList{"PUT /grp/v1/friends"} << Check([](ContactsFixture &f) {
                   QCOMPARE(f.log("PUT")[0].jsonBody()["data"].toArray().size(), 2);
                   QCOMPARE(rowsOf(CFriendMain::tableDef()).size(), size_t(10));
                   QCOMPARE(settingOf("friend", "10002", "remark"), QString());
               });
        // The remark is a second step after the friend request: settings are fetched, written and
        // fetched again. When the friend request is refused, none of those three may be sent.
        QTest::newRow("friend request with remark")
            << Op([] { return CFriendInterface::addFriend_post("10005", "你好", "小陈"); }) << "创建成功"
            << "创建失败"
            << QStringList{"POST /grp/v1/actionrequests", "GET /sso/v1/usersets", "POST /sso/v1/usersets",
                           "GET /sso/v1/usersets"}
            << Check([](ContactsFixture &f) {
                   // Two POST requests are logged in this case; the first is the friend request,
                   // the second writes the remark.
                   const QJsonObject request = f.log("POST")[0].jsonBody();
                   QCOMPARE(request["actiontype"].toString(), QString("addfriend"));
                   QCOMPARE(request["reqtext"].toString(), QString("你好"));
                   // Compares the stored text character by character, including the space after
                   // the colon.
                   QCOMPARE(firstText(CUserSet::tableDef(), Cond::eq("stiny", "10005") && Cond::eq("ssmall", "remark"),
                                      "sinfo"),
                            QString(R"({"remark": "小陈"})"));
               });
        // The operation looks the group up by its old name on both runs, which works because the
        // refused run must leave that name in place.
        QTest::newRow("rename group")
            << Op([] { return CGroupInterface::update_group(groupNamed("产品研发群"), "新名字"); }) << "修改成功"
            << "修改失败" << QStringList{R"(PUT /grp/v1/groups/\d+)", "GET /grp/v1/groups"}
            << Check([](ContactsFixture &f) {
                   QCOMPARE(f.log("PUT")[0].jsonBody(), QJsonObject({{"gname", "新名字"}}));
                   // The new name arrives locally through the GET that follows the PUT.
                   QVERIFY(!groupNamed("新名字").isEmpty());
               });
        // Both the member list and the groups are fetched again after the change.
        QTest::newRow("add group members")
            << Op([] {
                   return CGroupMemberInterface::create_groupmembers(
                       {QVariantMap{{"groupid", groupNamed("产品研发群")}, {"userid", "10008"}}});
               })
            << "创建成功" << "创建失败"
            << QStringList{"POST /grp/v1/groupmembers", "GET /grp/v1/groupmembers", "GET /grp/v1/groups"}
            << Check([](ContactsFixture &) {
                   QVERIFY(has(CGroupMember::tableDef(),
                               Cond::eq("groupid", groupNamed("产品研发群")) && Cond::eq("userid", 10008)));
               });
        QTest::newRow("leave group")
            << Op([] {
                   // The id is needed twice: to name the group and to find the user's own
                   // membership in it.
                   const QString group = groupNamed("周末羽毛球");
                   return CGroupMemberInterface::delete_groupmembers(group, {ownMembership(group)});
               })
            << "success" << "1" << QStringList{R"(PUT /grp/v1/groupmembers/\d+)"} << Check([](ContactsFixture &) {
                   // No GET is expected, so the group has to vanish from the local table by the
                   // operation's own work.
                   QCOMPARE(groupNamed("周末羽毛球"), QString());
                   // Also fixes how many memberships user 10004 keeps: exactly one.
                   QCOMPARE(rowsOf(CGroupMember::tableDef(), Cond::eq("userid", 10004)).size(), size_t(1));
               });
        QTest::newRow("create enterprise")
            << Op([] { return COrgInterface::create_org("新公司", "新司", {}); }) << "组织创建成功" << "组织创建失败"
            << QStringList{"POST /grp/v1/orgs", "GET /grp/v1/orgs", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &f) {
                   // The creator is sent as the first member, with name and phone number taken
                   // from the CURRENT_USER constant that the fixture sets.
                   const QJsonObject info = f.log("POST")[0].jsonBody()["members"].toArray()[0].toObject()["orgmemberinfo"].toObject();
                   QCOMPARE(info["musername"].toString(), QString("张伟"));
                   // The phone list is a JSON text held in a string field, so it is compared as a
                   // string and spacing counts.
                   QCOMPARE(info["mtellist"].toString(), QString(R"([{"phone":"13800000000","phoneType":"手机"}])"));
                   // The new enterprise has an id unknown in advance, so it is found by name and
                   // then used to check the user's own membership.
                   const QString top = firstText(COrgMain::tableDef(), Cond::eq("orgname", "新公司"), "id");
                   QVERIFY(has(COrgMember::tableDef(), Cond::eq("orgtopid", top) && Cond::eq("userid", 10001)));
               });
        // Only the organisations are fetched again; unlike the enterprise case, no member list
        // follows.
        QTest::newRow("create department")
            << Op([] { return COrgInterface::create_org_dept(kTop, "测试部"); }) << "部门创建成功" << "部门创建失败"
            << QStringList{"POST /grp/v1/orgs", "GET /grp/v1/orgs"} << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(COrgMain::tableDef(), Cond::eq("orgname", "测试部"), "orgparent"), kTop);
               });
        // The department id is fixed in the demo data, so the path is written out in full here and
        // in the cases below that use it.
        QTest::newRow("rename department")
            << Op([] { return COrgInterface::update_org_dept("1100000002", "市场营销部"); }) << "部门修改成功"
            << "部门修改失败" << QStringList{"PUT /grp/v1/orgs/1100000002", "GET /grp/v1/orgs"}
            << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(COrgMain::tableDef(), Cond::eq("id", 1100000002), "orgname"), QString("市场营销部"));
               });
        // remove_org moves a department: the first argument is the one to move, the second its new
        // parent. Members are fetched again as well as organisations.
        QTest::newRow("move department")
            << Op([] { return COrgInterface::remove_org("1100000004", "1100000002"); }) << "移动成功" << "移动失败"
            << QStringList{"PUT /grp/v1/orgs/1100000004", "GET /grp/v1/orgs", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(COrgMain::tableDef(), Cond::eq("id", 1100000004), "orgparent"),
                            QString("1100000002"));
               });
        // orgadmin holds a user id, and text() makes it comparable with the string passed in.
        QTest::newRow("change administrator")
            << Op([] { return COrgInterface::change_admin("1100000002", "10006"); }) << "更换管理员成功"
            << "更换管理员失败"
            << QStringList{"PUT /grp/v1/orgs/1100000002", "GET /grp/v1/orgs", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(COrgMain::tableDef(), Cond::eq("id", 1100000002), "orgadmin"), QString("10006"));
               });
        // Deletion is sent as a PUT to the department. The membership of user 10007 must be gone
        // as well after the two fetches.
        QTest::newRow("delete department")
            << Op([] { return COrgInterface::delete_org("1100000004"); }) << "删除成功" << "删除失败"
            << QStringList{"PUT /grp/v1/orgs/1100000004", "GET /grp/v1/orgs", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) {
                   QVERIFY(!has(COrgMain::tableDef(), Cond::eq("id", 1100000004)));
                   QVERIFY(!has(COrgMember::tableDef(), Cond::eq("userid", 10007)));
               });
        // Nothing is fetched after the PUT, so the operation itself has to clear the three
        // organisation tables. They share the orgtopid column, which lets one loop check them all.
        QTest::newRow("dismiss enterprise")
            << Op([] { return COrgInterface::dismiss_org(kTop); }) << "删除成功" << "删除失败"
            << QStringList{"PUT /grp/v1/orgs/1000000001"} << Check([](ContactsFixture &) {
                   for (const TableDef *t : {&COrgMain::tableDef(), &COrgMember::tableDef(), &COrgMemberExternal::tableDef()})
                       QVERIFY(!has(*t, Cond::eq("orgtopid", kTop)));
               });
        QTest::newRow("group for a department")
            << Op([] { return COrgInterface::create_groupByOrg("1100000001"); }) << "组织创建群成功"
            << "组织创建群失败"
            << QStringList{"PUT /grp/v1/orgs/creategroup/1100000001", "GET /grp/v1/orgs", "GET /grp/v1/groups",
                           "GET /grp/v1/groupmembers"}
            << Check([](ContactsFixture &f) {
                   // The request has no fields to send, and its body is the JSON literal null, not
                   // an empty body.
                   QCOMPARE(f.log("PUT")[0].body, QByteArray("null"));
                   // Group and department refer to each other: the group has the department in
                   // orgid, the department has the group in groupid. Both sides are checked, hence
                   // the fetches of organisations and groups; the third fetch brings the members.
                   const QString group = firstText(CGroupMain::tableDef(), Cond::eq("orgid", 1100000001), "id");
                   QVERIFY(!group.isEmpty());
                   QCOMPARE(firstText(COrgMain::tableDef(), Cond::eq("id", 1100000001), "groupid"), group);
                   QVERIFY(has(CGroupMember::tableDef(), Cond::eq("groupid", group) && Cond::eq("userid", 10006)));
               });
        QTest::newRow("add organisation member")
            << Op([] {
                   return COrgMemberInterface::create_orgMember("1100000003", "赵六", "13911112222", "", "", "", "[]",
                                                                "文员");
               })
            << "组织成员添加成功" << "组织成员添加失败" << QStringList{"POST /grp/v1/orgmembers", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) {
                   // Finding the new member under department 1100000003 shows that the first
                   // argument is where the member is placed.
                   QCOMPARE(firstText(COrgMember::tableDef(), Cond::eq("musername", "赵六"), "orgid"),
                            QString("1100000003"));
               });
        // The current record is fetched first and compared with the arguments. Name and number
        // equal the stored values, so the PUT must leave them out and carry the new address. In
        // the refused run it is this first GET that fails, and no PUT may follow.
        QTest::newRow("change organisation member, name and number unchanged")
            << Op([] {
                   return COrgMemberInterface::update_orgMember(infoOf("10006"), "刘洋", "13800000005", "新地址", "",
                                                                "", "[]", "架构师");
               })
            << "组织成员修改成功" << "组织成员修改失败"
            << QStringList{R"(GET /grp/v1/orgmemberinfos/\d+)", R"(PUT /grp/v1/orgmemberinfos/\d+)",
                           "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &f) {
                   const QJsonObject body = f.log("PUT")[0].jsonBody();
                   QVERIFY(!body.contains("musername") && !body.contains("utel"));
                   QCOMPARE(body["madd"].toString(), QString("新地址"));
                   QCOMPARE(firstText(COrgMember::tableDef(), Cond::eq("userid", 10006), "orgjobs"), QString("架构师"));
               });
        // One id still goes to the collection address, unlike deleting one friend, which uses the
        // address of the record.
        QTest::newRow("delete organisation members")
            << Op([] { return COrgMemberInterface::delete_orgMember({memberOf("10008")}); }) << "删除成功"
            << "删除失败" << QStringList{"PUT /grp/v1/orgmembers", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) { QVERIFY(!has(COrgMember::tableDef(), Cond::eq("userid", 10008))); });
        // The expected requests are the same as for a deletion, so the department read back is
        // what tells a move from a delete.
        QTest::newRow("move organisation members")
            << Op([] { return COrgMemberInterface::remove_orgMember({memberOf("10008")}, "1100000001"); })
            << "移动成功" << "移动失败" << QStringList{"PUT /grp/v1/orgmembers", "GET /grp/v1/orgmembers"}
            << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(COrgMember::tableDef(), Cond::eq("userid", 10008), "orgid"),
                            QString("1100000001"));
               });
        // Removing one's own detail record takes the whole enterprise away locally. With a DELETE
        // and no fetch, the organisations and external contacts under it must be cleared by the
        // operation itself.
        QTest::newRow("delete own detail record")
            << Op([] { return COrgMemberInfoInterface::delete_orgMemberInfo(infoOf("10001")); }) << "删除成功"
            << "删除失败" << QStringList{R"(DELETE /grp/v1/orgmemberinfos/\d+)"} << Check([](ContactsFixture &) {
                   QVERIFY(!has(COrgMain::tableDef(), Cond::eq("orgtopid", kTop)));
                   QVERIFY(!has(COrgMemberExternal::tableDef(), Cond::eq("orgtopid", kTop)));
               });
        // The enterprise id comes first here, where adding an organisation member takes a
        // department id.
        QTest::newRow("add external contact")
            << Op([] {
                   return COrgMemberExternalInterface::create_orgMemberExternal(kTop, "钱七", "13977778888", "", "", "",
                                                                                "[]", "七星公司");
               })
            << "组织外部成员添加成功" << "组织外部成员添加失败"
            << QStringList{"POST /grp/v1/orgmemberexternals", "GET /grp/v1/orgmemberexternals"}
            << Check([](ContactsFixture &) { QVERIFY(!externalNamed("钱七").isEmpty()); });
        // Works like the member change: fetch, compare, send what differs. The name is new and is
        // sent, the number is unchanged and is left out. The lookup of 孙浩 succeeds on the second
        // run because the refused one renamed nothing.
        QTest::newRow("change external contact")
            << Op([] {
                   return COrgMemberExternalInterface::update_orgMemberExternal(externalNamed("孙浩"), "孙先生",
                                                                                "13900001111", "", "", "", "[]",
                                                                                "新公司名");
               })
            << "组织外部成员修改成功" << "组织外部成员修改失败"
            << QStringList{R"(GET /grp/v1/orgmemberexternals/\d+)", R"(PUT /grp/v1/orgmemberexternals/\d+)",
                           "GET /grp/v1/orgmemberexternals"}
            << Check([](ContactsFixture &f) {
                   const QJsonObject body = f.log("PUT")[0].jsonBody();
                   QCOMPARE(body["musername"].toString(), QString("孙先生"));
                   QVERIFY(!body.contains("utel"));
                   QCOMPARE(firstText(COrgMemberExternal::tableDef(), Cond::eq("musername", "孙先生"), "company"),
                            QString("新公司名"));
               });
        // The contact is found by name on each run, so it must still be stored after the refusal.
        QTest::newRow("delete external contacts")
            << Op([] { return COrgMemberExternalInterface::delete_orgMemberExternal({externalNamed("Mike Chen")}); })
            << "删除成功" << "删除失败"
            << QStringList{"PUT /grp/v1/orgmemberexternals", "GET /grp/v1/orgmemberexternals"}
            << Check([](ContactsFixture &) { QCOMPARE(externalNamed("Mike Chen"), QString()); });
        // The setting is addressed by its row id, and the fetch after the PUT is expected before
        // the row is checked.
        QTest::newRow("delete a setting")
            << Op([] { return CUsersetInterface::delete_userset(settingOf("friend", "10002", "remark")); })
            << "删除成功" << "删除失败" << QStringList{R"(PUT /sso/v1/usersets/\d+)", "GET /sso/v1/usersets"}
            << Check([](ContactsFixture &) { QCOMPARE(settingOf("friend", "10002", "remark"), QString()); });
        // Settings are fetched before the write as well as after it. The refused run therefore
        // stops at the first GET, before anything is written.
        QTest::newRow("write a remark")
            << Op([] {
                   return CUsersetInterface::update_userset("10004", "friend",
                                                            {QVariantMap{{"remark", QVariantMap{{"remark", "老赵"}}}}});
               })
            << "success" << "1"
            << QStringList{"GET /sso/v1/usersets", "POST /sso/v1/usersets", "GET /sso/v1/usersets"}
            << Check([](ContactsFixture &) {
                   QCOMPARE(firstText(CUserSet::tableDef(), Cond::eq("stiny", "10004") && Cond::eq("ssmall", "remark"),
                                      "sinfo"),
                            QString(R"({"remark": "老赵"})"));
               });
    }
    // Runs the operation twice on the same database, so the accepted run also shows that a refusal
    // leaves the operation repeatable.
    void changes()
    {
        QFETCH(Op, op);
        QFETCH(QString, success);
        QFETCH(QString, failure);
        QFETCH(QStringList, requests);
        QFETCH(Check, check);
        // Count and order must both agree. The anchored pattern has to cover the whole call: "PUT
        // /grp/v1/friends" does not accept "PUT /grp/v1/friends/7", which keeps the batch and
        // single forms apart.
        const auto matches = [&](const QStringList &calls, const QStringList &expected) {
            if (calls.size() != expected.size())
                return false;
            for (int i = 0; i < calls.size(); ++i) {
                if (!QRegularExpression(QRegularExpression::anchoredPattern(expected[i])).match(calls[i]).hasMatch())
                    return false;
            }
            return true;
        };

        const QList<QVariantMap> before = snapshot();
        DevServerFault refusal;
        refusal.result = 1;
        // One refusal is enough for the first run; with more, the second run would be refused too.
        refusal.times = 1;
        // Takes the fixed part of the first path: "PUT /grp/v1/friends/\d+" gives
        // "/grp/v1/friends/\d+" at the space and "/grp/v1/friends/" at the backslash. A path
        // without a pattern is used whole.
        QVERIFY(f.server.setFault(requests[0].split(' ')[1].split('\\')[0], refusal));
        QCOMPARE(op(), std::optional<QString>(failure));
        // Just the first expected request may be in the log: a refused change must not go on to
        // its later steps or fetch anything.
        QVERIFY2(matches(f.calls(), requests.mid(0, 1)), qPrintable(f.calls().join(", ")));
        QVERIFY(snapshot() == before);

        // Without this the refused request would stay first in the log, and checks that read
        // f.log("PUT")[0] would look at the wrong run.
        f.server.clearLog();
        QCOMPARE(op(), std::optional<QString>(success));
        QVERIFY2(matches(f.calls(), requests), qPrintable(f.calls().join(", ")));
        // A failed comparison inside the check returns from that lambda alone, so nothing that
        // depends on it may follow here.
        check(f);
    }

    // No answer, or an answer that is not JSON: nothing is reported as done
    // and nothing local is lost.
    void serviceDownKeepsLocalRows_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("drop");
        // Three of these operations remove local rows without a fetch in the table above, so a
        // missing answer could easily be taken for a success.
        const QList<QPair<const char *, Op>> ops = {
            {"delete friend", [] { return CFriendInterface::delete_friends({friendOf("10003")}); }},
            {"leave group", [] {
                 const QString group = groupNamed("周末羽毛球");
                 return CGroupMemberInterface::delete_groupmembers(group, {ownMembership(group)});
             }},
            {"dismiss enterprise", [] { return COrgInterface::dismiss_org(kTop); }},
            {"delete label", [] { return CUsersetInterface::delete_native_label("羽毛球"); }},
        };
        // Each operation gives two rows, for instance "delete friend, dropped" and "delete friend,
        // not JSON", which makes eight in total.
        for (const auto &[name, op] : ops) {
            QTest::addRow("%s, dropped", name) << op << true;
            QTest::addRow("%s, not JSON", name) << op << false;
        }
    }
    void serviceDownKeepsLocalRows()
    {
        QFETCH(Op, op);
        QFETCH(bool, drop);
        DevServerFault fault;
        fault.drop = drop;
        // The body is set just for the rows that do answer; a dropped connection delivers none.
        if (!drop)
            fault.body = "<html>502 Bad Gateway</html>";
        // The root path makes the fault apply whichever address the operation calls.
        QVERIFY(f.server.setFault("/", fault));
        const QList<QVariantMap> before = snapshot();
        // An empty optional means that no usable answer came. It differs from the failure text,
        // which reports a refusal by the service.
        QCOMPARE(op(), std::optional<QString>());
        QVERIFY(snapshot() == before);
    }

    // Kept apart from the table because success returns an id that differs from run to run, not a
    // fixed text.
    void createGroupReturnsTheNewId()
    {
        const auto id = CGroupInterface::create_group("", "", {QVariantMap{{"userid", "10005"}}});
        // Leaves the test when there is no id, so the uses of *id below are valid.
        QVERIFY(id && id->toLongLong() > 0);
        QCOMPARE(f.calls(), (QStringList{"POST /grp/v1/groups", "GET /grp/v1/groups", "GET /grp/v1/groupmembers"}));
        const QJsonObject body = f.log("POST")[0].jsonBody();
        // An empty group name is left out of the body, not sent as an empty string.
        QVERIFY(!body.contains("gname"));
        // The body lists the one member passed in; the creator is not added to it.
        QCOMPARE(body["members"].toArray().size(), 1);
        QVERIFY(has(CGroupMain::tableDef(), Cond::eq("id", *id)));
        QVERIFY(has(CGroupMember::tableDef(), Cond::eq("groupid", *id) && Cond::eq("userid", 10005)));

        // The second half needs an empty log, so that the single POST can be compared exactly.
        f.server.clearLog();
        DevServerFault refusal;
        refusal.result = 1;
        QVERIFY(f.server.setFault("/grp/v1/groups", refusal));
        // A refusal gives the text "error" where an id would stand, so a caller has to tell the
        // two apart. The groups and members must not be fetched afterwards.
        QCOMPARE(CGroupInterface::create_group("x", "", {}), std::optional<QString>("error"));
        QCOMPARE(f.calls(), QStringList{"POST /grp/v1/groups"});
    }
};

QTEST_GUILESS_MAIN(TstContactChanges)
#include "tst_contactchanges.moc"
