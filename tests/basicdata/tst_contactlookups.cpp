/*
 * Reads friends, groups, enterprises, users and regions back through their interfaces and compares
 * order, grouping, marks and request counts with the demo account. The data is prepared once for
 * the whole class, so the user description that users() changes stays changed for the functions
 * after it. groupsText() and names() flatten the returned variant lists into strings, so one
 * comparison covers both content and order.
 */
#include "contactsfixture.h"

#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cgroupinterface.h"
#include "controller/basicdata/interface/corginterface.h"
#include "controller/basicdata/interface/corgmemberexternalinterface.h"
#include "controller/basicdata/interface/corgmemberinterface.h"
#include "controller/basicdata/interface/cregioninterface.h"
#include "controller/basicdata/interface/cuserinterface.h"

namespace {

// "initial: name name …" per group.
QStringList groupsText(const QVariantList &groups, const char *nameKey)
{
    QStringList out;
    for (const QVariant &g : groups) {
        QStringList names;
        // Names are joined by a space, so one with a space of its own looks like two: "M: Mike
        // Chen" is a single entry.
        for (const QVariant &e : g.toMap()["groupvalue"].toList())
            names << e.toMap()[nameKey].toString();
        out << g.toMap()["groupname"].toString() + ": " + names.join(' ');
    }
    return out;
}

QStringList names(const QVariantList &entries, const char *key)
{
    QStringList out;
    for (const QVariant &e : entries)
        out << e.toMap()[key].toString();
    return out;
}

} // namespace

// The demo account: twelve friends (10002 remarked 芳姐 and starred, 10003
// starred, 10004 star "0"), the enterprise 1000000001 administered by the
// user with departments administered by others.
class TstContactLookups : public QObject {
    Q_OBJECT
private:
    ContactsFixture f;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(f.setUp(), qPrintable(f.server.errorString())); }

    // Starred friends appear twice, under their initial and in the closing group, so the groups
    // show 14 names while the count is 12. 芳姐 is filed by her remark, 重庆办事处 by the reading of 重
    // that starts with C, and a leading digit goes to "#".
    void friendsGroupedByInitialThenStarred()
    {
        QCOMPARE(groupsText(CFriendInterface::get_native_friends(), "username"),
                 (QStringList{"#: 3号会议室", "C: 陈静 重庆办事处", "F: 芳姐", "H: 黄磊", "L: 李明 刘洋 Lucy",
                              "W: 吴敏", "Y: 杨帆", "Z: 赵强 周杰", "标星好友: 芳姐 李明"}));
        QCOMPARE(CFriendInterface::get_friends_count(), 12);
    }

    void friendSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("telephone fragment") << "1380000000" << QStringList{"芳姐", "李明", "赵强", "陈静", "刘洋",
                                                                          "杨帆", "黄磊", "周杰", "吴敏"};
        // The friend's own name still finds her, though the result shows the remark in its place.
        QTest::newRow("own name under a remark") << "王芳" << QStringList{"芳姐"};
        QTest::newRow("remark") << "芳姐" << QStringList{"芳姐"};
        QTest::newRow("Latin letters ignore case") << "lucy" << QStringList{"Lucy"};
        // As an SQL LIKE wildcard, "%" would match every friend; taken literally it matches none
        // of them.
        QTest::newRow("wildcards are literal") << "%" << QStringList{};
        QTest::newRow("quotes are literal") << "\"'" << QStringList{};
    }
    void friendSearch()
    {
        QFETCH(QString, text);
        QTEST(names(CFriendInterface::get_native_friends(text), "username"), "found");
    }

    void friendDetails()
    {
        // The default look-up takes the record's own id, not the user id, so it is fetched first.
        const QString id = firstText(CFriendMain::tableDef(), Cond::eq("fuserid", 10003), "id");
        const auto byId = CFriendInterface::get_native_friendByID(id);
        QVERIFY(byId);
        QCOMPARE(byId->value("label").toStringList(), (QStringList{"同事", "羽毛球"}));
        QCOMPARE(byId->value("userstar").toString(), QString("1"));
        QVERIFY(byId->contains("groupid"));
        const auto byUser = CFriendInterface::get_native_friendByFuserid("10003");
        // The look-up by user id gives the same labels but leaves out userstar and groupid.
        QVERIFY(byUser && !byUser->contains("userstar") && !byUser->contains("groupid"));
        QCOMPARE(byUser->value("label"), byId->value("label"));
        QCOMPARE(CFriendInterface::get_native_friendByID("10002", "fuserid")->value("username").toString(),
                 QString("芳姐"));
        // The second argument names the column to search; an unknown column or an empty id gives
        // no value.
        QVERIFY(!CFriendInterface::get_native_friendByID(id, "bogus"));
        QVERIFY(!CFriendInterface::get_native_friendByID(""));
    }

    void groups()
    {
        QCOMPARE(names(CGroupInterface::get_native_groups(), "gname"), (QStringList{"产品研发群", "周末羽毛球"}));
        QCOMPARE(names(CGroupInterface::get_native_groups("羽毛"), "gname"), QStringList{"周末羽毛球"});
        const QString id = firstText(CGroupMain::tableDef(), Cond::eq("gname", "产品研发群"), "id");
        QCOMPARE(CGroupInterface::get_native_groupByID(id)->value("label").toStringList(), QStringList{"工作"});
        QVERIFY(!CGroupInterface::get_native_groupByID("1"));
    }

    // The enterprise and its three direct departments are marked "Y", while the department below
    // 1100000001 and 李明, the first member listed there, are marked "N".
    void administrationMarks()
    {
        const QVariantList orgs = COrgInterface::get_native_orgs();
        QCOMPARE(orgs.size(), 1);
        QCOMPARE(orgs[0].toMap()["isadmin"].toString(), QString("Y"));
        const QVariantMap top = COrgInterface::get_native_subsByID("1000000001");
        QCOMPARE(names(top["orgs"].toList(), "orgname"), (QStringList{"研发中心", "市场部", "行政部"}));
        QCOMPARE(names(top["orgs"].toList(), "isadmin"), (QStringList{"Y", "Y", "Y"}));
        const QVariantMap dept = COrgInterface::get_native_subsByID("1100000001");
        QCOMPARE(names(dept["orgs"].toList(), "isadmin"), QStringList{"N"});
        QCOMPARE(groupsText(dept["members"].toList(), "musername"), (QStringList{"L: 李明 刘洋"}));
        QCOMPARE(dept["members"].toList()[0].toMap()["groupvalue"].toList()[0].toMap()["isadmin"].toString(),
                 QString("N"));
        QVERIFY(COrgInterface::get_native_subsByID("1100000004").contains("members"));
        // A department without sub-departments has no "orgs" key at all, not an empty list, so
        // callers must test for the key; an unknown id gives an empty map.
        QVERIFY(!COrgInterface::get_native_subsByID("1100000004").contains("orgs"));
        QVERIFY(COrgInterface::get_native_subsByID("42").isEmpty());
        QCOMPARE(COrgInterface::get_orgs_count(), 1);
    }

    void externalContactsGrouped()
    {
        // The two-character surname 欧阳 is filed under O, and a Latin name under its first letter.
        QCOMPARE(groupsText(COrgMemberExternalInterface::get_native_sub_memberExternalsByID("1000000001"), "musername"),
                 (QStringList{"M: Mike Chen", "O: 欧阳娜娜", "S: 孙浩"}));
    }

    void memberWithDetailRecord()
    {
        const QString id = firstText(COrgMember::tableDef(), Cond::eq("userid", 10006), "id");
        const auto member = COrgMemberInterface::get_native_orgMemberByID(id);
        QVERIFY(member);
        QCOMPARE(member->value("musername").toString(), QString("刘洋"));
        // The telephone list is JSON text compared as a whole, so key order and spacing count too.
        QCOMPARE(member->value("mtellist").toString(), QString(R"([{"phone":"13800000005","phoneType":"手机"}])"));
        QVERIFY(!COrgMemberInterface::get_native_orgMemberByID("1"));
    }

    void users()
    {
        QCOMPARE(CUserInterface::get_online_userByID("10003")->value("username").toString(), QString("李明"));
        QCOMPARE(CUserInterface::get_online_userByUTEL("13800000002")->value("id").toLongLong(), 10003);
        QVERIFY(!CUserInterface::get_online_userByUTEL("13000000000"));
        // Cleared so that calls() shows the update alone: one PUT, with no look-up before or after
        // it.
        f.server.clearLog();
        QCOMPARE(CUserInterface::update_online_userInfo({{"userdesc", "签名"}, {"sex", "2"}}),
                 std::optional<QString>("success"));
        QCOMPARE(f.calls(), QStringList{"PUT /sso/v1/users"});
        // The update carried no user id, yet the change must show on user 10001.
        QCOMPARE(CUserInterface::get_online_userByID("10001")->value("userdesc").toString(), QString("签名"));
        DevServerFault refusal;
        refusal.result = 3;
        refusal.times = 1;
        QVERIFY(f.server.setFault("/sso/v1/users", refusal));
        // A refusal comes back as the text "error", not as an empty optional.
        QCOMPARE(CUserInterface::update_online_userInfo({{"userdesc", "x"}}), std::optional<QString>("error"));
    }

    void regions_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QStringList>("cities");
        // The exact number of requests a look-up may cost: none for Hong Kong, two for a
        // municipality and one for an ordinary province.
        QTest::addColumn<int>("requests");
        QTest::newRow("Hong Kong is its own city") << "810000" << QStringList{"香港特别行政区"} << 0;
        QTest::newRow("municipality lists districts") << "110000" << QStringList{"东城区", "西城区", "朝阳区"} << 2;
        QTest::newRow("province lists cities") << "440000" << QStringList{"广州市", "深圳市"} << 1;
    }
    void regions()
    {
        QFETCH(QString, province);
        // Earlier rows share the server, so their requests must go before the count starts.
        f.server.clearLog();
        const auto cities = CRegionInterface::get_online_getCitys(province);
        QVERIFY(cities);
        QTEST(names(*cities, "name"), "cities");
        QTEST(int(f.calls().size()), "requests");
    }

    void provinces()
    {
        const auto provinces = CRegionInterface::get_online_getProvince();
        QVERIFY(provinces && names(*provinces, "name").contains("广东省"));
        // An unknown province code gives no value instead of an empty list.
        QVERIFY(!CRegionInterface::get_online_getCitys("999999"));
    }
};

QTEST_GUILESS_MAIN(TstContactLookups)
#include "tst_contactlookups.moc"
