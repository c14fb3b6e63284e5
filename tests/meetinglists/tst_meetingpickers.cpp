/*
 * Drives the account picker and the dial-in country picker with mouse clicks on their real
 * widgets, against a development server that runs for the whole test object. Before each test the
 * demo user is signed in again and the server's faults and request log are cleared, so a test may
 * change the user or inject a fault without undoing it. What a picker hands over is read from its
 * signal, and what it asked for from the server's log. Where a test leaves a picker to delete
 * itself after closing, it creates it with plain new; elsewhere a unique_ptr owns it.
 */
#include "controller/meeting/cfindaccid.h"
#include "controller/meeting/cfindcountry.h"
#include "controller/meeting/qvmeetifo.h"
#include "meetlisttestutil.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Searches the whole widget tree under root, hidden buttons included, and returns the first exact
// match, or null. The caption is the key, so rewording a button in a picker breaks the tests that
// look it up.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Clicks a check box on its indicator, where a user would.
void tick(QCheckBox *box)
{
    // On a null box this records a failure and returns from the helper alone; the calling test
    // carries on with its next line.
    QVERIFY(box);
    // A check box reacts only over its indicator and text, so the default click at the widget's
    // centre could miss in a wide, stretched one. A box 20 pixels high is hit at (6, 10).
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// Looks a card up by account id, so the tests do not depend on the order of the cards. Returns
// null for an id without a card.
QVMeetIfo *cardOf(CFindAccid *picker, const QString &aid)
{
    for (QVMeetIfo *card : picker->cards()) {
        if (card->aid() == aid)
            return card;
    }
    return nullptr;
}

QStringList labelTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>())
        out << l->text();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and init() before each test and each
// data row.
class TestMeetingPickers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase() { globalconst().resetToBuiltins(); }

    // Qt Test pairs this with formatsMoney() by the _data suffix and runs the test once per row,
    // so the two must be renamed together.
    void formatsMoney_data();
    void formatsMoney();
    void windowFrames();

    void accountCardsShowNamesBalancesAndEditions_data();
    void accountCardsShowNamesBalancesAndEditions();
    void firstEnterpriseAccountIsPreselected();
    void personalAccountIsRefusedAndChoiceKept();
    void withoutEnterpriseAccountNothingIsChosen();
    void failedAccountListLeavesNoCards();
    void cancelSendsNothing();

    void dialInPickerListsEveryGroupInOrder();
    void dialInCountFollowsTicks();
    void dialInRemoveButtonUnticks();
    void dialInEmptyChoiceDeliversEmptyList();

private:
    DevServer m_server;
};

// A failure here makes Qt Test skip all the tests, so none of them runs without a server.
void TestMeetingPickers::initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

void TestMeetingPickers::init()
{
    // Needed each time, because withoutEnterpriseAccountNothingIsChosen() leaves another user
    // signed in.
    signInAs(m_server);
    // Removes the fault that failedAccountListLeavesNoCards() sets and leaves in place.
    QVERIFY(m_server.clearFaults());
    // The tests compare exact request counts, so each has to start from an empty log.
    QVERIFY(m_server.clearLog());
}

void TestMeetingPickers::formatsMoney_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    // Amounts are in hundredths: 5 splits into 0 and a remainder of 5, which has to be padded to
    // 05.
    QTest::newRow("one digit") << qint64(5) << "0.05";
    QTest::newRow("two digits") << qint64(50) << "0.50";
    QTest::newRow("one yuan") << qint64(100) << "1.00";
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("five digits") << qint64(12345) << "123.45";
    // The sign needs its own care: -5 / 100 is 0 in integer division, so the whole part alone
    // would lose the minus.
    QTest::newRow("negative one digit") << qint64(-5) << "-0.05";
    QTest::newRow("negative many digits") << qint64(-5000) << "-50.00";
}

void TestMeetingPickers::formatsMoney()
{
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QCOMPARE(formatMoney(fen), text);
}

void TestMeetingPickers::windowFrames()
{
    CFindAccid accounts;
    CFindCountry countries;
    QCOMPARE(accounts.size(), QSize(360, 500));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(accounts.minimumSize(), accounts.maximumSize());
    QCOMPARE(accounts.windowTitle(), QStringLiteral("选择会议帐户"));
    QCOMPARE(countries.size(), QSize(400, 338));
    QCOMPARE(countries.windowTitle(), QString(17, QLatin1Char(' ')) + QStringLiteral("添加拨入国家/地区"));
    // The casts give both list elements one type; a braced list of two different pointer types
    // would not compile here.
    for (QWidget *w : {static_cast<QWidget *>(&accounts), static_cast<QWidget *>(&countries)}) {
        QCOMPARE(w->objectName(), QStringLiteral("qv_findcontry"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->isWindow());
    }
}

void TestMeetingPickers::accountCardsShowNamesBalancesAndEditions_data()
{
    QTest::addColumn<QString>("aid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("topUp");
    QTest::addColumn<QStringList>("details");
    // The demo user's three accounts: personal, enterprise, enterprise in debt.
    QTest::newRow("personal") << "10001" << "张伟" << "帐户余额 ￥0.00" << "会议类型 无" << true
                              << QStringList{"3方", "3方", "0方", "否", "否"};
    QTest::newRow("enterprise") << "1000000001" << "澄汇科技有限公司" << "帐户余额 ￥12345.67" << "会议类型 企业版"
                                << false << QStringList{"100方", "200方", "50方", "是", "是"};
    // The minus stands after the currency sign, in the form formatMoney() gives for -5000.
    QTest::newRow("negative balance") << "1000000003" << "北辰物流集团" << "帐户余额 ￥-50.00"
                                      << "会议类型 企业版" << false << QStringList{"25方", "50方", "0方", "是", "否"};
}

void TestMeetingPickers::accountCardsShowNamesBalancesAndEditions()
{
    QFETCH(QString, aid);
    QFETCH(QString, name);
    QFETCH(QString, balance);
    QFETCH(QString, edition);
    QFETCH(bool, topUp);
    QFETCH(QStringList, details);

    auto picker = std::make_unique<CFindAccid>();
    // isVisible() is false for any child of a window not yet shown, so the checks below need this.
    picker->show();
    QCOMPARE(picker->cards().size(), 3);
    QVMeetIfo *card = cardOf(picker.get(), aid);
    QVERIFY(card);
    QCOMPARE(card->radio()->text(), name);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("acc_balance"))->text(), balance);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("acc_edition"))->text(), edition);
    QCOMPARE(card->findChild<QPushButton *>(QStringLiteral("acc_topup"))->isVisible(), topUp);

    QVERIFY(card->detailsPanel()->isHidden());
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("acc_details")), Qt::LeftButton);
    QVERIFY(card->detailsPanel()->isVisible());
    const QStringList shown = labelTexts(card->detailsPanel());
    // The panel's labels alternate between caption and value, so the odd indexes 1, 3, 5, 7 and 9
    // give the five values.
    QStringList values;
    for (int i = 1; i < shown.size(); i += 2)
        values << shown.at(i);
    // Comes before the fixed indexes below: five matching values prove there are at least ten
    // labels, so at(0) and at(8) are in range.
    QCOMPARE(values, details);
    QCOMPARE(shown.at(0), QStringLiteral("视频会议"));
    QCOMPARE(shown.at(8), QStringLiteral("是否允许国际电话"));
    grabIfAsked(picker.get(), QStringLiteral("account-picker-") + aid);

    // The three name look-ups: organisations for enterprise ids, users for personal ones.
    const auto orgs = m_server.requestLog("/grp/v1/orgs/");
    const auto users = m_server.requestLog("/sso/v1/users/");
    // The log is cleared for each data row, so these counts belong to this one picker: two
    // enterprise cards and one personal card.
    QCOMPARE(orgs.size(), 2);
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.first().target, QByteArray("/sso/v1/users/10001?fields=username"));
}

void TestMeetingPickers::firstEnterpriseAccountIsPreselected()
{
    CFindAccid *picker = new CFindAccid;
    picker->show();
    QCOMPARE(picker->chosenId(), QStringLiteral("1000000001"));
    QCOMPARE(picker->chosenName(), QStringLiteral("澄汇科技有限公司"));
    QVERIFY(cardOf(picker, "1000000001")->radio()->isChecked());

    // Picking the other enterprise account, then confirming, hands it over.
    QString gotId, gotName;
    int results = 0;
    // The lambda writes to locals by reference, so the signal has to arrive before this test
    // returns; it does so during the click on the confirm button.
    connect(picker, &CFindAccid::accountChosen, this, [&](const QString &id, const QString &name) {
        gotId = id;
        gotName = name;
        ++results;
    });
    // Turns null when the picker is destroyed, which makes the deletion testable without touching
    // the dead object.
    QPointer<CFindAccid> alive(picker);
    QTest::mouseClick(cardOf(picker, "1000000003")->radio(), Qt::LeftButton);
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);
    QCOMPARE(results, 1);
    QCOMPARE(gotId, QStringLiteral("1000000003"));
    QCOMPARE(gotName, QStringLiteral("北辰物流集团"));
    // Deletion may wait for the event loop, hence the retrying check.
    QTRY_VERIFY(alive.isNull());
}

void TestMeetingPickers::personalAccountIsRefusedAndChoiceKept()
{
    auto picker = std::make_unique<CFindAccid>();
    picker->show();
    QRadioButton *personal = cardOf(picker.get(), "10001")->radio();
    {
        // Has to exist before the click, because the box appears while the click is being handled.
        BoxAnswerer box;
        QTest::mouseClick(personal, Qt::LeftButton);
        QVERIFY(box.answered());
        QCOMPARE(box.seen().title, QStringLiteral("提醒"));
        QCOMPARE(box.seen().text, QStringLiteral("此帐户为个人帐户，升级到企业帐户后才可使用会议功能!"));
    }
    // The refusal clears the preselected card's button too, yet the chosen id below stays. The
    // choice is thus kept apart from the radio buttons.
    for (QVMeetIfo *card : picker->cards())
        QVERIFY2(!card->radio()->isChecked(), qPrintable(card->aid()));
    QCOMPARE(picker->chosenId(), QStringLiteral("1000000001"));

    // It cannot be checked again.
    QTest::mouseClick(personal, Qt::LeftButton);
    QVERIFY(!personal->isChecked());
    QCOMPARE(picker->chosenId(), QStringLiteral("1000000001"));
}

void TestMeetingPickers::withoutEnterpriseAccountNothingIsChosen()
{
    // User 10004 has only a personal account.
    signInAs(m_server, QStringLiteral("10004"), QStringLiteral("赵强"), QStringLiteral("8001000004"));
    CFindAccid *picker = new CFindAccid;
    picker->show();
    QCOMPARE(picker->cards().size(), 1);
    QVERIFY(!picker->cards().first()->radio()->isChecked());
    // Starts with no elements, while the expected result has two empty strings, so the comparison
    // also proves that confirming emitted the signal.
    QStringList got;
    connect(picker, &CFindAccid::accountChosen, this,
            [&](const QString &id, const QString &name) { got = QStringList{id, name}; });
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);
    QCOMPARE(got, (QStringList{QString(), QString()}));
}

void TestMeetingPickers::failedAccountListLeavesNoCards()
{
    DevServerFault fault;
    // A body that is not JSON stands for a broken answer from the service.
    fault.body = "<html>down</html>";
    QVERIFY(m_server.setFault(QStringLiteral("/aaa/v2/authentications"), fault));
    auto picker = std::make_unique<CFindAccid>();
    QVERIFY(picker->cards().isEmpty());
    QVERIFY(picker->chosenId().isEmpty());
}

void TestMeetingPickers::cancelSendsNothing()
{
    CFindAccid *accounts = new CFindAccid;
    CFindCountry *countries = new CFindCountry;
    // One counter serves both pickers, so zero at the end proves that neither sent a result. It is
    // read after both are gone, which covers signals sent while closing.
    int results = 0;
    connect(accounts, &CFindAccid::accountChosen, this, [&] { ++results; });
    connect(countries, &CFindCountry::countriesChosen, this, [&] { ++results; });
    QPointer<QWidget> a(accounts), c(countries);
    accounts->show();
    countries->show();
    QTest::mouseClick(buttonWithText(accounts, QStringLiteral("取消")), Qt::LeftButton);
    countries->close(); // the title bar's close button
    QTRY_VERIFY(a.isNull() && c.isNull());
    QCOMPARE(results, 0);
}

void TestMeetingPickers::dialInPickerListsEveryGroupInOrder()
{
    auto picker = std::make_unique<CFindCountry>();
    picker->show();
    QStringList names, objectNames;
    for (QCheckBox *box : picker->findChildren<QCheckBox *>()) {
        names << box->text();
        objectNames << box->objectName();
    }
    QCOMPARE(names, (QStringList{"中国香港", "日本", "新加坡", "韩国", "英国", "德国", "法国", "美国", "加拿大"}));
    // The object name is the English country name, which the tests below use to find a box.
    QCOMPARE(objectNames.first(), QStringLiteral("Hong Kong"));
    // The label shows one more than the number of ticked countries: 1 with none ticked, 4 with
    // three.
    QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("country_count"))->text(), QStringLiteral("1"));
    const auto log = m_server.requestLog("/mtc/v1/spnumberinvitelist");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().query(), QByteArray("fields=all"));
}

void TestMeetingPickers::dialInCountFollowsTicks()
{
    CFindCountry *picker = new CFindCountry;
    picker->show();
    auto *count = picker->findChild<QLabel *>(QStringLiteral("country_count"));
    tick(picker->findChild<QCheckBox *>(QStringLiteral("Japan")));
    tick(picker->findChild<QCheckBox *>(QStringLiteral("Germany")));
    tick(picker->findChild<QCheckBox *>(QStringLiteral("Canada")));
    QCOMPARE(count->text(), QStringLiteral("4"));
    grabIfAsked(picker, QStringLiteral("dialin-picker"));

    // Unticking takes the country out wherever it stood; ticking again puts it last.
    tick(picker->findChild<QCheckBox *>(QStringLiteral("Japan")));
    QCOMPARE(count->text(), QStringLiteral("3"));
    tick(picker->findChild<QCheckBox *>(QStringLiteral("Japan")));

    DialInList got;
    connect(picker, &CFindCountry::countriesChosen, this, [&](const DialInList &list) { got = list; });
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);
    // Ticks gave Japan, Germany, Canada; unticking Japan left Germany, Canada; ticking it again
    // appended it. Both name fields are joined to check them together.
    QStringList order;
    for (const DialInCountry &c : got)
        order << c.country + QLatin1Char('/') + c.country_en;
    QCOMPARE(order, (QStringList{"德国/Germany", "加拿大/Canada", "日本/Japan"}));
}

void TestMeetingPickers::dialInRemoveButtonUnticks()
{
    auto picker = std::make_unique<CFindCountry>();
    picker->show();
    auto *france = picker->findChild<QCheckBox *>(QStringLiteral("France"));
    tick(france);
    QWidget *row = picker->findChild<QWidget *>(QStringLiteral("chosen_France"));
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible()); // shown once the event loop runs
    QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("country_remove")), Qt::LeftButton);
    // Removing the row has to update the check box, the chosen list and the count together, and
    // these are checked at once, without waiting.
    QVERIFY(!france->isChecked());
    QVERIFY(picker->chosen().isEmpty());
    QCOMPARE(picker->findChild<QLabel *>(QStringLiteral("country_count"))->text(), QStringLiteral("1"));
    // The row widget itself may go later than the choice, so this check retries.
    QTRY_VERIFY(!picker->findChild<QWidget *>(QStringLiteral("chosen_France")));
}

void TestMeetingPickers::dialInEmptyChoiceDeliversEmptyList()
{
    CFindCountry *picker = new CFindCountry;
    picker->show();
    int results = 0;
    // Filled with a dummy entry so that an empty list at the end can only come from the signal.
    DialInList got{{QStringLiteral("x"), QStringLiteral("y")}};
    connect(picker, &CFindCountry::countriesChosen, this, [&](const DialInList &list) {
        got = list;
        ++results;
    });
    QTest::mouseClick(buttonWithText(picker, QStringLiteral("确定")), Qt::LeftButton);
    QCOMPARE(results, 1);
    QVERIFY(got.isEmpty());
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestMeetingPickers)
#include "tst_meetingpickers.moc"
