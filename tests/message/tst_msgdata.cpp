// The row helpers of the messages table on the user database.
#include "base/globalconst.h"
#include "model/initdb.h"
#include "model/message/cmsgmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills a row in memory; nothing reaches the database until msgdata::save() is given it.
CMsgMain message(qint64 id, int fid, int tid, const QString &con, const QString &status)
{
    CMsgMain row;
    row.set("id", id);
    row.set("fid", fid);
    row.set("tid", tid);
    row.set("con", con);
    row.set("status", status);
    return row;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
QStringList contents(const std::vector<CMsgMain> &rows)
{
    QStringList out;
    for (const CMsgMain &row : rows)
        out << row.text("con");
    return out;
}

} // namespace

// Each test works on a database file in a directory of its own, so the tables start empty and ids
// can be reused between tests.
class TestMsgData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void savesReadsAndDeletesWithBoundValues();
    void emptyTableAndRefusals();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMsgData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The reset comes first because it would undo the two settings below, and both must stand
    // before init_db_user() opens the database. The directory u10001 matches the user id set here.
    globalconst().resetToBuiltins();
    globalconst().set("CURRENT_USER_USERID", "10001");
    globalconst().set("DB_QVUDATA", m_dir->path() + "/u%s/qvudata.db");
    QDir().mkpath(m_dir->path() + "/u10001");
    init_db_user();
}

void TestMsgData::savesReadsAndDeletesWithBoundValues()
{
    // Texts that would break a statement built by pasting values stay plain data.
    const QString hostile = QStringLiteral("x'); DROP TABLE msgmain; --");
    msgdata::save(message(3, 10001, 10002, QStringLiteral("你好"), "S"));
    msgdata::save(message(1, 10002, 10001, hostile, "R"));
    msgdata::save(message(7, 10001, 10003, QStringLiteral("50% _off_"), "S"));

    // The ids were saved as 3, 1, 7 and come back in that order, not sorted by id.
    QCOMPARE(contents(msgdata::get_all()), (QStringList{"你好", hostile, "50% _off_"}));
    QCOMPARE(contents(msgdata::get_filter(Cond::eq("fid", 10001), "id")), (QStringList{"你好", "50% _off_"}));
    QCOMPARE(contents(msgdata::get_filter(Cond::eq("con", hostile))), QStringList{hostile});
    // Taken as a wildcard, the % would match all three rows; as plain text it is found in one.
    QCOMPARE(contents(msgdata::get_filter(Cond::contains("con", "%"))), QStringList{"50% _off_"});

    const auto top = msgdata::get_max("id");
    QVERIFY(top);
    // The whole row with the largest value is returned, not just the number. By tid the largest is
    // 10003, which is again the row with id 7.
    QCOMPARE(top->id(), 7);
    QCOMPARE(msgdata::get_max("tid")->text("con"), QStringLiteral("50% _off_"));

    // Removes ids 3 and 7 and leaves the received message with id 1.
    msgdata::delete_all(Cond::eq("status", "S"));
    const auto left = msgdata::get_all();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().id(), 1);
    QCOMPARE(left.front().number("fid"), 10002);
    QCOMPARE(left.front().text("status"), QStringLiteral("R"));
}

void TestMsgData::emptyTableAndRefusals()
{
    QVERIFY(msgdata::get_all().empty());
    // With no rows there is no maximum, and the result tests as false instead of holding an empty
    // row.
    QVERIFY(!msgdata::get_max("id"));
    msgdata::save(message(1, 1, 2, "a", "S"));
    // The same id again fails and leaves the stored row alone.
    bool refused = false;
    try {
        msgdata::save(message(1, 3, 4, "b", "S"));
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(contents(msgdata::get_all()), QStringList{"a"});
    // A column that is not the table's is refused before any SQL is made.
    refused = false;
    // Only UnknownColumnError is caught, so an error from the database itself would not pass for
    // the refusal.
    try {
        (void)msgdata::get_max("id; DROP TABLE msgmain");
    } catch (const UnknownColumnError &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(msgdata::get_all().size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestMsgData)
#include "tst_msgdata.moc"
