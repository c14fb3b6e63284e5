/*
 * Exercises local storage of contact rows with no service behind it: the created schema, batch
 * saving, lookups, and the grouping of names by initial. Qt Test calls init() before each test
 * function and data row, so the storage tests start from an empty database and can reuse small
 * ids. The tests build rows with friendRow() and mostly compare results as id lists, which checks
 * both content and order.
 */
#include "contactstestenv.h"

#include "controller/basicdata/interface/contactgrouping.h"

#include <QtTest>

namespace {

// Fills a CFriendMain and hands it back as a CRow, the type a batch is made of. Status defaults to
// "A"; the tests pass "D" to ask save for a deletion.
CRow friendRow(qint64 id, const QString &name, qint64 version, const QString &status = "A")
{
    CFriendMain row;
    row.set("id", id);
    row.set("username", name);
    row.set("fver", version);
    row.set("status", status);
    return std::move(row);
}

// Keeps the order of the rows, so comparing the result also checks how a query sorted them.
QList<qint64> ids(const std::vector<CRow> &rows)
{
    QList<qint64> out;
    for (const CRow &r : rows)
        out << r.id();
    return out;
}

} // namespace

class TstBasicdataRows : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object; openFreshUserDatabase() makes a separate folder in it for
    // each test.
    QTemporaryDir m_dir;
    const TableDef &friends() { return CFriendMain::tableDef(); }

private Q_SLOTS:
    // The empty address makes openFreshUserDatabase() skip its two development service settings.
    void init() { openFreshUserDatabase(m_dir, QString()); }

    void schemaHasTwelveTablesWithDeclaredColumns()
    {
        const auto columns = sessionQvudata()->run([](SQLite::Database &db) {
            QMap<QString, QStringList> out;
            SQLite::Statement q(db, "SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                                    "WHERE m.type = 'table' ORDER BY m.name, p.cid");
            while (q.executeStep())
                out[QString::fromStdString(q.getColumn(0).getString())]
                    << QString::fromStdString(q.getColumn(1).getString() + " " + q.getColumn(2).getString());
            return out;
        });
        for (const TableDef *table : basicdataTables()) {
            QStringList expected;
            for (const ColumnDef &c : table->columns()) {
                // A type that is none of the three named ones falls through to VARCHAR with its
                // declared length, so a length of 50 gives "VARCHAR(50)".
                QString type = c.type == ColumnType::BigInt    ? "BIGINT"
                               : c.type == ColumnType::Integer ? "INTEGER"
                               : c.type == ColumnType::DateTime ? "DATETIME"
                                                                : QString("VARCHAR(%1)").arg(c.length);
                expected << QString("%1 %2").arg(c.name, type);
            }
            QCOMPARE(columns.value(table->name()), expected);
        }
        // Pins one column by a literal. The loop takes its expectation from the table definitions,
        // so it would follow a change made there; this line would not.
        QCOMPARE(columns.value("orgenterprise").at(9), QString("calsssid INTEGER"));
        // The loop visits just what basicdataTables() returns, so a table dropped from that list
        // shows up here.
        QCOMPARE(basicdataTables().size(), size_t(12));
    }

    // Saving an id that exists updates the columns that are set and leaves the others as they
    // were.
    void saveFollowsTheBatchRules()
    {
        // The two rows of this batch set different columns: the first has a utel, the second has
        // none.
        CRow full = friendRow(1, "甲", 10);
        full.set("utel", "13800000001");
        basicdata::save({full, friendRow(2, "乙", 11)}, friends());
        CFriendMain partial;
        partial.set("id", 1);
        partial.set("username", "甲改");
        basicdata::save({partial}, friends());
        const auto rows = basicdata::get_all(friends());
        QCOMPARE(ids(rows), (QList<qint64>{1, 2}));
        QCOMPARE(rows[0].text("username"), QString("甲改"));
        QCOMPARE(rows[0].text("utel"), QString("13800000001")); // kept
        QCOMPARE(rows[0].number("fver"), 10);

        // "D" for an id not stored is no error; live then "D" of one id leaves nothing.
        basicdata::save({friendRow(99, "", 12, "D"), friendRow(3, "丙", 13), friendRow(3, "", 14, "D")}, friends());
        QCOMPARE(ids(basicdata::get_all(friends())), (QList<qint64>{1, 2}));
        // An empty batch is accepted and leaves the two stored rows in place.
        basicdata::save({}, friends());
        QCOMPARE(basicdata::get_count(friends(), "id"), 2);
    }

    // A batch is stored whole or not at all: row 2 is valid and comes first, yet it must not
    // survive the exception caused by the group row after it.
    void failingBatchStoresNothing()
    {
        basicdata::save({friendRow(1, "甲", 10)}, friends());
        CGroupMain foreign;
        foreign.set("id", 7);
        QVERIFY_EXCEPTION_THROWN(basicdata::save({friendRow(2, "乙", 11), foreign}, friends()), std::exception);
        QCOMPARE(ids(basicdata::get_all(friends())), (QList<qint64>{1}));
        basicdata::save({friendRow(3, "丙", 12)}, friends()); // the session stays usable
        QCOMPARE(basicdata::get_count(friends(), "id"), 2);
    }

    void lookUps()
    {
        // With no rows there is no maximum, which comes back as an empty optional.
        QVERIFY(!basicdata::get_max(friends(), "fver").has_value());
        basicdata::save({friendRow(5, "b%c", 30), friendRow(4, "abc", 50), friendRow(6, "a_c", 40)}, friends());
        // get_max returns the whole row holding the largest value: fver 50 belongs to id 4.
        QCOMPARE(basicdata::get_max(friends(), "fver")->id(), 4);
        // Percent sign and underscore are wildcards in SQL LIKE. Taken as such, either search
        // would return all three rows instead of the one that contains the character.
        QCOMPARE(ids(basicdata::get_filter(friends(), Cond::contains("username", "%"))), (QList<qint64>{5}));
        QCOMPARE(ids(basicdata::get_filter(friends(), Cond::contains("username", "_"))), (QList<qint64>{6}));
        // Matching ignores case, so "C" finds all three names, and sorting by id gives 4, 5, 6
        // although 5 was saved first.
        QCOMPARE(ids(basicdata::get_filter(friends(), Cond::contains("username", "C"), "id")), (QList<qint64>{4, 5, 6}));
        // Versions 40 and 50 pass the condition, and ascending fver puts "a_c" before "abc".
        QCOMPARE(basicdata::get_filter_column(friends(), "username", Cond::gt("fver", 35), "fver"),
                 (QVariantList{"a_c", "abc"}));
        // No row has a utel, so counting that column gives 0 although three rows are stored.
        QCOMPARE(basicdata::get_count_filter(friends(), "utel", Cond()), 0);
        basicdata::delete_all(friends(), Cond::gt("fver", 35));
        QCOMPARE(ids(basicdata::get_all(friends())), (QList<qint64>{5}));
        // A misspelt column must raise an error, not pass for an empty result.
        QVERIFY_EXCEPTION_THROWN((void)basicdata::get_filter(friends(), Cond::eq("nosuch", 1)), UnknownColumnError);
    }

    void pinyinInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("han") << "张三" << "Z";
        QTest::newRow("han read in context") << "重庆" << "C";
        // Spellings are remembered by the leading characters read together,
        // never by the first one alone.
        QTest::newRow("same first character alone") << "重" << "Z";
        // Runs after 重庆 in the same process, so a spelling remembered under 重 alone would give C
        // here.
        QTest::newRow("same first character, other word") << "重要" << "Z";
        QTest::newRow("han run then digits") << "重庆2号" << "C";
        QTest::newRow("han run then latin") << "重庆Bob" << "C";
        QTest::newRow("lower-case latin") << "alice" << "A";
        QTest::newRow("upper-case latin") << "Bob" << "B";
        // The leading character decides: a digit goes under "#" even when Chinese characters
        // follow.
        QTest::newRow("digit") << "3号会议室" << "#";
        QTest::newRow("empty") << "" << "#";
        QTest::newRow("punctuation") << "_x" << "#";
    }
    void pinyinInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // The leading :: picks the free function; without it the name would mean this test slot.
        QCOMPARE(::pinyinInitial(name), initial);
    }

    void groupingIsStableByInitial()
    {
        std::vector<QVariantMap> entries;
        for (const char *name : {"张三", "3号", "alice", "赵六", "Anna"})
            entries.push_back({{"username", QString::fromUtf8(name)}});
        // Groups come out with "#" first and then by letter, while the entries of a group keep
        // their input order: alice stays before Anna, and 张三 before 赵六.
        const QVariantList groups = groupByInitial(entries, "username");
        QStringList shape;
        for (const QVariant &g : groups) {
            QStringList names;
            for (const QVariant &e : g.toMap().value("groupvalue").toList())
                names << e.toMap().value("username").toString();
            // Flattens a group to text such as "A:alice,Anna", so one comparison covers group
            // order, names and members.
            shape << g.toMap().value("groupname").toString() + ":" + names.join(",");
        }
        QCOMPARE(shape, (QStringList{"#:3号", "A:alice,Anna", "Z:张三,赵六"}));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstBasicdataRows)
#include "tst_basicdatarows.moc"
