/*
 * Fixes the exact text that toJsonText() and toJsonString() produce, down to spaces, member order
 * and the case of hex digits. Further tests parse the output again to show that no value is lost,
 * and feed in broken UTF-8, which must raise an error. The values are ordered_json, because the
 * plain json type sorts its members and would hide a change of order.
 */
#include "lib/jsonwriter.h"

#include <QtTest>

using Json = nlohmann::ordered_json;
// Lets QtTest store the type in a data column and fetch it again.
Q_DECLARE_METATYPE(Json)

class TestJsonWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesServiceFormat_data();
    void writesServiceFormat();
    void keepsNonAsciiWhenAsked();
    void readsBackWhatItWrites();
    void refusesInvalidUtf8();
};

void TestJsonWriter::writesServiceFormat_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QByteArray>("text");

    // The keys are inserted out of alphabetical order on purpose: sorted output would begin with
    // "alpha".
    Json ordered = Json::object();
    ordered["zeta"] = 1;
    ordered["alpha"] = Json::array({1, "two", nullptr});
    ordered["mid"] = Json::object();
    QTest::newRow("member order and separators") << ordered
                                                 << QByteArray(R"({"zeta": 1, "alpha": [1, "two", null], "mid": {}})");

    QTest::newRow("filter as the service reads it")
        << Json::parse(R"({"and":[{"costype":"31","status":"A"}]})")
        << QByteArray(R"({"and": [{"costype": "31", "status": "A"}]})");

    QTest::newRow("empty containers") << Json::parse(R"({"a":[],"b":{}})") << QByteArray(R"({"a": [], "b": {}})");
    QTest::newRow("null and booleans") << Json::parse("[null,true,false]") << QByteArray("[null, true, false]");

    // These are the largest and smallest signed values, the largest unsigned one, and a number
    // above 2^53 that a double could not hold exactly.
    QTest::newRow("64-bit integers stay exact")
        << Json::parse("[9223372036854775807,-9223372036854775808,18446744073709551615,1234567890123456789]")
        << QByteArray("[9223372036854775807, -9223372036854775808, 18446744073709551615, 1234567890123456789]");
    // 1.0 must keep its fraction, or it would be read back as an integer.
    QTest::newRow("fractions") << Json::parse("[1.5,1.0,0.1,-2.25]") << QByteArray("[1.5, 1.0, 0.1, -2.25]");

    // Non-ASCII as lower-case \u escapes; hex letters show the case.
    QTest::newRow("chinese") << Json(u8"张三") << QByteArray(R"("\u5f20\u4e09")");
    QTest::newRow("latin-1 letters") << Json(u8"\u00e9\u00fe") << QByteArray(R"("\u00e9\u00fe")");
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give d83d and its lower ten,
    // 0x200, give de00.
    QTest::newRow("surrogate pair") << Json(u8"a\U0001F600b") << QByteArray(R"("a\ud83d\ude00b")");
    QTest::newRow("non-ASCII key") << Json::object({{u8"名", u8"值"}}) << QByteArray(R"({"\u540d": "\u503c"})");

    QTest::newRow("quotes, backslash, line breaks")
        << Json("a\"b\\c\nd\re\tf") << QByteArray(R"("a\"b\\c\nd\re\tf")");
    QTest::newRow("other control characters")
        << Json(std::string("\x01\x1f\x7f\b\f", 5)) << QByteArray(R"("\u0001\u001f\u007f\b\f")");
    QTest::newRow("slash is not escaped") << Json("a/b") << QByteArray(R"("a/b")");
}

void TestJsonWriter::writesServiceFormat()
{
    QFETCH(Json, value);
    QFETCH(QByteArray, text);
    QCOMPARE(toJsonText(value), text);
}

void TestJsonWriter::keepsNonAsciiWhenAsked()
{
    const Json value = Json::object({{"remark", u8"老王\U0001F600"}, {"n", "\n"}});
    // Keep affects non-ASCII characters alone: the line break is still written as \n.
    QCOMPARE(toJsonString(value, JsonNonAscii::Keep), QString::fromUtf8(u8"{\"remark\": \"老王\U0001F600\", \"n\": \"\\n\"}"));
}

void TestJsonWriter::readsBackWhatItWrites()
{
    // The sample joins the hard cases: an integer above 2^53, quotes and a backslash, nesting, and
    // a string with a zero character inside.
    const Json value = Json::parse(u8R"({"id": 1311768467294899695, "name": "渠道 \"A\"\\", "tags": ["x", 2.5, null,
        {"deep": [true, false, "\u0000\u00ff\ud83d\ude00"]}], "neg": -42})");
    const QByteArray text = toJsonText(value);
    // char may be signed, and then a byte from 0x80 up would be negative and pass the comparison
    // without the cast.
    for (const char c : text)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "escaped text must be pure ASCII");
    QCOMPARE(Json::parse(text.toStdString()), value);
    QCOMPARE(Json::parse(toJsonText(value, JsonNonAscii::Keep).toStdString()), value);
}

void TestJsonWriter::refusesInvalidUtf8()
{
    // In turn: a byte that never occurs in UTF-8, a three-byte character missing its last byte, an
    // overlong form of "/", and an encoded surrogate half.
    for (const std::string &bad : {std::string("\xff"), std::string("a\xe4\xb8"), std::string("\xc0\xaf"),
                                   std::string("\xed\xa0\x80")}) {
        QVERIFY_EXCEPTION_THROWN((void)toJsonText(Json(bad)), JsonWriteError);
    }
}

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
