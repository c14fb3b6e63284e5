// The own profile window and its region selector.
#include "formfixture.h"

#include "controller/basicdata/interface/cuserinterface.h"
#include "controller/basicdata/memberselfinfo.h"
#include "controller/basicdata/regionselector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Keeps only the writes, in log order, because reads of the record may be logged under the same
// path.
QList<RequestLogEntry> profilePuts(DevServer &server)
{
    QList<RequestLogEntry> out;
    for (const RequestLogEntry &e : server.requestLog("/sso/v1/users")) {
        if (e.method == "PUT")
            out << e;
    }
    return out;
}

// Joins text and data as "男=1", so one comparison covers both what the user sees and the code
// behind it.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i) + "=" + box->itemData(i).toString();
    return out;
}

} // namespace

// Most tests start from open(), change widgets, click the submit button and then read either the
// submitted() message or the requests the fixture's server has logged.
class TestSelfProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactsFixture> m_fx;

    // Returns a window whose record and city list are both loaded, or null if either takes longer
    // than five seconds. Callers must check for null before using it.
    member_selfInfo *open()
    {
        auto *window = new member_selfInfo("10001");
        window->show();
        // The spy is attached after show(), so this relies on recordShown arriving later, through
        // the event loop.
        QSignalSpy shown(window, &member_selfInfo::recordShown);
        if (!shown.wait(5000))
            return nullptr;
        QSignalSpy cities(window->region(), &RegionSelector::citiesShown);
        // The cities may already be there when the record is shown. Waiting then would time out,
        // so the count is tested first.
        if (window->region()->cities()->count() == 0 && !cities.wait(5000))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startFixture(m_fx));
    }

    void cleanup()
    {
        stopFixture(m_fx);
    }

    void showsTheRecordAndSendsNothingUnchanged()
    {
        member_selfInfo *window = open();
        QVERIFY(window);
        QVERIFY(window->submitButton()->isEnabled());
        QCOMPARE(window->nameEdit()->text(), QStringLiteral("张伟"));
        QCOMPARE(window->telEdit()->text(), QStringLiteral("13800000000"));
        // The first entry is skipped; only the three choices after it are compared.
        QCOMPARE(items(window->gender()).mid(1), QStringList({"男=1", "女=2", "未知=3"}));
        QCOMPARE(window->birthday()->date(), QDate::currentDate());
        QCOMPARE(window->region()->size(), QSize(200, 80));
        grabIfAsked(window, "own_profile");
        QPointer<member_selfInfo> alive(window);
        QSignalSpy done(window, &member_selfInfo::submitted);
        window->submitButton()->click();
        QVERIFY(done.wait(5000));
        // An empty message stands for nothing to save. The window still goes away, but no PUT is
        // sent.
        QCOMPARE(done.first().first().toString(), QString());
        QVERIFY(profilePuts(m_fx->server).isEmpty());
        QTRY_VERIFY(!alive);
    }

    void sendsOnlyWhatChanged()
    {
        member_selfInfo *window = open();
        QVERIFY(window);
        window->nameEdit()->setText("张伟伟");
        // Text that looks like markup must reach the service exactly as typed, neither rendered
        // nor escaped.
        window->signature()->setPlainText("<i>hi</i>");
        QSignalSpy done(window, &member_selfInfo::submitted);
        window->submitButton()->click();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toString(), QStringLiteral("修改成功"));
        const auto puts = profilePuts(m_fx->server);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().jsonBody();
        // QJsonObject returns its keys sorted, so this order does not depend on how the body was
        // built. An exact list also proves that unchanged fields are left out.
        QCOMPARE(QStringList(body.keys()), QStringList({"userdesc", "username"}));
        QCOMPARE(body.value("userdesc").toString(), QStringLiteral("<i>hi</i>"));
    }

    void regionSentOnlyWhenPicked()
    {
        member_selfInfo *window = open();
        QVERIFY(window);
        RegionSelector *region = window->region();
        QVERIFY(items(region->provinces()).contains("香港特别行政区=810000"));
        // Hong Kong lists itself as its city, without asking the service.
        m_fx->server.clearLog();
        QSignalSpy cities(region, &RegionSelector::citiesShown);
        // Setting the index from code shows another region but must not count as a pick by the
        // user.
        region->provinces()->setCurrentIndex(region->provinces()->findData("810000"));
        QVERIFY(cities.wait(5000));
        QCOMPARE(items(region->cities()), QStringList{"香港特别行政区=810000"});
        QVERIFY(m_fx->server.requestLog("/sso/v1/regions").isEmpty());
        // A municipality lists its districts.
        region->provinces()->setCurrentIndex(region->provinces()->findData("110000"));
        // The same spy serves again, because wait() returns only on a new emission and ignores the
        // earlier ones.
        QVERIFY(cities.wait(5000));
        QCOMPARE(items(region->cities()).first(), QStringLiteral("东城区=110101"));
        const QVariantMap record = CUserInterface::get_online_userByID("10001").value_or(QVariantMap());
        // A failed read becomes an empty map, which must not pass for a record in the comparison
        // below.
        QVERIFY(!record.isEmpty());
        QCOMPARE(window->changeAgainst(record), QVariantMap()); // shown, not picked
        QTest::keyClick(region->provinces(), Qt::Key_Down); // a pick by the user
        QVERIFY(cities.wait(5000));
        QVERIFY(region->picked());
        const QVariantMap change = window->changeAgainst(record);
        // Key_Down moves to whichever province follows in the list, so the expected values are
        // read from the boxes instead of being written out.
        QCOMPARE(change.value("regionid").toString(), region->cities()->currentData().toString());
        QCOMPARE(change.value("regionname").toString(),
                 region->provinces()->currentText() + " " + region->cities()->currentText());
        // The birthday box holds a date even when the user never touched it, so that date must not
        // be sent as a change.
        QVERIFY(!change.contains("birthday"));
    }

    void failedSaveKeepsTheEdits()
    {
        member_selfInfo *window = open();
        QVERIFY(window);
        QPointer<member_selfInfo> alive(window);
        window->telEdit()->setText("13999999999");
        // The change is refused; reading the record again (a longer path) is not.
        DevServerFault refused;
        refused.result = 2;
        QVERIFY(m_fx->server.setFault("/sso/v1/users", refused));
        DevServerFault passes;
        passes.delayMs = 1;
        QVERIFY(m_fx->server.setFault("/sso/v1/users/10001", passes));
        QSignalSpy done(window, &member_selfInfo::submitted);
        window->submitButton()->click();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toString(), QStringLiteral("修改失败"));
        // Gives a scheduled close the chance to happen before the window is checked.
        QTest::qWait(0);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(window->telEdit()->text(), QStringLiteral("13999999999"));
        // The button has to be usable again so that the user can retry with the edits still in
        // place.
        QVERIFY(window->submitButton()->isEnabled());
    }

    void doneStaysDisabledWithoutTheRecord()
    {
        DevServerFault down;
        down.drop = true;
        QVERIFY(m_fx->server.setFault("/sso/v1/users/", down));
        auto *window = new member_selfInfo("10001");
        QSignalSpy shown(window, &member_selfInfo::recordShown);
        QVERIFY(shown.wait(5000));
        // recordShown is emitted after a failed read too, with false as its argument. open() does
        // not look at that argument, so this test builds the window itself.
        QCOMPARE(shown.first().first().toBool(), false);
        QVERIFY(!window->submitButton()->isEnabled());
        QCOMPARE(window->nameEdit()->text(), QString());
    }
};

QTEST_MAIN(TestSelfProfile)
#include "tst_selfprofile.moc"
