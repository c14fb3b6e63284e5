// The service's list query language: decoding, filters, sort, paging, fields.

#include "query.h"

#include <QtTest>

namespace {

// Turns a JSON array into the vector that answer() takes, keeping the order, which the unsorted
// cases depend on.
std::vector<Json> records(const char *json)
{
    std::vector<Json> out;
    for (const Json &r : Json::parse(json))
        out.push_back(r);
    return out;
}

// Reduces an answer to its ids, such as "1,3,4", so one string checks both selection and order. An
// empty answer gives an empty string, which equals the QString() used in the expected columns.
QString ids(const Json &data)
{
    QStringList out;
    for (const Json &r : data)
        out << QString::fromStdString(valueText(r.value("id", Json())));
    return out.join(QLatin1Char(','));
}

QueryParams paramsOf(const QByteArray &query)
{
    return parseQueryString(query.toStdString());
}

// The records differ where the rules matter: record 3 has its version as a number, record 4 has
// neither version nor n, and 2 and 4 share a name. The n values 10, 9 and 100 would sort as 10,
// 100, 9 if compared as text.
const char *const kPeople = R"([
    {"id": 1, "name": "b", "fver": "2301010000000001", "status": "A", "n": 10},
    {"id": 2, "name": "a", "fver": "2301010000000003", "status": "D", "n": 9},
    {"id": 3, "name": "c", "fver": 2301010000000002, "status": "A", "n": 100},
    {"id": 4, "name": "a", "status": "A"}
])";

} // namespace

// Most tests here come in pairs: the _data function fills a table and its partner runs once per
// row. Queries are written percent-encoded, so filter, sort and paging rows pass through the
// decoding as well.
class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formDecoding_data();
    void formDecoding();
    void filters_data();
    void filters();
    void sortingAndPaging_data();
    void sortingAndPaging();
    void fieldsAndTotal();
    void resourceKeysAreTakenOut();
    void badQueries_data();
    void badQueries();
};

void TestQuery::formDecoding_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plus is a blank") << QByteArray("a+b") << QStringLiteral("a b");
    QTest::newRow("escapes") << QByteArray("%7B%22and%22%3A") << QStringLiteral("{\"and\":");
    // Only a bare plus means a blank. Sort keys and version filters need a real plus, which
    // therefore has to be sent as %2B.
    QTest::newRow("escaped plus stays") << QByteArray("%2Bname") << QStringLiteral("+name");
    QTest::newRow("lower-case hex") << QByteArray("%2bx") << QStringLiteral("+x");
    QTest::newRow("utf-8 bytes") << QByteArray("%E4%B8%AD") << QStringLiteral("中");
    // %25 becomes a percent sign, and the result is not scanned again, so "%20" stays as text.
    QTest::newRow("double encoding decodes once") << QByteArray("%2520") << QStringLiteral("%20");
    // "zz" is not hex and "%2" ends too early. Both are copied through instead of being dropped or
    // refused.
    QTest::newRow("bad escape kept") << QByteArray("%zz%2") << QStringLiteral("%zz%2");
}

void TestQuery::formDecoding()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(QString::fromStdString(formDecode(encoded.toStdString())), decoded);
}

void TestQuery::filters_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("expectedIds");

    QTest::newRow("no filter") << QByteArray("nopage=Y") << QStringLiteral("1,2,3,4");
    QTest::newRow("text equality, compact")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22status%22%3A%22A%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("1,3,4");
    // The pluses decode to blanks between JSON tokens, which the parser skips.
    QTest::newRow("text equality, spaced as the client writes maps")
        << QByteArray("filter=%7B%22and%22%3A+%5B%7B%22status%22%3A+%22D%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("2");
    // The filter holds the string "100" and the record the number 100, yet they match.
    QTest::newRow("number field compared as text")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22n%22%3A%22100%22%7D%5D%7D&nopage=Y") << QStringLiteral("3");
    // Fields inside one object must all match: status A leaves 1, 3 and 4, and name a then leaves
    // only 4.
    QTest::newRow("two fields in one condition")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22status%22%3A%22A%22%2C%22name%22%3A%22a%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("4");
    // Separate objects in the list are combined with "and" too: 1, 3 and 4 have status A, and of
    // these only 1 has name b.
    QTest::newRow("two conditions")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22status%22%3A%22A%22%7D%2C%7B%22name%22%3A%22b%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("1");
    // The value decodes to "+2301010000000001" and means strictly newer. Record 1 has exactly that
    // version and is left out, while 2 and 3 are later.
    QTest::newRow("changed after a version (string and number versions)")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22fver%22%3A%22%2B2301010000000001%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("2,3");
    QTest::newRow("changed after version 0 excludes records without a version")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22fver%22%3A%22%2B0%22%7D%5D%7D&nopage=Y")
        << QStringLiteral("1,2,3");
    // Record 2 has n equal to 9, but "+9" is compared as it stands and matches nothing.
    QTest::newRow("plus on another field is plain text")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22n%22%3A%22%2B9%22%7D%5D%7D&nopage=Y") << QString();
    // The filter asks for an empty string, so this also shows that a missing field is not treated
    // as an empty one.
    QTest::newRow("missing field never matches")
        << QByteArray("filter=%7B%22and%22%3A%5B%7B%22nothere%22%3A%22%22%7D%5D%7D&nopage=Y") << QString();
}

void TestQuery::filters()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, expectedIds);
    const ListQuery q = ListQuery::parse(paramsOf(query));
    QCOMPARE(ids(q.answer(records(kPeople))["data"]), expectedIds);
}

void TestQuery::sortingAndPaging_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("expectedIds");

    QTest::newRow("descending") << QByteArray("sort=-id&nopage=Y") << QStringLiteral("4,3,2,1");
    // Records 2 and 4 are both named a and keep their input order.
    QTest::newRow("plus is ascending, stable")
        << QByteArray("sort=%2Bname&nopage=Y") << QStringLiteral("2,4,1,3");
    QTest::newRow("plain name is ascending") << QByteArray("sort=name&nopage=Y") << QStringLiteral("2,4,1,3");
    // Record 4 has no n and comes first, followed by 9, 10 and 100.
    QTest::newRow("numbers by value, missing first")
        << QByteArray("sort=n&nopage=Y") << QStringLiteral("4,2,1,3");
    // The second key only settles ties: 4 and 2 share the name a, and descending id puts 4 first.
    QTest::newRow("two keys") << QByteArray("sort=name,-id&nopage=Y") << QStringLiteral("4,2,1,3");
    QTest::newRow("first page") << QByteArray("sort=id&pageindex=1&rowcount=3") << QStringLiteral("1,2,3");
    // Pages count from 1, so page 2 with three rows skips (2 - 1) * 3 = 3 records and leaves only
    // the fourth.
    QTest::newRow("second page") << QByteArray("sort=id&pageindex=2&rowcount=3") << QStringLiteral("4");
    // Skipping six of four records gives an empty list, not an error.
    QTest::newRow("page past the end") << QByteArray("pageindex=3&rowcount=3") << QString();
    QTest::newRow("rowcount alone limits") << QByteArray("rowcount=2") << QStringLiteral("1,2");
    QTest::newRow("nopage wins over rowcount") << QByteArray("rowcount=1&nopage=Y") << QStringLiteral("1,2,3,4");
}

void TestQuery::sortingAndPaging()
{
    QFETCH(QByteArray, query);
    QFETCH(QString, expectedIds);
    const ListQuery q = ListQuery::parse(paramsOf(query));
    QCOMPARE(ids(q.answer(records(kPeople))["data"]), expectedIds);
}

void TestQuery::fieldsAndTotal()
{
    std::vector<Json> many;
    for (int i = 0; i < 250; ++i)
        many.push_back({{"id", i}, {"name", "x"}, {"secret", "s"}});

    // Ids run from 0 to 249. Page 3 skips 200 records and holds the remaining 50, while
    // totalelements still counts all 250.
    const Json page = ListQuery::parse(paramsOf("fields=id,name&pageindex=3&rowcount=100")).answer(many);
    QCOMPARE(page["result"].get<int>(), 0);
    QCOMPARE(page["totalelements"].get<int>(), 250);
    QCOMPARE(page["data"].size(), size_t(50));
    // Comparing the dumped text proves that "secret" is gone as well as that the requested fields
    // are there.
    QCOMPARE(QString::fromStdString(page["data"][0].dump()), QStringLiteral("{\"id\":200,\"name\":\"x\"}"));

    // With no paging parameters the default page size applies, and "all" keeps every field.
    const Json defaults = ListQuery::parse(paramsOf("fields=all")).answer(many);
    QCOMPARE(defaults["data"].size(), ListQuery::kDefaultPageSize);
    QVERIFY(defaults["data"][0].contains("secret"));

    // A requested field that the records lack is left out of the output rather than added as null.
    const Json oneField = ListQuery::parse(paramsOf("fields=name,nothere&nopage=Y")).answer(many);
    QCOMPARE(oneField["data"].size(), size_t(250));
    QCOMPARE(QString::fromStdString(oneField["data"][7].dump()), QStringLiteral("{\"name\":\"x\"}"));
}

void TestQuery::resourceKeysAreTakenOut()
{
    // The reservations filter carries "dataset" next to a real field.
    ListQuery q = ListQuery::parse(
        paramsOf("filter=%7B%22and%22%3A+%5B%7B%22userid%22%3A+%2210001%22%2C%22dataset%22%3A%22list%22%7D%5D%7D"));
    const std::vector<Json> recs = {{{"id", 1}, {"userid", "10001"}}, {{"id", 2}, {"userid", "10002"}}};
    // Until it is taken out, "dataset" counts as an ordinary condition, and a missing field
    // matches no record.
    QCOMPARE(ids(q.answer(recs)["data"]), QString()); // "dataset" is no field of the records
    // take() returns the value and removes the condition, so the second call finds nothing. Only
    // the userid condition is left, and it selects record 1.
    QCOMPARE(QString::fromStdString(q.take("dataset").value_or("-")), QStringLiteral("list"));
    QVERIFY(!q.take("dataset"));
    QCOMPARE(ids(q.answer(recs)["data"]), QStringLiteral("1"));
}

void TestQuery::badQueries_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("filter not JSON") << QByteArray("filter=%7Band");
    QTest::newRow("filter without and") << QByteArray("filter=%7B%22or%22%3A%5B%5D%7D");
    QTest::newRow("and not a list") << QByteArray("filter=%7B%22and%22%3A%7B%7D%7D");
    QTest::newRow("condition not an object") << QByteArray("filter=%7B%22and%22%3A%5B1%5D%7D");
    QTest::newRow("pageindex not a number") << QByteArray("pageindex=x&rowcount=1");
    QTest::newRow("negative rowcount") << QByteArray("rowcount=-1");
    // Nested far past the limit: refused before parsing, which used to end the service.
    QTest::newRow("filter nested too deep") << "filter=%7B%22and%22%3A" + QByteArray("%5B").repeated(100000)
                                                   + QByteArray("%5D").repeated(100000) + "%7D";
}

void TestQuery::badQueries()
{
    QFETCH(QByteArray, query);
    // parse() itself must throw, before any records are involved. The cast marks its result as
    // deliberately unused.
    QVERIFY_EXCEPTION_THROWN((void)ListQuery::parse(paramsOf(query)), QueryError);
}

// Nothing here needs widgets, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
