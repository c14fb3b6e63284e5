/*
 * Checks the three joinlink functions on plain strings: reading a meeting number out of a link,
 * building the link for a number, and adding that link to an invitation text. Each `_data` slot
 * supplies rows to the slot of the same name. The refusals matter as much as the successes, as a
 * link that is not exactly of a known form must yield no number.
 */
#include "lib/joinlink.h"

#include <QtTest>

class TestJoinLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberFromLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number"); // empty: refused

        QTest::newRow("short form") << "qvmeet:8001000001"
                                    << "8001000001";
        QTest::newRow("join form") << "qvmeet://join/8001000001"
                                   << "8001000001";
        QTest::newRow("scheme in capitals") << "QVMEET://join/12"
                                            << "12";
        // One slash after the number is tolerated; the rows below show that further text is not.
        QTest::newRow("trailing slash") << "qvmeet://join/12/"
                                        << "12";
        QTest::newRow("letters") << "qvmeet:12a"
                                 << "";
        // What follows the number makes the whole link invalid. It is not cut off to save the
        // number.
        QTest::newRow("query after the number") << "qvmeet://join/12?pwd=1"
                                                << "";
        QTest::newRow("path after the number") << "qvmeet://join/12/../34"
                                               << "";
        QTest::newRow("empty number") << "qvmeet://join/"
                                      << "";
        QTest::newRow("other host") << "qvmeet://evil/12"
                                    << "";
        // These are 21 digits, so the limit must lie below that and still admit the ten digits of
        // the first rows.
        QTest::newRow("too long") << "qvmeet:123456789012345678901"
                                  << "";
        // Unicode counts these characters as digits, so a check with QChar::isDigit() would let
        // them through. The number must be in ASCII digits.
        QTest::newRow("full-width digits") << QString::fromUtf8("qvmeet:１２") << "";
        QTest::newRow("other scheme") << "https://join/12"
                                      << "";
    }

    void numberFromLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        const auto parsed = joinlink::numberFromLink(text);
        // A refusal has no value and becomes the empty string, which lets one column state both
        // outcomes.
        QCOMPARE(parsed.value_or(QString()), number);
    }

    void linkRoundTrip()
    {
        const QString link = joinlink::linkFor(QStringLiteral("8001000001"));
        // The exact spelling is compared too, since reading the link back would also succeed with
        // the short form.
        QCOMPARE(link, QStringLiteral("qvmeet://join/8001000001"));
        QCOMPARE(joinlink::numberFromLink(link).value_or(QString()), QStringLiteral("8001000001"));
    }

    // The invitation gains the link under the line that lists the number, in
    // the text's own kind of line break.
    void linkLineInInvitation_data()
    {
        QTest::addColumn<QString>("invitation");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        const QString link = QStringLiteral("会议链接：qvmeet://join/8001000001");
        QTest::newRow("as the service sends it")
            << QStringLiteral(
                   "张伟邀请您参加视频会议\\n会议时间：2026-12-18 09:30:00\\n会议号：8001000001\\n会议密码：无")
            << "8001000001"
            << QStringLiteral("张伟邀请您参加视频会议\\n会议时间：2026-12-18 09:30:00\\n会议号：8001000001\\n") + link +
                   QStringLiteral("\\n会议密码：无");
        // The number's line has no break to reuse, so one is put before the link and none after
        // it.
        QTest::newRow("real line breaks, number on the last line")
            << QStringLiteral("主题：周会\n会议号：8001000001") << "8001000001"
            << QStringLiteral("主题：周会\n会议号：8001000001\n") + link;
        // 180010000012 contains 8001000001 between a leading 1 and a final 2. A plain substring
        // search would put the link under the telephone line.
        QTest::newRow("number inside a longer one first")
            << QStringLiteral("电话：180010000012\n会议号：8001000001\n") << "8001000001"
            << QStringLiteral("电话：180010000012\n会议号：8001000001\n") + link + QStringLiteral("\n");
        QTest::newRow("number not listed")
            << QStringLiteral("会议号：8001000002") << "8001000001" << QStringLiteral("会议号：8001000002");
        // Adding the link twice changes nothing the second time.
        QTest::newRow("link already there") << QStringLiteral("会议号：8001000001\n") + link << "8001000001"
                                            << QStringLiteral("会议号：8001000001\n") + link;
        // "80a" does appear in the text, so it is the check of the number itself that must prevent
        // a link.
        QTest::newRow("not a meeting number")
            << QStringLiteral("会议号：80a") << "80a" << QStringLiteral("会议号：80a");
    }
    void linkLineInInvitation()
    {
        QFETCH(QString, invitation);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(joinlink::withLinkLine(invitation, number), expected);
    }
};

QTEST_APPLESS_MAIN(TestJoinLink)
#include "tst_joinlink.moc"
