/*
 * Checks the shared constant table: which names it accepts, how typed reads behave, and what
 * happens when a constant is absent. The table is one object used by all the tests, so init() puts
 * the built-in values back before each test function and each data row; otherwise a value set by
 * one would leak into the next.
 */
#include "base/globalconst.h"

#include <QtTest>

class TstGlobalConst : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { globalconst().resetToBuiltins(); }

    // A name needs at least one uppercase letter and no lowercase one: "V2" passes, while "123"
    // and "_" fail for want of a letter. Uppercase is not limited to ASCII.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "DB_PIC" << true;
        QTest::newRow("digit after letter") << "V2" << true;
        QTest::newRow("mixed case") << "Version" << false;
        QTest::newRow("lower") << "version" << false;
        QTest::newRow("digits only") << "123" << false;
        QTest::newRow("underscore only") << "_" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("non-ascii upper") << QStringLiteral("ÄB") << true;
    }
    // A refused name must both throw and leave nothing stored, so has() is checked after either
    // outcome.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        bool threw = false;
        try {
            globalconst().set(name, 1);
        } catch (const ConstCaseError &e) {
            threw = true;
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("const name \"%1\" is not all uppercase").arg(name));
        }
        QCOMPARE(threw, !accepted);
        QCOMPARE(globalconst().has(name), accepted);
    }

    void builtinsAndKinds()
    {
        // The %s comes back unfilled; text() does no formatting.
        QCOMPARE(globalconst().text("DB_QVUDATA"), QStringLiteral("./data/u%s/qvudata.db"));
        QCOMPARE(globalconst().number("SSO_LOGIN_EXPIRE"), 7);
        // Compares the stored type, since a bool kept as an int would still read as true or false.
        QCOMPARE(globalconst().get("MTC_ISZOOM").userType(), int(QMetaType::Bool));
        QCOMPARE(globalconst().text("MTC_CONFERENCES_URL"), QStringLiteral("/mtc/v1/conferences"));
        // A number replaced by configuration text no longer computes.
        globalconst().set("SSO_LOGIN_EXPIRE", QStringLiteral("7"));
        QVERIFY_EXCEPTION_THROWN((void)globalconst().number("SSO_LOGIN_EXPIRE"), ConstError);
    }

    void missingAndRemoved()
    {
        QVERIFY(!globalconst().has("DEV_ENV"));
        QVERIFY_EXCEPTION_THROWN((void)globalconst().get("DEV_ENV"), ConstMissingError);
        // The fallback is returned where get() throws.
        QCOMPARE(globalconst().textOr("DEV_ENV", "x"), QStringLiteral("x"));
        globalconst().set("DEV_ENV", true);
        globalconst().remove("DEV_ENV");
        QVERIFY(!globalconst().has("DEV_ENV"));
    }
};

QTEST_GUILESS_MAIN(TstGlobalConst)
#include "tst_globalconst.moc"
