/*
 * Writes labels, remarks and stars through CUsersetInterface and checks what is stored afterwards.
 * A label lives in two places, the subject's own list and the catalogue of its kind, friend or
 * group, so many checks look at both. init() prepares the data again before each function and data
 * row, so a test may alter it freely. Lists are compared as JSON text, so label order counts.
 */
#include "contactsfixture.h"

#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cusersetinterface.h"

// Demo settings: friend 10003 carries ["同事", "羽毛球"], friend 10004
// ["羽毛球"], the friends' catalogue ["同事", "羽毛球"]; one group carries
// ["工作"], the groups' catalogue ["工作"].
class TstContactLabels : public QObject {
    Q_OBJECT
private:
    ContactsFixture f;

    // The list replaces the subject's former one. Labels new to the kind join its catalogue, but
    // one merely left out stays there; naming it in isDel lets the catalogue drop it once no other
    // subject carries it.
    static std::optional<QString> setLabels(const QString &subject, const QStringList &labels,
                                            const QString &isDel = QString(), const QString &sbig = "friend")
    {
        return CUsersetInterface::update_userset(subject, sbig, {QVariantMap{{"label", labels}}}, isDel);
    }

    // Counts no other methods. deleteLabel() does not clear the log first, so its rows without
    // writes need a log free of PUT and POST when setUp() returns.
    int writes()
    {
        return f.log("PUT").size() + f.log("POST").size();
    }

private Q_SLOTS:
    void init() { QVERIFY2(f.setUp(), qPrintable(f.server.errorString())); }

    // The first save creates the remark record; the second must change that same record, so the id
    // stays.
    void remarkIsAddedThenChangedInPlace()
    {
        const QVariantList remark = {QVariantMap{{"remark", QVariantMap{{"remark", "老赵"}}}}};
        QCOMPARE(CUsersetInterface::update_userset("10004", "friend", remark), std::optional<QString>("success"));
        const QString id = CUsersetInterface::get_one_native("10004", "friend", "remark").value(0).toMap()["id"].toString();
        QVERIFY(!id.isEmpty());
        // '+' must become a space before percent-decoding, since fromPercentEncoding() leaves plus
        // signs alone and the expected text has a space.
        QByteArray query = f.log("GET")[0].query();
        query.replace('+', ' ');
        QVERIFY2(QUrl::fromPercentEncoding(query).contains(R"({"sbig": "friend"})"), query.constData());

        const QVariantList again = {QVariantMap{{"remark", QVariantMap{{"remark", "赵总"}}}}};
        QCOMPARE(CUsersetInterface::update_userset("10004", "friend", again), std::optional<QString>("success"));
        const QVariantList stored = CUsersetInterface::get_one_native("10004", "friend", "remark");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].toMap()["id"].toString(), id);
        QCOMPARE(CFriendInterface::get_native_friendByFuserid("10004")->value("username").toString(), QString("赵总"));
    }

    // A group id equal to a friend's user id addresses the group's own record.
    void subjectKindSeparatesEqualIds()
    {
        QCOMPARE(setLabels("10003", {"群标签"}, QString(), "group"), std::optional<QString>("success"));
        QCOMPARE(labelsOf("friend", "10003"), QString(R"(["同事", "羽毛球"])"));
        QCOMPARE(labelsOf("group", "10003"), QString(R"(["群标签"])"));
        QCOMPARE(catalogueOf("group"), QString(R"(["工作", "群标签"])"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "羽毛球"])"));
    }

    void firstLabelCreatesTheCatalogue()
    {
        // With the catalogue record itself gone, the next save has to create one. It holds just
        // that save's labels, 甲 and 乙; the earlier 工作 does not return.
        QCOMPARE(CUsersetInterface::delete_userset(
                     firstText(CUserSet::tableDef(), Cond::eq("sbig", "group") && Cond::eq("ssmall", "alllabel"), "id")),
                 std::optional<QString>("删除成功"));
        QCOMPARE(catalogueOf("group"), QString("absent"));
        QCOMPARE(setLabels("4000099", {"甲", "乙"}, QString(), "group"), std::optional<QString>("success"));
        QCOMPARE(catalogueOf("group"), QString(R"(["甲", "乙"])"));
    }

    // "0" is a value to store, not a sign of a missing setting.
    void starZeroIsWritten()
    {
        QCOMPARE(CUsersetInterface::update_userset("10002", "friend", {QVariantMap{{"userstar", "0"}}}),
                 std::optional<QString>("success"));
        QCOMPARE(CUsersetInterface::get_one_native("10002", "friend", "userstar")[0].toMap()["sinfo"].toString(),
                 QString("0"));
    }

    // The new name goes first in each carrier's list. get_native_labels() gives the friends'
    // labels and then the groups', hence 工作 at the end.
    void renameKeepsOtherLabelsAndMovesTheCatalogue()
    {
        QCOMPARE(CUsersetInterface::update_native_label({"10003", "10004"}, "羽毛球", "球友"),
                 std::optional<QString>("success"));
        QCOMPARE(labelsOf("friend", "10003"), QString(R"(["球友", "同事"])"));
        QCOMPARE(labelsOf("friend", "10004"), QString(R"(["球友"])"));
        QCOMPARE(CUsersetInterface::get_native_labels(), (QStringList{"同事", "球友", "工作"}));
    }

    // The ids are the label's complete membership: 10004 is not among them and loses 羽毛球, its only
    // label, so its setting disappears instead of becoming an empty list.
    void editingMembersWithoutRenameKeepsTheLabel()
    {
        QCOMPARE(CUsersetInterface::update_native_label({"10003"}, "羽毛球", "羽毛球"),
                 std::optional<QString>("success"));
        QCOMPARE(labelsOf("friend", "10003"), QString(R"(["羽毛球", "同事"])"));
        QCOMPARE(labelsOf("friend", "10004"), QString("absent"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "羽毛球"])"));
    }

    // After the first call 10003 still carries 羽毛球, so the catalogue keeps it; the second call
    // takes it from its last carrier.
    void takingALabelOffOneSubjectKeepsItForTheOthers()
    {
        QCOMPARE(setLabels("10004", {"新"}, "羽毛球"), std::optional<QString>("success"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "羽毛球", "新"])"));
        QCOMPARE(setLabels("10003", {"同事"}, "羽毛球"), std::optional<QString>("success"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "新"])"));
    }

    void deleteLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("friend3");
        QTest::addColumn<QString>("friend4");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<bool>("writes");
        QTest::newRow("carried by two friends") << "羽毛球" << R"(["同事"])" << "absent" << R"(["同事"])" << true;
        QTest::newRow("part of another name is absent") << "羽毛" << R"(["同事", "羽毛球"])" << R"(["羽毛球"])"
                                                        << R"(["同事", "羽毛球"])" << false;
        QTest::newRow("never used") << "不存在" << R"(["同事", "羽毛球"])" << R"(["羽毛球"])"
                                    << R"(["同事", "羽毛球"])" << false;
    }
    // Deleting a label nobody carries reports "success" too, but sends no change.
    void deleteLabel()
    {
        QFETCH(QString, label);
        QCOMPARE(CUsersetInterface::delete_native_label(label), std::optional<QString>("success"));
        QTEST(labelsOf("friend", "10003"), "friend3");
        QTEST(labelsOf("friend", "10004"), "friend4");
        QTEST(catalogueOf("friend"), "catalogue");
        QTEST(writes() > 0, "writes");
    }

    void labelOnlyInTheCatalogueIsRemovedFromIt()
    {
        QCOMPARE(setLabels("10004", {"羽毛球", "旧"}), std::optional<QString>("success"));
        // Drops 旧 without naming it in isDel, which leaves it in the catalogue with no carrier.
        QCOMPARE(setLabels("10004", {"羽毛球"}), std::optional<QString>("success"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "羽毛球", "旧"])"));
        QCOMPARE(CUsersetInterface::delete_native_label("旧"), std::optional<QString>("success"));
        QCOMPARE(catalogueOf("friend"), QString(R"(["同事", "羽毛球"])"));
    }

    // 同事们 begins with 同事, so a substring match would wrongly touch 10004.
    void renameMatchesTheLabelExactly()
    {
        QCOMPARE(setLabels("10004", {"同事们"}), std::optional<QString>("success"));
        QCOMPARE(CUsersetInterface::update_native_label({"10003"}, "同事", "伙伴"), std::optional<QString>("success"));
        QCOMPARE(labelsOf("friend", "10003"), QString(R"(["伙伴", "羽毛球"])"));
        QCOMPARE(labelsOf("friend", "10004"), QString(R"(["同事们"])"));
    }

    // A refused write inside a label operation is reported, not "success".
    void failedInnerWriteIsReported_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("settings change refused") << "PUT";
        QTest::newRow("settings look-up refused") << "GET";
    }
    void failedInnerWriteIsReported()
    {
        QFETCH(QString, method);
        DevServerFault refusal;
        refusal.result = 7;
        refusal.times = 1;
        if (method == "PUT") {
            // Let the look-ups through: the first PUT is the change.
            QCOMPARE(setLabels("10005", {"临时"}), std::optional<QString>("success"));
            f.server.clearLog();
            // The trailing slash aims the refusal at a single record's address, so look-ups on the
            // collection are still answered.
            QVERIFY(f.server.setFault("/sso/v1/usersets/", refusal)); // the record deletion
        } else {
            QVERIFY(f.server.setFault("/sso/v1/usersets", refusal));
        }
        // Taken after the preparing save, so a difference at the end can come only from the
        // refused operation.
        const QList<QVariantMap> before = snapshot();
        const auto result = method == "PUT" ? CUsersetInterface::delete_native_label("临时")
                                            : CUsersetInterface::update_native_label({"10003"}, "羽毛球", "球");
        QVERIFY(result.has_value());
        QVERIFY(*result != "success");
        QVERIFY(snapshot() == before);
    }

    void listingLeavesOutSubjectsNotStored()
    {
        const QVariantList before = CUsersetInterface::get_native_friendOrGroupBylabel("羽毛球");
        QCOMPARE(before.size(), 2);
        QCOMPARE(before[0].toMap()["type"].toString(), QString("label_f"));
        QCOMPARE(before[0].toMap()["name"].toString(), QString("李明"));
        // The friend record goes but the label setting stays, so the label now names a subject
        // that is not stored.
        basicdata::delete_all(CFriendMain::tableDef(), Cond::eq("fuserid", 10003));
        const QVariantList after = CUsersetInterface::get_native_friendOrGroupBylabel("羽毛球");
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].toMap()["id"].toString(), QString("10004"));
        QCOMPARE(CUsersetInterface::get_native_friendOrGroupBylabel("工作")[0].toMap()["type"].toString(),
                 QString("label_g"));
    }
};

// Creates a QCoreApplication, so no display is needed. The .moc include must follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstContactLabels)
#include "tst_contactlabels.moc"
