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
        QTest::newRow("trailing slash") << "qvmeet://join/12/"
                                        << "12";
        QTest::newRow("letters") << "qvmeet:12a"
                                 << "";
        QTest::newRow("query after the number") << "qvmeet://join/12?pwd=1"
                                                << "";
        QTest::newRow("path after the number") << "qvmeet://join/12/../34"
                                               << "";
        QTest::newRow("empty number") << "qvmeet://join/"
                                      << "";
        QTest::newRow("other host") << "qvmeet://evil/12"
                                    << "";
        QTest::newRow("too long") << "qvmeet:123456789012345678901"
                                  << "";
        QTest::newRow("full-width digits") << QString::fromUtf8("qvmeet:１２") << "";
        QTest::newRow("other scheme") << "https://join/12"
                                      << "";
    }

    void numberFromLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        const auto parsed = joinlink::numberFromLink(text);
        QCOMPARE(parsed.value_or(QString()), number);
    }

    void linkRoundTrip()
    {
        const QString link = joinlink::linkFor(QStringLiteral("8001000001"));
        QCOMPARE(link, QStringLiteral("qvmeet://join/8001000001"));
        QCOMPARE(joinlink::numberFromLink(link).value_or(QString()), QStringLiteral("8001000001"));
    }
};

QTEST_APPLESS_MAIN(TestJoinLink)
#include "tst_joinlink.moc"
