/*
 * Checks the helpers that read the service's JSON answers and those that build filters, query
 * strings and path segments for its requests. Most cases feed literal JSON or text to one helper
 * and compare the exact result, without any request being sent. An answer that lacks something
 * needed must raise ServiceAnswerError, while a value that a request cannot carry must raise
 * QvHttpError. Slots ending in _data fill a table, and the slot of the same name then runs once
 * per row. The only state shared between tests is globalconst(), which goes back to its built-in
 * values before every row and after the last test.
 */
#include "base/globalconst.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"

#include <QUrlQuery>
#include <QtTest>

using Json = nlohmann::ordered_json;

// QtTest finds the tests through the private slots, so a test that is defined but not declared
// under private Q_SLOTS never runs. The class holds no members: each test builds its own input.
class TestServiceConv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, not just once per test function, so server addresses and DEV_ENV set
    // by one row of completesRelativeAddresses cannot decide the next one.
    void init() { globalconst().resetToBuiltins(); }
    // No init() follows the last row, so the values set by that row are dropped here.
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    void readsEnvelope();
    void refusesAnswersWithoutWhatIsNeeded_data();
    void refusesAnswersWithoutWhatIsNeeded();
    void idsAsNumbersOrTexts_data();
    void idsAsNumbersOrTexts();
    void memberTexts();
    void memberTextsForScreen_data();
    void memberTextsForScreen();
    void filterIsWrittenAsJson();
    void filterSpellings_data();
    void filterSpellings();
    void guardedCallsReportAndFallBack();
    void filterSurvivesQueryEncoding();
    void queryBreakingValuesAreRefused();
    void idsBecomeOnePathSegment();
    void numbersOutOfRangeAreMissing_data();
    void numbersOutOfRangeAreMissing();
    void callerRangeIsKept();
    void completesRelativeAddresses_data();
    void completesRelativeAddresses();
};

void TestServiceConv::readsEnvelope()
{
    // The two ids differ in kind on purpose, one a number and one a text. The total is a member of
    // its own and is not counted from the list.
    const Json answer = Json::parse(R"({"result": 0, "totalelements": 2,
        "data": [{"id": 7, "name": "a"}, {"id": "8", "name": "b"}]})");
    QVERIFY(isSuccess(answer));
    QCOMPARE(resultCode(answer), qint64(0));
    QCOMPARE(totalElements(answer), qint64(2));
    QCOMPARE(dataList(answer).size(), std::size_t(2));
    QCOMPARE(recordId(firstRecord(answer)), QStringLiteral("7"));

    // An empty list is a valid answer for dataList(). The same answer makes firstRecord() throw,
    // as the row "no first record" states.
    const Json empty = Json::parse(R"({"result": 0, "data": []})");
    QVERIFY(isSuccess(empty));
    QVERIFY(dataList(empty).empty());

    // A refusal is still a readable answer: resultCode() returns the code instead of throwing. It
    // throws only when there is no usable code.
    const Json refused = Json::parse(R"({"result": 702505, "data": []})");
    QVERIFY(!isSuccess(refused));
    QCOMPARE(resultCode(refused), qvresult::kPasswordMismatch);
    // The code may also come as a text of digits: "335326" must give the same number as 335326
    // would.
    QCOMPARE(resultCode(Json::parse(R"({"result": "335326"})")), qvresult::kReservationOutsideWindow);
}

void TestServiceConv::refusesAnswersWithoutWhatIsNeeded_data()
{
    QTest::addColumn<QString>("answer");
    // Names the reader that has to throw for this answer; the test picks the call by this word.
    QTest::addColumn<QString>("look");
    // The quotation marks belong to the raw string, so this is a valid JSON text value. Without
    // them Json::parse would already fail, and resultCode() would never be reached.
    QTest::newRow("body text instead of a map") << R"("<html>502</html>")" << "result";
    QTest::newRow("no result") << R"({"data": []})" << "result";
    QTest::newRow("result not a number") << R"({"result": "ok"})" << "result";
    // Cutting 0.5 down to 0 would turn a broken answer into a success, so a fraction is refused.
    QTest::newRow("result a fraction") << R"({"result": 0.5})" << "result";
    QTest::newRow("no data") << R"({"result": 0})" << "data";
    QTest::newRow("data not a list") << R"({"result": 0, "data": {"id": 1}})" << "data";
    QTest::newRow("no first record") << R"({"result": 0, "data": []})" << "first";
    // The list is there with zero entries, yet the total is not taken from it: a missing
    // totalelements throws rather than giving 0.
    QTest::newRow("no total") << R"({"result": 0, "data": []})" << "total";
}

void TestServiceConv::refusesAnswersWithoutWhatIsNeeded()
{
    QFETCH(QString, answer);
    QFETCH(QString, look);
    const Json parsed = Json::parse(answer.toStdString());
    // Words other than result, data and first end in the last branch, which is meant for "total".
    // A new reader needs its own branch above that one.
    if (look == QLatin1String("result"))
        QVERIFY_EXCEPTION_THROWN((void)resultCode(parsed), ServiceAnswerError);
    else if (look == QLatin1String("data"))
        QVERIFY_EXCEPTION_THROWN((void)dataList(parsed), ServiceAnswerError);
    else if (look == QLatin1String("first"))
        QVERIFY_EXCEPTION_THROWN((void)firstRecord(parsed), ServiceAnswerError);
    else
        QVERIFY_EXCEPTION_THROWN((void)totalElements(parsed), ServiceAnswerError);
}

void TestServiceConv::idsAsNumbersOrTexts_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("id");
    QTest::newRow("small number") << R"({"id": 42})" << "42";
    QTest::newRow("text") << R"({"id": "42"})" << "42";
    // This id is larger than 2^53 (9007199254740992), the limit up to which a double holds every
    // whole number. Read through a double, its last digits would change and the id would name
    // another record.
    QTest::newRow("beyond double precision") << R"({"id": 1311768467294899695})" << "1311768467294899695";
    // This is 2^64 - 1, above the largest qint64. It must be read as unsigned, since a conversion
    // to signed would give -1.
    QTest::newRow("largest unsigned") << R"({"id": 18446744073709551615})" << "18446744073709551615";
    QTest::newRow("negative") << R"({"id": -3})" << "-3";
}

void TestServiceConv::idsAsNumbersOrTexts()
{
    QFETCH(QString, record);
    QFETCH(QString, id);
    QCOMPARE(recordId(Json::parse(record.toStdString())), id);
}

void TestServiceConv::memberTexts()
{
    // One member for each kind of JSON value, so the checks below cover every kind but the map.
    const Json record = Json::parse(R"({"a": "x", "b": 12, "c": true, "d": null, "e": [1], "f": 2.5})");
    QCOMPARE(memberText(record, "a"), QStringLiteral("x"));
    QCOMPARE(memberText(record, "b"), QStringLiteral("12"));
    QCOMPARE(memberText(record, "c"), QStringLiteral("true"));
    // Null and absent both give an empty text, so a caller cannot tell them apart through
    // memberText().
    QCOMPARE(memberText(record, "d"), QString());
    QCOMPARE(memberText(record, "absent"), QString());
    QCOMPARE(memberText(record, "f"), QStringLiteral("2.5"));
    // A list has no single text, so it throws here. memberTextOr() gives an empty text for the
    // same kind of value.
    QVERIFY_EXCEPTION_THROWN((void)memberText(record, "e"), ServiceAnswerError);
    // Ids are read more strictly than members: true is the text "true" for memberText(), but it is
    // no id.
    QVERIFY_EXCEPTION_THROWN((void)idText(Json(true)), ServiceAnswerError);
}

void TestServiceConv::memberTextsForScreen_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << R"({"m": "x"})" << "x";
    QTest::newRow("number") << R"({"m": 7})" << "7";
    // The fallback stands in only when the member cannot be looked up at all, because it is absent
    // or the record is no map.
    QTest::newRow("absent") << R"({"n": "x"})" << "fallback";
    // A member that is present but has no text to show gives an empty text, not the fallback. The
    // list and map rows follow the same rule, without the exception memberText() raises for a
    // list.
    QTest::newRow("null") << R"({"m": null})" << "";
    QTest::newRow("list") << R"({"m": [1]})" << "";
    QTest::newRow("map") << R"({"m": {"a": 1}})" << "";
    QTest::newRow("not a map") << R"([1, 2])" << "fallback";
}

void TestServiceConv::memberTextsForScreen()
{
    QFETCH(QString, record);
    QFETCH(QString, expected);
    QCOMPARE(memberTextOr(Json::parse(record.toStdString()), "m", QStringLiteral("fallback")), expected);
}

void TestServiceConv::filterIsWrittenAsJson()
{
    // A filter without conditions is still written as a complete filter with an empty list, not as
    // an empty text.
    ServiceFilter filter;
    QVERIFY(filter.isEmpty());
    QCOMPARE(filter.toText(), QStringLiteral(R"({"and": []})"));

    // Each call adds one map to the "and" list, in call order. whereAll() puts its pairs together
    // into a single map, and changedAfter() writes its number as a text with a leading plus, so 12
    // becomes "+12".
    filter.where(QStringLiteral("costype"), QStringLiteral("31"))
        .changedAfter(QStringLiteral("fver"), 12)
        .whereAll({{QStringLiteral("status"), QStringLiteral("A")}, {QStringLiteral("userid"), QStringLiteral("9")}});
    QCOMPARE(filter.toText(),
             QStringLiteral(R"({"and": [{"costype": "31"}, {"fver": "+12"}, {"status": "A", "userid": "9"}]})"));

    // A value cannot break out of its string.
    ServiceFilter tricky;
    // The value carries a quotation mark and a closing brace. Pasted in without escaping, it would
    // end its own map and add a second condition on status.
    tricky.where(QStringLiteral("name"), QStringLiteral("x\"}, {\"status\": \"D"));
    const Json parsed = Json::parse(tricky.toText().toStdString());
    QCOMPARE(parsed["and"].size(), std::size_t(1));
    QCOMPARE(parsed["and"][0]["name"].get<std::string>(), std::string("x\"}, {\"status\": \"D"));

    ServiceFilter chinese;
    chinese.where(QStringLiteral("name"), QString::fromUtf8(u8"张"));
    QCOMPARE(chinese.toText(), QStringLiteral(R"({"and": [{"name": "\u5f20"}]})"));
}

void TestServiceConv::filterSpellings_data()
{
    // The spelling travels as an int and is cast back in the test, so the table needs no metatype
    // for the enum.
    QTest::addColumn<int>("spelling");
    QTest::addColumn<QString>("text");
    // The spellings differ only in where spaces stand. This one has a space after every colon and
    // every comma.
    QTest::newRow("writer") << int(ServiceFilter::Spelling::Writer)
                            << R"({"and": [{"a": "1", "b": "\"\u5f20"}, {"v": "+3"}]})";
    // Spaces inside the maps only: none after the outer "and": and none between the two maps.
    QTest::newRow("service") << int(ServiceFilter::Spelling::Service)
                             << R"({"and":[{"a": "1", "b": "\"\u5f20"},{"v": "+3"}]})";
    QTest::newRow("compact") << int(ServiceFilter::Spelling::Compact)
                             << R"({"and":[{"a":"1","b":"\"\u5f20"},{"v":"+3"}]})";
    // A space follows "and": and the first name of each map. So "a" and "v" get one, while "b",
    // the second name of its map, does not.
    QTest::newRow("first name spaced") << int(ServiceFilter::Spelling::FirstNameSpaced)
                                       << R"({"and": [{"a": "1","b":"\"\u5f20"},{"v": "+3"}]})";
}

void TestServiceConv::filterSpellings()
{
    QFETCH(int, spelling);
    QFETCH(QString, text);
    ServiceFilter filter;
    // The first map needs two names, or FirstNameSpaced could not be told from a spelling that
    // spaces every name. The quotation mark and the Chinese character check that escaping is the
    // same in all spellings.
    filter.whereAll({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QString::fromUtf8(u8"\"张")}})
        .changedAfter(QStringLiteral("v"), 3);
    QCOMPARE(filter.toText(ServiceFilter::Spelling(spelling)), text);
    // Every spelling is the same filter to the service.
    QCOMPARE(Json::parse(filter.toText(ServiceFilter::Spelling(spelling)).toStdString()), filter.toJson());
}

void TestServiceConv::guardedCallsReportAndFallBack()
{
    // QtTest wants the message announced before the call that prints it, and fails the test if it
    // never comes. Each announcement covers one message, so it is repeated below.
    QTest::ignoreMessage(QtWarningMsg, "出错 no answer");
    QCOMPARE(guardedOr(qint64(2), []() -> qint64 { throw std::runtime_error("no answer"); }), qint64(2));
    // A returned 0 is a result like any other; the fallback is used only after an exception.
    QCOMPARE(guardedOr(qint64(2), [] { return qint64(0); }), qint64(0));
    QTest::ignoreMessage(QtWarningMsg, "出错 no answer");
    // The return type has to be spelled out, because a lambda that only throws would be deduced as
    // void.
    QVERIFY(!guarded([]() -> int { throw std::runtime_error("no answer"); }));
    QCOMPARE(guarded([] { return 5; }), std::optional<int>(5));
}

void TestServiceConv::filterSurvivesQueryEncoding()
{
    ServiceFilter filter;
    // The name holds a space, a plus and Chinese characters, and changedAfter() adds another plus:
    // the characters most easily changed on the way through a query.
    filter.where(QStringLiteral("name"), QString::fromUtf8(u8"王 五+")).changedAfter(QStringLiteral("gver"), 3);
    // withQuery() joins names and values as they are. The encoding is done afterwards, on the
    // whole address, by my_url_encode().
    const QString url = withQuery(QStringLiteral("grp/v1/groups"), {{QStringLiteral("filter"), filter.toText()},
                                                                     {QStringLiteral("sort"), QStringLiteral("-createdat")},
                                                                     {QStringLiteral("nopage"), QStringLiteral("Y")}});
    const QString encoded = CQvHttp::my_url_encode(url);
    QVERIFY(encoded.startsWith(QLatin1String("grp/v1/groups?filter=")));
    // After encoding, only these plain characters may be left in the query; a raw quotation mark,
    // brace, space or Chinese character would show up here.
    QVERIFY(!encoded.mid(encoded.indexOf('?') + 1).contains(QRegularExpression(R"([^A-Za-z0-9_.~+%=&-])")));

    // What the service decodes is exactly the filter we wrote.
    QString query = encoded.mid(encoded.indexOf('?') + 1);
    // A plus in the encoded query stands for a space, and QUrlQuery does not turn it back by
    // itself. This must happen before decoding: a real plus is still %2B at this point and so is
    // not touched.
    query.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery decoded(query);
    QCOMPARE(decoded.queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded), filter.toText());
    QCOMPARE(decoded.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded), QStringLiteral("-createdat"));
}

void TestServiceConv::queryBreakingValuesAreRefused()
{
    // Each would be split or cut by the query re-encoding.
    for (const QString &value : {QStringLiteral("a&b"), QStringLiteral("a=b"), QStringLiteral("a?b"),
                                 QStringLiteral("a#b"), QStringLiteral("a\tb"), QStringLiteral("a\u0085b")}) {
        // Each value is tried on the three ways into a query: the filter's text, the ready-made
        // list path and a plain query pair. The last two values check control characters inside
        // and above ASCII.
        ServiceFilter filter;
        filter.where(QStringLiteral("name"), value);
        QVERIFY_EXCEPTION_THROWN((void)filter.toText(ServiceFilter::Spelling::Compact), QvHttpError);
        QVERIFY_EXCEPTION_THROWN((void)unpagedListPath(QStringLiteral("grp/v1/friends"), filter), QvHttpError);
        QVERIFY_EXCEPTION_THROWN((void)withQuery(QStringLiteral("x"), {{QStringLiteral("uid"), value}}), QvHttpError);
    }
    // Space, plus and percent do not split a query, so withQuery() accepts them and leaves them
    // unencoded.
    QCOMPARE(withQuery(QStringLiteral("x"), {{QStringLiteral("q"), QString::fromUtf8(u8"王 五+%")}}),
             QString::fromUtf8(u8"x?q=王 五+%"));
}

void TestServiceConv::idsBecomeOnePathSegment()
{
    QCOMPARE(pathSegment(QStringLiteral("5000001")), QStringLiteral("5000001"));
    QCOMPARE(pathSegment(QStringLiteral("9#x")), QStringLiteral("9%23x"));
    // A segment of nothing but dots means this or the parent level in a path, so its dots are
    // encoded.
    QCOMPARE(pathSegment(QStringLiteral("..")), QStringLiteral("%2E%2E"));
    QCOMPARE(pathSegment(QStringLiteral(".")), QStringLiteral("%2E"));
    // Dots inside an id are ordinary characters of it.
    QCOMPARE(pathSegment(QStringLiteral("a.b")), QStringLiteral("a.b"));
    // The encoded slash makes all of this one segment, so its leading dots no longer climb and may
    // stay.
    QCOMPARE(pathSegment(QStringLiteral("../x")), QStringLiteral("..%2Fx"));
    // The percent sign is encoded too; otherwise an id containing %2F would be read as a slash
    // after decoding.
    QCOMPARE(pathSegment(QStringLiteral("a/b?c=%")), QStringLiteral("a%2Fb%3Fc%3D%25"));
    QCOMPARE(pathSegment(QString::fromUtf8(u8"会")), QStringLiteral("%E4%BC%9A"));
    // An empty segment would leave only the path of the collection, so it is refused instead of
    // returned.
    QVERIFY_EXCEPTION_THROWN((void)pathSegment(QString()), QvHttpError);
}

void TestServiceConv::numbersOutOfRangeAreMissing_data()
{
    QTest::addColumn<QByteArray>("json"); // the answer's member, as the service writes it
    QTest::addColumn<QString>("whole");   // rangedWhole, "missing" for nothing
    QTest::addColumn<QString>("number");  // rangedNumber
    // QString::number() writes a double with six significant digits, which is why 1700000000 reads
    // 1.7e+09 in the last column.
    QTest::newRow("whole") << QByteArray("1700000000") << "1700000000"
                           << "1.7e+09";
    QTest::newRow("with fraction") << QByteArray("1700000000.75") << "1700000000"
                                   << "1.7e+09";
    // The fraction is cut towards zero: -2.5 gives -2, not -3.
    QTest::newRow("negative fraction") << QByteArray("-2.5") << "-2"
                                       << "-2.5";
    QTest::newRow("1e300") << QByteArray("1e300") << "missing"
                           << "missing";
    QTest::newRow("1e20") << QByteArray("1e20") << "missing"
                          << "missing";
    QTest::newRow("-1e20") << QByteArray("-1e20") << "missing"
                           << "missing";
    // 2^63 is one more than the largest qint64, and converting such a double to qint64 is
    // undefined in C++. The upper bound therefore has to exclude it.
    QTest::newRow("2^63 exactly") << QByteArray("9223372036854775808.0") << "missing"
                                  << "missing";
    QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807") << "9223372036854775807"
                                    << "missing"; // 2^63 once it is a double
    // Unlike the largest value, -2^63 is exact as a double, so both readers accept it.
    QTest::newRow("smallest 64-bit") << QByteArray("-9223372036854775808") << "-9223372036854775808"
                                     << "-9.22337e+18";
    QTest::newRow("beyond 64 bits, unsigned") << QByteArray("18446744073709551615") << "missing"
                                              << "missing";
    // Thirty digits fit no 64-bit integer; the JSON parser keeps such a number as a double, which
    // then fails the range.
    QTest::newRow("beyond any integer") << QByteArray("123456789012345678901234567890") << "missing"
                                        << "missing";
    QTest::newRow("text of digits") << QByteArray("\"42\"") << "42"
                                    << "42";
    QTest::newRow("text of a huge number") << QByteArray("\"1e300\"") << "missing"
                                           << "missing";
    // Every comparison with nan is false, so a check that only refuses what is too small or too
    // large would let it through.
    QTest::newRow("text nan") << QByteArray("\"nan\"") << "missing"
                              << "missing";
    QTest::newRow("text inf") << QByteArray("\"-inf\"") << "missing"
                              << "missing";
    // The whole text has to be a number; reading just the leading 12 is not enough.
    QTest::newRow("text of words") << QByteArray("\"12 MB\"") << "missing"
                                   << "missing";
    QTest::newRow("empty text") << QByteArray("\"\"") << "missing"
                                << "missing";
    QTest::newRow("null") << QByteArray("null") << "missing"
                          << "missing";
    QTest::newRow("boolean") << QByteArray("true") << "missing"
                             << "missing";
    QTest::newRow("list") << QByteArray("[1]") << "missing"
                          << "missing";
}

void TestServiceConv::numbersOutOfRangeAreMissing()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, whole);
    QFETCH(QString, number);
    // The member is pasted in as text so that the parser sees the exact spelling: with its ".0",
    // 9223372036854775808.0 is a floating-point number, not an unsigned one.
    const Json record = Json::parse("{\"v\": " + json.toStdString() + "}");
    const std::optional<qint64> w = rangedWhole(record["v"]);
    QCOMPARE(w ? QString::number(*w) : QStringLiteral("missing"), whole);
    // The reader that takes a record and a name must agree with the one that takes the value, and
    // must also give nothing for an absent member.
    QCOMPARE(rangedWholeMember(record, "v"), w);
    const std::optional<double> n = rangedNumber(record["v"]);
    QCOMPARE(n ? QString::number(*n) : QStringLiteral("missing"), number);
    QVERIFY(!rangedWholeMember(record, "absent").has_value());
}

// A caller's own range (a meeting length in minutes that must not overflow
// seconds) is kept the same way, for every form of the number.
void TestServiceConv::callerRangeIsKept()
{
    // Both ends count as inside. 1000.9 is accepted too, because its whole part is 1000.
    for (const Json &inside : {Json(1000), Json(1000.9), Json("1000"), Json(0)})
        QVERIFY2(rangedWhole(inside, 0, 1000).has_value(), inside.dump().c_str());
    // The text "-0.5e1" is -5. 1e15 fits a qint64 easily, so only the caller's own limit of 1000
    // can refuse it.
    for (const Json &outside : {Json(1001), Json(-1), Json("-0.5e1"), Json(1e15)})
        QVERIFY2(!rangedWhole(outside, 0, 1000).has_value(), outside.dump().c_str());
}

void TestServiceConv::completesRelativeAddresses_data()
{
    QTest::addColumn<bool>("dev");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("absolute");
    QTest::newRow("portrait") << false << "/stg/v1/albums/3" << "https://svc.example/stg/v1/albums/3";
    // However many slashes lead, exactly one stands between the server and the path.
    QTest::newRow("many slashes") << false << "///exp/v1/x" << "https://svc.example/exp/v1/x";
    QTest::newRow("development") << true << "stg/v1/expressions/9" << "http://127.0.0.1:9/stg/v1/expressions/9";
    // A complete address is kept even in development, where a relative one would get the local
    // server.
    QTest::newRow("absolute stays") << true << "https://cdn.example/a.png" << "https://cdn.example/a.png";
}

void TestServiceConv::completesRelativeAddresses()
{
    QFETCH(bool, dev);
    QFETCH(QString, relative);
    QFETCH(QString, absolute);
    // Both servers are set for every row, so the result shows which one was chosen. Both end in a
    // slash, which must not be doubled.
    globalconst().set(QStringLiteral("QV_SERVER"), QStringLiteral("https://svc.example/"));
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), QStringLiteral("http://127.0.0.1:9/"));
    // The value is the word "no", and the row still expects the development server: the word does
    // not switch it off.
    if (dev)
        globalconst().set(QStringLiteral("DEV_ENV"), QStringLiteral("no"));
    QCOMPARE(completeServiceUrl(relative), absolute);
}

QTEST_GUILESS_MAIN(TestServiceConv)
#include "tst_serviceconv.moc"
