/*
 * Runs contact synchronisation against a local server and checks the records then held in the
 * user's database, the version stored for the collection and the query that was sent. The stored
 * version is the cursor of the next run: the request asks for greater versions, so it may advance
 * only when the answer has been applied. init() opens a fresh user database each time, but the
 * server is started once and keeps running, so serviceHolds() reads the expected values from the
 * service instead of fixing them in the test.
 */
#include "contactstestenv.h"

#include "controller/basicdata/interface/contactsclient.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "devserver.h"
#include "lib/qvhttp.h"

#include <QtTest>

namespace {

using contactsync::Outcome;

// An unknown name gives a null pointer and the callers dereference the result at once, so every
// name in a data row must be a key here.
const SyncCollection *collectionNamed(const QString &name)
{
    static const QMap<QString, const SyncCollection *> all = {
        {"friends", &contactsync::kFriends},       {"groups", &contactsync::kGroups},
        {"groupmembers", &contactsync::kGroupMembers}, {"orgs", &contactsync::kOrgs},
        {"orgmembers", &contactsync::kOrgMembers}, {"orgmemberexternals", &contactsync::kOrgMemberExternals},
        {"usersets", &contactsync::kUsersets},
    };
    return all.value(name);
}

QString servicePath(const SyncCollection &c) { return "/" + globalconst().text(c.urlKey); }

// "absent" means no entry under the key, which is different from a stored "0".
QString storedVersion(const SyncCollection &c) { return get_userkv(c.kvKey).value_or("absent"); }

QList<qint64> localIds(const SyncCollection &c)
{
    QList<qint64> out;
    for (const CRow &r : basicdata::get_all(c.table()))
        out << r.id();
    std::sort(out.begin(), out.end());
    return out;
}

QString decodedQuery(const RequestLogEntry &entry)
{
    QByteArray q = entry.query();
    // Spaces first, percent signs second: a real plus arrives encoded and appears only in the
    // second step. The other order would turn the "+0" of the filter into " 0".
    q.replace('+', ' ');
    return QUrl::fromPercentEncoding(q);
}

// What the service holds live for the caller, read with an ordinary listing.
struct Expected {
    QList<qint64> ids;
    qint64 maxVersion = 0;
};
Expected serviceHolds(const SyncCollection &c)
{
    const auto answer = CQvHttp::get_json(globalconst().text(c.urlKey) + "?nopage=Y");
    Expected e;
    for (const auto &r : answer["data"]) {
        // Mirrors what a synchronised database must not hold: deleted records and groups of gtype
        // 2. They are skipped before the maximum is taken, so their versions do not count either.
        if (r["status"] == "D" || (r.contains("gtype") && r["gtype"] == 2))
            continue;
        // An id may come as a JSON string or number; dump() gives a number's digits, so both forms
        // parse alike.
        e.ids << QString::fromStdString(r["id"].is_string() ? r["id"].get<std::string>() : r["id"].dump()).toLongLong();
        e.maxVersion = std::max<qint64>(e.maxVersion, r[c.table().versionColumn()].get<qint64>());
    }
    std::sort(e.ids.begin(), e.ids.end());
    return e;
}

// Builds a version as old as the given age: twelve digits of date and time, then a four-digit
// number. The moment 2026-01-02 03:04:05 gives 2601020304050001.
QString versionStamp(std::chrono::seconds age)
{
    return formatMoment(QvMoment(QvClock::now() - age), "%y%m%d%H%M%S") + "0001";
}

} // namespace

class TstContactSync : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QTemporaryDir m_dir;

    // Changes a record on the service directly, so the local database stays behind until the next
    // run.
    void put(const QString &path, const nlohmann::ordered_json &body)
    {
        const auto answer = CQvHttp::put_json(path, body);
        QCOMPARE(int(answer["result"].get<qint64>()), 0);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        openFreshUserDatabase(m_dir, m_server.baseUrl());
        m_server.clearFaults();
        m_server.clearLog();
    }

    void firstSynchronisationStoresEverything_data()
    {
        QTest::addColumn<QString>("collection");
        for (const char *name : {"friends", "groups", "groupmembers", "orgs", "orgmembers", "orgmemberexternals", "usersets"})
            QTest::newRow(name) << QString(name);
    }
    void firstSynchronisationStoresEverything()
    {
        QFETCH(QString, collection);
        const SyncCollection &c = *collectionNamed(collection);
        const Expected expected = serviceHolds(c);
        // Without this, an empty service would match an empty database and prove nothing.
        QVERIFY(!expected.ids.isEmpty());
        // serviceHolds() has asked the same path, and exactly one request is expected from the
        // run.
        m_server.clearLog();

        const Outcome outcome = contactsync::run(c);

        QVERIFY(outcome.ok);
        const auto log = m_server.requestLog(servicePath(c).toUtf8());
        QCOMPARE(log.size(), 1);
        QCOMPARE(decodedQuery(log[0]),
                 QString("filter={\"and\":[{\"%1\": \"+0\"}]}&nopage=Y").arg(c.table().versionColumn()));
        QCOMPARE(localIds(c), expected.ids);
        QCOMPARE(storedVersion(c), QString::number(expected.maxVersion));
        // Longer than the twelve digits of date and time, so neither "0" nor "absent" can pass.
        QVERIFY(storedVersion(c).size() > 12);
    }

    void bootstrapTableRunsAllSevenInOrder()
    {
        for (const SyncCollection *collection : contactsync::collectionsInOrder())
            contactsync::synchronise(*collection);
        QStringList paths;
        for (const RequestLogEntry &e : m_server.requestLog())
            paths << e.path();
        QCOMPARE(paths, (QStringList{"/grp/v1/friends", "/grp/v1/groups", "/grp/v1/groupmembers", "/grp/v1/orgs",
                                     "/grp/v1/orgmembers", "/grp/v1/orgmemberexternals", "/sso/v1/usersets"}));
        // A missing key counts as "0", so each collection must have stored a real version.
        for (const SyncCollection *collection : contactsync::collectionsInOrder())
            QVERIFY(get_userkv(collection->kvKey).value_or("0") != "0");
    }

    void incrementalCarriesOnlyChanges()
    {
        const SyncCollection &c = contactsync::kFriends;
        QVERIFY(contactsync::run(c).ok);
        const QString before = storedVersion(c);
        const QList<qint64> held = localIds(c);
        put(QString("grp/v1/friends/%1").arg(held[0]), {{"username", "改名"}});
        put(QString("grp/v1/friends/%1").arg(held[1]), {{"status", "D"}});
        m_server.clearLog();

        const Outcome outcome = contactsync::run(c);

        // The rename and the deletion both count as records of this answer.
        QCOMPARE(outcome.records, 2);
        const auto log = m_server.requestLog("/grp/v1/friends");
        QCOMPARE(decodedQuery(log.at(0)), QString("filter={\"and\":[{\"fver\": \"+%1\"}]}&nopage=Y").arg(before));
        QList<qint64> expectedIds = held;
        expectedIds.removeAt(1);
        QCOMPARE(localIds(c), expectedIds);
        QCOMPARE(basicdata::get_filter(c.table(), Cond::eq("id", held[0]))[0].text("username"), QString("改名"));
        QCOMPARE(storedVersion(c), QString::number(serviceHolds(c).maxVersion));
        QVERIFY(storedVersion(c).toLongLong() > before.toLongLong());
    }

    // Each row gives the inside of the answer's data array, then the ids and the version expected
    // locally. "0" means that the cursor did not move.
    void recordShapes_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("version");
        const QByteArray t = R"("ctime": "2026-01-02 03:04:05", "utime": "2026-01-02 03:04:05")";
        auto rec = [&](const QByteArray &members) { return "{" + t + ", " + members + "}"; };
        QTest::newRow("group type 2 alone is dropped")
            << "groups" << rec(R"("id": 5, "gtype": 2, "gver": 80, "status": "A")") << QList<qint64>{} << "0";
        // The dropped record's gver 80 must not become the cursor; the group that is kept gives
        // 70.
        QTest::newRow("group type 2 among others")
            << "groups" << rec(R"("id": 5, "gtype": 2, "gver": 80, "status": "A")") + ", " + rec(R"("id": 6, "gtype": 1, "gver": 70, "status": "A")")
            << QList<qint64>{6} << "70";
        QTest::newRow("jobs is dropped") << "orgmembers" << rec(R"("id": 7, "jobs": "x", "orgmver": 12, "status": "A")")
                                         << QList<qint64>{7} << "12";
        // Record 8 is complete, yet it is not stored either: one bad record refuses the whole
        // answer.
        QTest::newRow("a setting without userid fails the batch")
            << "usersets" << rec(R"("id": 8, "userid": 10001, "sver": 5, "status": "A")") + ", " + rec(R"("id": 9, "sver": 6, "status": "A")")
            << QList<qint64>{} << "0";
        // The deletion's fver 9 is ignored and the cursor stops at 5, the highest version among
        // the live records.
        QTest::newRow("D for a record not held") << "friends"
            << rec(R"("id": 10, "fver": 5, "status": "A")") + ", " + rec(R"("id": 11, "fver": 9, "status": "D")")
            << QList<qint64>{10} << "5";
        QTest::newRow("live then D leaves nothing") << "friends"
            << rec(R"("id": 12, "fver": 3, "status": "A")") + ", " + rec(R"("id": 12, "fver": 4, "status": "D")")
            << QList<qint64>{} << "0";
        QTest::newRow("a member that is no column fails") << "friends" << rec(R"("id": 13, "fver": 3, "bogus": 1)")
                                                          << QList<qint64>{} << "0";
        QTest::newRow("a time in another form fails") << "friends"
            << QByteArray(R"({"id": 14, "fver": 3, "ctime": "2026/01/02 03:04:05", "utime": "2026-01-02 03:04:05"})")
            << QList<qint64>{} << "0";
        QTest::newRow("a record without utime fails") << "friends"
            << QByteArray(R"({"id": 15, "fver": 3, "ctime": "2026-01-02 03:04:05"})") << QList<qint64>{} << "0";
        // 2^53 + 1, the first whole number a double cannot hold; a detour through one would store
        // 9007199254740992.
        QTest::newRow("64-bit versions stay exact") << "friends" << rec(R"("id": 16, "fver": 9007199254740993)")
                                                    << QList<qint64>{16} << "9007199254740993";
        // A version no 64-bit number holds is missing, never converted.
        QTest::newRow("version 1e300 is missing")
            << "friends"
            << rec(R"("id": 17, "fver": 1e300, "status": "A")") + ", " + rec(R"("id": 18, "fver": 5, "status": "A")")
            << QList<qint64>{17, 18} << "5";
        // The record itself is stored; with no usable version in the answer the cursor stays at 0.
        QTest::newRow("version of 30 digits is missing")
            << "friends" << rec(R"("id": 19, "fver": 123456789012345678901234567890, "status": "A")")
            << QList<qint64>{19} << "0";
        QTest::newRow("version -1e20 is missing") << "groups"
                                                  << rec(R"("id": 20, "gtype": 1, "gver": -1e20, "status": "A")") +
                                                         ", " + rec(R"("id": 21, "gtype": 1, "gver": 7, "status": "A")")
                                                  << QList<qint64>{20, 21} << "7";
    }
    void recordShapes()
    {
        QFETCH(QString, collection);
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, version);
        const SyncCollection &c = *collectionNamed(collection);
        DevServerFault answer;
        answer.body = R"({"result": 0, "data": [)" + data + "]}";
        QVERIFY(m_server.setFault(servicePath(c), answer));
        (void)contactsync::run(c);
        // The outcome of run() is ignored, since rows that fail and rows that succeed share these
        // checks.
        QCOMPARE(localIds(c), ids);
        QCOMPARE(storedVersion(c), version);
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("result not 0") << 0;
        QTest::newRow("answer not JSON") << 1;
        QTest::newRow("connection dropped") << 2;
        QTest::newRow("empty data") << 3;
        QTest::newRow("service down") << 4;
    }
    void failuresChangeNothing()
    {
        QFETCH(int, kind);
        const SyncCollection &c = contactsync::kFriends;
        QVERIFY(contactsync::run(c).ok);
        const QList<qint64> held = localIds(c);
        const QString version = storedVersion(c);
        // Gives the run something to do: if an answer got through, held[0] would be deleted, so an
        // unchanged list shows that nothing was applied.
        put(QString("grp/v1/friends/%1").arg(held[0]), {{"status", "D"}});
        DevServerFault fault;
        if (kind == 0)
            fault.result = 702001;
        else if (kind == 1)
            fault.body = "<html>busy</html>";
        else if (kind == 2)
            fault.drop = true;
        else if (kind == 3)
            fault.body = R"({"result": 0, "data": []})";
        // The last kind uses no fault but sends the client to an address where the server is not;
        // init() hands over m_server's address again before the next row.
        if (kind == 4)
            globalconst().set("QV_DEV_SERVER", "http://127.0.0.1:1/");
        else
            QVERIFY(m_server.setFault(servicePath(c), fault));

        (void)contactsync::run(c);

        QCOMPARE(localIds(c), held);
        QCOMPARE(storedVersion(c), version);
    }

    // A failed synchronisation gives the text a form shows; an answer that is
    // not UTF-8 is no different from any other answer the client cannot read.
    void failureTextForTheUser_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        const QString invalid = QStringLiteral("服务应答无效，请稍后重试");
        // The two bytes can never occur in UTF-8, and they sit inside otherwise well-formed JSON,
        // so the encoding alone makes this answer unreadable.
        QTest::newRow("invalid UTF-8") << QByteArray(
                                              "{\"result\": 0, \"data\": [{\"id\": 1, \"username\": \"\xff\xfe\"}]}")
                                       << -1 << invalid;
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << -1 << invalid;
        QTest::newRow("refused") << QByteArray() << 702001 << QStringLiteral("服务拒绝了请求（结果码 702001）");
    }
    void failureTextForTheUser()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(QString, text);
        const SyncCollection &c = contactsync::kFriends;
        QVERIFY(contactsync::run(c).ok);
        const QList<qint64> held = localIds(c);
        DevServerFault fault;
        fault.body = body;
        // -1 in a row means that the body alone is the fault and its result stays at the default.
        if (result >= 0)
            fault.result = result;
        QVERIFY(m_server.setFault(servicePath(c), fault));

        const Outcome outcome = contactsync::run(c);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.failure, text);
        QCOMPARE(localIds(c), held);
        // A change the service accepted, whose refresh fails, says so too.
        QCOMPARE(contactsclient::finishChange(nlohmann::ordered_json{{"result", 0}}, "grp/v1/friends", {&c}, "修改成功",
                                              "修改失败"),
                 text);
        // The same accepted change now ends in the success text, so the failure text above came
        // from the refresh alone.
        QVERIFY(m_server.clearFaults());
        QCOMPARE(contactsclient::finishChange(nlohmann::ordered_json{{"result", 0}}, "grp/v1/friends", {&c}, "修改成功",
                                              "修改失败"),
                 QStringLiteral("修改成功"));
    }

    void ageCheck_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("purged");
        QTest::newRow("91 whole days purge and reload") << 91 << true;
        QTest::newRow("90 days and some hours do not") << 90 << false;
    }
    void ageCheck()
    {
        QFETCH(int, days);
        QFETCH(bool, purged);
        const SyncCollection &c = contactsync::kFriends;
        const QList<qint64> live = serviceHolds(c).ids;
        // A record the service does not have: no answer mentions it, so a purge alone can remove
        // it.
        basicdata::save({[] {
                            CFriendMain stale;
                            stale.set("id", 999999);
                            stale.set("fver", 5);
                            stale.set("status", "A");
                            return stale;
                        }()},
                        c.table());
        // Three hours past the whole days keep the age clear of the limit while the test runs: 24
        // * 91 + 3 = 2187 hours purges, 24 * 90 + 3 = 2163 does not.
        const QString old = versionStamp(std::chrono::hours(24 * days + 3));
        set_userkv(c.kvKey, old);

        const Outcome outcome = contactsync::run(c);

        QCOMPARE(outcome.purged, purged);
        const auto log = m_server.requestLog("/grp/v1/friends");
        // serviceHolds() also left a request in the log, so the run's own is the last. After a
        // purge it starts again from 0.
        QCOMPARE(decodedQuery(log.last()),
                 QString("filter={\"and\":[{\"fver\": \"+%1\"}]}&nopage=Y").arg(purged ? "0" : old));
        QCOMPARE(localIds(c).contains(999999), !purged);
        for (qint64 id : live)
            QVERIFY(localIds(c).contains(id));
        QCOMPARE(storedVersion(c), QString::number(serviceHolds(c).maxVersion));
    }

    void purgeWaitsForTheAnswer()
    {
        const SyncCollection &c = contactsync::kFriends;
        QVERIFY(contactsync::run(c).ok);
        const QList<qint64> held = localIds(c);
        // Old enough to make a purge due. As the connection drops, records and cursor must both
        // survive: deleting before the answer arrives would leave the user with nothing.
        const QString old = versionStamp(std::chrono::hours(24 * 100));
        set_userkv(c.kvKey, old);
        DevServerFault fault;
        fault.drop = true;
        QVERIFY(m_server.setFault(servicePath(c), fault));
        (void)contactsync::run(c);
        QCOMPARE(localIds(c), held);
        QCOMPARE(storedVersion(c), old);
    }

    void invalidStoredTimestampRequestsNothing()
    {
        const SyncCollection &c = contactsync::kFriends;
        // Read as a date, this is month 13, day 99. The run must stop before it sends anything and
        // leave the value alone instead of falling back to 0.
        set_userkv(c.kvKey, "261399000000001");
        (void)contactsync::run(c);
        QVERIFY(m_server.requestLog("/grp/v1/friends").isEmpty());
        QCOMPARE(storedVersion(c), QString("261399000000001"));
    }
};

QTEST_GUILESS_MAIN(TstContactSync)
#include "tst_contactsync.moc"
