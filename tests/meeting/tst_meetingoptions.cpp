// Meeting options to and from the members the meeting resources use.

#include "controller/meeting/interface/meetingoptions.h"
#include "lib/jsonwriter.h"

#include <QtTest>

// Turns meeting options into the JSON members of the meeting resources and back, and compares both
// directions with fixed texts. Declaring the type to Qt's meta-type system lets a whole
// MeetingOptions value be a test column. The round trip uses what toWire() itself produced, while
// the second test feeds fromWire() looser records with numbers, gaps and wrong types. Both tests
// build on one set of options in which each setting differs from its default.
Q_DECLARE_METATYPE(MeetingOptions)

namespace {

// The dial-in list leaves China out, because toWire() puts that entry in front by itself.
MeetingOptions everythingChanged()
{
    MeetingOptions o;
    o.hostVideo = false;
    o.memberVideo = false;
    o.audio = MeetingOptions::Audio::Phone;
    o.dialIns = {{QStringLiteral("日本"), QStringLiteral("Japan")}, {QStringLiteral("美国"), QStringLiteral("USA")}};
    o.password = QStringLiteral("135790");
    o.muteOnEntry = true;
    o.autoRecord = true;
    return o;
}

} // namespace

class TestMeetingOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wireRoundTrip_data();
    void wireRoundTrip();
    void storedRecordsAreRead_data();
    void storedRecordsAreRead();
};

void TestMeetingOptions::wireRoundTrip_data()
{
    QTest::addColumn<MeetingOptions>("options");
    QTest::addColumn<QString>("wire");

    QTest::newRow("defaults") << MeetingOptions()
                              << "{\"isoffmasvideo\": \"0\", \"isoffmemvideo\": \"0\", \"memtermlimmit\": \"4\", "
                                 "\"islisten\": \"0\", \"isrecord\": \"0\", \"password\": \"\", \"spnumber\": "
                                 "[{\"country\": \"\\u4e2d\\u56fd\", \"country_en\": \"China\"}]}";
    // Switches off one of the two videos, so a mix-up of the host's and the members' flag would
    // show.
    MeetingOptions computer;
    computer.audio = MeetingOptions::Audio::Computer;
    computer.memberVideo = false;
    QTest::newRow("computer audio, members without video")
        << computer
        << "{\"isoffmasvideo\": \"0\", \"isoffmemvideo\": \"1\", \"memtermlimmit\": \"2\", \"islisten\": \"0\", "
           "\"isrecord\": \"0\", \"password\": \"\", \"spnumber\": [{\"country\": \"\\u4e2d\\u56fd\", "
           "\"country_en\": \"China\"}]}";
    // Recording is written as "3", not "1", and the chosen countries follow China in their own
    // order.
    QTest::newRow("everything changed")
        << everythingChanged()
        << "{\"isoffmasvideo\": \"1\", \"isoffmemvideo\": \"1\", \"memtermlimmit\": \"1\", \"islisten\": \"1\", "
           "\"isrecord\": \"3\", \"password\": \"135790\", \"spnumber\": [{\"country\": \"\\u4e2d\\u56fd\", "
           "\"country_en\": \"China\"}, {\"country\": \"\\u65e5\\u672c\", \"country_en\": \"Japan\"}, "
           "{\"country\": \"\\u7f8e\\u56fd\", \"country_en\": \"USA\"}]}";
}

void TestMeetingOptions::wireRoundTrip()
{
    QFETCH(MeetingOptions, options);
    QFETCH(QString, wire);
    const ServiceJson sent = options.toWire();
    // Compares the text, so the order of members, the spacing and the escapes are fixed along with
    // the values.
    QCOMPARE(toJsonString(sent), wire);
    QVERIFY(MeetingOptions::fromWire(sent) == options);
}

void TestMeetingOptions::storedRecordsAreRead_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<MeetingOptions>("expected");

    // Stored records may carry numbers, and the China entry in either
    // language, anywhere in the list; it is implied and never kept.
    MeetingOptions numbers = everythingChanged();
    numbers.dialIns = {{QStringLiteral("日本"), QStringLiteral("Japan")}};
    // The numeric password 135790 becomes a text. Of three countries one is kept: the second
    // matches China by its Chinese name alone, the third by its English name alone.
    QTest::newRow("numbers and China in either language")
        << "{\"isoffmasvideo\": 1, \"isoffmemvideo\": 1, \"memtermlimmit\": 1, \"islisten\": 1, \"isrecord\": 3, "
           "\"password\": 135790, \"spnumber\": [{\"country\": \"日本\", \"country_en\": \"Japan\"}, "
           "{\"country\": \"中国\"}, {\"country\": \"China?\", \"country_en\": \"China\"}]}"
        << numbers;

    // Without their members both videos are read as off, although a new MeetingOptions has them
    // on. The other settings keep their defaults.
    MeetingOptions missing;
    missing.hostVideo = false;
    missing.memberVideo = false;
    QTest::newRow("members missing") << "{\"theme\": \"x\"}" << missing;

    // Just "0" switches a video on, so null means off. The unknown audio "9" falls back to the
    // default, and an object in place of the list gives no dial-ins.
    MeetingOptions odd;
    odd.hostVideo = true;
    odd.memberVideo = false;
    QTest::newRow("empty password, odd audio, spnumber not a list")
        << "{\"isoffmasvideo\": \"0\", \"isoffmemvideo\": null, \"memtermlimmit\": \"9\", \"password\": \"\", "
           "\"spnumber\": {\"country\": \"日本\"}}"
        << odd;
}

void TestMeetingOptions::storedRecordsAreRead()
{
    QFETCH(QString, record);
    QFETCH(MeetingOptions, expected);
    const MeetingOptions read = MeetingOptions::fromWire(ServiceJson::parse(record.toStdString()));
    // Compared one by one so a failure names the setting; the audio enum is cast to int so that
    // its value can be printed.
    QCOMPARE(read.hostVideo, expected.hostVideo);
    QCOMPARE(read.memberVideo, expected.memberVideo);
    QCOMPARE(int(read.audio), int(expected.audio));
    QCOMPARE(read.password, expected.password);
    QCOMPARE(read.muteOnEntry, expected.muteOnEntry);
    QCOMPARE(read.autoRecord, expected.autoRecord);
    QCOMPARE(read.dialIns.size(), expected.dialIns.size());
    QVERIFY(read.dialIns == expected.dialIns);
}

QTEST_GUILESS_MAIN(TestMeetingOptions)
#include "tst_meetingoptions.moc"
