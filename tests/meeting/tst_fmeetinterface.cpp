// Request sequence ids, the date grouping of reservations and the base class
// of the meeting client.

#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "lib/jsonwriter.h"
#include "lib/timeutil.h"

#include <QtTest>

#include <stdexcept>

// Calls the static helpers of the meeting client directly, with no window, service or engine
// behind them. Ids are drawn under a pinned clock, so their time part is a known text and just the
// tail can vary. Grouping is flattened to one text per data row, and the same run checks that the
// caller's envelope is changed in place. Malformed envelopes must end in ServiceAnswerError, and
// the four base operations in a std::logic_error with a fixed text. The pinned clock outlives a
// test function, so cleanup() releases it.
class TestFMeetInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a failed check has
    // returned early, so a pinned time cannot leak into the next one.
    void cleanup() { QvClock::setFixed(std::nullopt); }
    void seqidIsTwentyDigitsOfTimeAndRandom();
    void fenzuGroupsByDateEarliestFirst_data();
    void fenzuGroupsByDateEarliestFirst();
    void fenzuRefusesRecordsWithoutStart_data();
    void fenzuRefusesRecordsWithoutStart();
    void baseOperationsMustBeRewritten();
};

void TestFMeetInterface::seqidIsTwentyDigitsOfTimeAndRandom()
{
    // The first six arguments give the fourteen digits 20200502090807; the part below a second
    // must not show up in the prefix.
    QvClock::setFixed(localMoment(2020, 5, 2, 9, 8, 7, 654321));
    QSet<QString> tails;
    for (int i = 0; i < 3000; ++i) {
        const QString id = fMeetInterface::getseqid();
        QCOMPARE(id.size(), 20);
        QVERIFY2(id.startsWith(QLatin1String("20200502090807")), qPrintable(id));
        // QChar::isDigit() also accepts the digits of other scripts, so the code limit of 128
        // narrows the check to 0 to 9.
        for (const QChar c : id)
            QVERIFY2(c.isDigit() && c.unicode() < 128, qPrintable(id));
        // Index 14 is the first digit of the tail. As it is not zero, the tail is a number from
        // 100000 to 999999 and keeps six digits without padding.
        QVERIFY2(id.at(14) != QLatin1Char('0'), qPrintable(id));
        // 3000 even draws from 900000 tails repeat about 3000 * 3000 / (2 * 900000) = 5 times, so
        // the limit of 2900 leaves ample room for chance.
        tails.insert(id.mid(14));
    }
    // Drawn anew each time, not a counter or a constant.
    QVERIFY(tails.size() > 2900);
}

void TestFMeetInterface::fenzuGroupsByDateEarliestFirst_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected"); // date:seqid,seqid|date:…

    // The dates come out ascending although 05-02 arrives first, while "a" (10:00) stays ahead of
    // "c" (08:00).
    QTest::newRow("two dates, one repeated") << QByteArray(R"([{"seqid":"a","starttime":"2020-05-02 10:00:00"},)"
                                                           R"({"seqid":"b","starttime":"2020-05-01 09:00:00"},)"
                                                           R"({"seqid":"c","starttime":"2020-05-02 08:00:00"}])")
                                             << QStringLiteral("2020-05-01:b|2020-05-02:a,c");
    QTest::newRow("service order kept inside a date, not sorted by time")
        << QByteArray(R"([{"seqid":"p","starttime":"2021-01-03 23:00:00"},)"
                      R"({"seqid":"q","starttime":"2020-12-31 07:00:00"},)"
                      R"({"seqid":"r","starttime":"2021-01-03 01:00:00"},)"
                      R"({"seqid":"s","starttime":"2021-01-01 12:00:00"},)"
                      R"({"seqid":"t","starttime":"2021-01-03 12:00:00"}])")
        << QStringLiteral("2020-12-31:q|2021-01-01:s|2021-01-03:p,r,t");
    // The date is the first ten characters of the start, so both records land in 2020-05-01.
    QTest::newRow("a start without time part is its own date")
        << QByteArray(R"([{"seqid":"x","starttime":"2020-05-01"},{"seqid":"y","starttime":"2020-05-01 00:00:00"}])")
        << QStringLiteral("2020-05-01:x,y");
    QTest::newRow("no reservations") << QByteArray("[]") << QString();
}

void TestFMeetInterface::fenzuGroupsByDateEarliestFirst()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);

    // Not const: fenzu() writes startdate into the records of this very envelope, which the last
    // loop reads back.
    ServiceJson envelope = ServiceJson::object();
    envelope["result"] = 0;
    envelope["data"] = ServiceJson::parse(data.toStdString());
    const ServiceJson groups = fMeetInterface::fenzu(envelope);

    QStringList written;
    for (const ServiceJson &group : groups) {
        QStringList ids;
        for (const ServiceJson &record : group.at("list")) {
            ids << fromStd(record.at("seqid").get<std::string>());
            QCOMPARE(record.at("startdate"), group.at("date"));
        }
        written << fromStd(group.at("date").get<std::string>()) + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    QCOMPARE(written.join(QLatin1Char('|')), expected);

    // The records the client read keep their new display key, in their order.
    for (const ServiceJson &record : envelope.at("data")) {
        const std::string start = record.at("starttime").get<std::string>();
        QCOMPARE(record.at("startdate").get<std::string>(), start.substr(0, 10));
    }
}

void TestFMeetInterface::fenzuRefusesRecordsWithoutStart_data()
{
    QTest::addColumn<QByteArray>("envelope");
    QTest::newRow("record without starttime") << QByteArray(R"({"result":0,"data":[{"seqid":"a"}]})");
    QTest::newRow("starttime not a text") << QByteArray(R"({"result":0,"data":[{"starttime":20200501}]})");
    QTest::newRow("no data") << QByteArray(R"({"result":0})");
    // The object does hold a valid starttime, so nothing but the check for a list can refuse this
    // row.
    QTest::newRow("data not a list") << QByteArray(R"({"result":0,"data":{"starttime":"2020-05-01 00:00:00"}})");
}

void TestFMeetInterface::fenzuRefusesRecordsWithoutStart()
{
    QFETCH(QByteArray, envelope);
    ServiceJson answer = ServiceJson::parse(envelope.toStdString());
    QVERIFY_EXCEPTION_THROWN((void)fMeetInterface::fenzu(answer), ServiceAnswerError);
}

void TestFMeetInterface::baseOperationsMustBeRewritten()
{
    // Returning a text for the case without an exception lets QCOMPARE show which outcome came. An
    // exception of another kind is not caught here and fails the test.
    const auto message = [](auto operation) -> QString {
        try {
            operation();
        } catch (const std::logic_error &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("nothing thrown");
    };
    const QString expected = QStringLiteral("must_rewrite_in_sub_class");
    QCOMPARE(message([] { CMTC::_create(); }), expected);
    QCOMPARE(message([] { CMTC::_delete(); }), expected);
    QCOMPARE(message([] { CMTC::_update(); }), expected);
    QCOMPARE(message([] { CMTC::_query(); }), expected);
}

QTEST_GUILESS_MAIN(TestFMeetInterface)
#include "tst_fmeetinterface.moc"
