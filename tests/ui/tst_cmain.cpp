// The main window: its two layouts, the version check with its upgrade boxes,
// tab switching and closing.
#include "uitestenv.h"

#include "base/globalconst.h"
#include "controller/basicdata/ugrpmainform.h"
#include "controller/cmain.h"
#include "controller/meeting/umettingmainform.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Catches the close of a form.
class CloseSpy final : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the form handles the event, so this counts close requests
        // delivered, whether or not the form then accepts them.
        if (event->type() == QEvent::Close)
            ++closes;
        // False passes the event on to the form; true would swallow it and the form would never
        // see its close.
        return false;
    }
};

} // namespace

// CMain makes its version check and chooses its layout while it is being constructed. Whatever a
// test wants it to see, such as the published record, VERSION, MTC_ISZOOM, a server fault or a box
// answerer, must therefore be in place before the CMain line. QtTest runs init() before each test
// function and again before each data row.
class TstCMain : public QObject {
    Q_OBJECT
    UiTestEnv m_env;

    // Publishes a version that sorts before every seeded one as the newest.
    void publish(const QString &version, const QString &forcesign)
    {
        // The check asks for records sorted by -createdat, so the 2099 date puts this one first.
        // init() and the tests both write under id 900, and the tests rely on the later call
        // taking the place of 1.0.0; a second record with the same createdat would tie with it.
        const QJsonObject record{{"id", "900"},
                                 {"costype", "32"},
                                 {"cversion", version},
                                 {"forcesign", forcesign},
                                 {"createdat", "2099-01-01 00:00:00"}};
        QVERIFY(m_env.server().putRecord(QStringLiteral("cversions"), record, QString(), QStringLiteral("900")));
        // Leaves the log empty, so versionCheckTarget() finds only what CMain itself sends.
        QVERIFY(m_env.server().clearLog());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }
    void init()
    {
        QVERIFY(m_env.newInstallation());
        // No newer version unless a test publishes one.
        publish(QStringLiteral("1.0.0"), QStringLiteral("N"));
    }

    void meetingsOnlyLayout()
    {
        // MTC_ISZOOM is left alone here, so this is the layout a new installation gets.
        CMain w;
        QVERIFY(!w.isFourTabLayout());
        QCOMPARE(w.windowTitle(), QStringLiteral("澄汇视音频会议"));
        QCOMPARE(w.size(), QSize(1000, 700));
        QLabel *title = nullptr;
        for (QLabel *l : w.findChildren<QLabel *>()) {
            if (l->text() == QStringLiteral("澄汇云会议-企业版"))
                title = l;
        }
        QVERIFY(title);
        QCOMPARE(title->size(), QSize(1000, 40));
        QCOMPARE(title->alignment(), Qt::AlignCenter);
        QCOMPARE(title->font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(title->font().pointSize(), 12);
        // Must come before the visibility checks: children of a window that isn't shown report
        // isVisible() as false, and the loop below would then pass whatever the layout.
        w.show();
        QVERIFY(w.form(CMain::M) && w.form(CMain::M)->isVisible());
        for (const char *name : {"Btn_M", "Btn_C", "Btn_ME", "Btn_Y", "searchbox", "M_tgroupbox"}) {
            // The four-tab widgets may be absent or merely hidden; either passes.
            const QWidget *child = w.findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(!child || !child->isVisible(), name);
        }
        // Only the meetings form can be made here.
        w.LoadContainer(CMain::C);
        QVERIFY(!w.form(CMain::C));
    }

    void versionCheckTarget()
    {
        CMain w;
        // The window is never shown, so the single request logged must come from the constructor
        // and be finished when it returns.
        const auto log = m_env.server().requestLog("/sso/v1/cversions");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().method, QByteArray("GET"));
        // Compared byte by byte, so the order of the parameters and the + for a blank count too.
        // The costype 32 in the filter is the one publish() writes.
        QCOMPARE(log.first().target, QByteArray("/sso/v1/cversions?filter=%7B%22and%22%3A%5B%7B%22costype%22%3A+%2232%22"
                                                 "%7D%5D%7D&sort=-createdat&nopage=Y"));
    }

    void upgradeBoxes_data()
    {
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("forcesign");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("text"); // empty: no box
        QTest::addColumn<bool>("opensDownload");
        QTest::addColumn<bool>("quits");
        const QString forced = QStringLiteral("软件检测到有新版本v2.0，此版本为强制更新，是否升级？");
        const QString optional = QStringLiteral("软件检测到有新版本v2.0，此版本为可跳过版本，是否升级？");
        // A forced upgrade quits on either answer, and only OK opens the download page. An
        // optional one never quits.
        QTest::newRow("forced, OK") << "1.9" << "2.0" << "Y" << QMessageBox::Ok << forced << true << true;
        QTest::newRow("forced, Cancel") << "1.9" << "2.0" << "Y" << QMessageBox::Cancel << forced << false << true;
        QTest::newRow("optional, OK") << "1.9" << "2.0" << "N" << QMessageBox::Ok << optional << true << false;
        QTest::newRow("optional, Cancel") << "1.9" << "2.0" << "N" << QMessageBox::Cancel << optional << false << false;
        QTest::newRow("equal") << "2.0" << "2.0" << "Y" << QMessageBox::Ok << QString() << false << false;
        // Versions are compared as text: at the third character '1' is less than '9', so 1.10
        // counts as older than 1.9 and brings no box. A numeric comparison would fail this row.
        QTest::newRow("1.10 sorts before 1.9") << "1.9" << "1.10" << "Y" << QMessageBox::Ok << QString() << false << false;
        QTest::newRow("older") << "2.1" << "2.0" << "Y" << QMessageBox::Ok << QString() << false << false;
        // 2.0 is newer than 1.9 here, but a forcesign other than Y or N still brings no box.
        QTest::newRow("unknown forcesign") << "1.9" << "2.0" << "X" << QMessageBox::Ok << QString() << false << false;
    }
    void upgradeBoxes()
    {
        QFETCH(QString, ours);
        QFETCH(QString, published);
        QFETCH(QString, forcesign);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, text);
        QFETCH(bool, opensDownload);
        QFETCH(bool, quits);
        publish(published, forcesign);
        globalconst().set(QStringLiteral("VERSION"), ours);
        UrlCatcher urls;
        // Both catchers must exist before CMain, whose constructor may show the box and open the
        // page.
        BoxAnswerer box(answer);
        CMain w;
        QCOMPARE(box.count(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            QCOMPARE(box.seen().title, QStringLiteral("升级"));
            QCOMPARE(box.seen().text, text);
            // OK is the default for forced and optional boxes alike, whichever button the row
            // answers with.
            QCOMPARE(box.seen().defaultButton, QMessageBox::Ok);
        }
        QCOMPARE(urls.opened, opensDownload ? QList<QUrl>{QUrl(QStringLiteral("https://web.chenghui.test/dwd/dwd"))}
                                            : QList<QUrl>{});
        QCOMPARE(m_env.quits, quits ? 1 : 0);
    }

    void failedCheckCountsAsNoNewerVersion_data()
    {
        QTest::addColumn<int>("result"); // -1: none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::newRow("refused") << 1 << QByteArray() << false;
        QTest::newRow("not JSON") << -1 << QByteArray("oops") << false;
        QTest::newRow("dropped") << -1 << QByteArray() << true;
    }
    void failedCheckCountsAsNoNewerVersion()
    {
        QFETCH(int, result);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        // A forced, high version is published so that a check which got past the fault would have
        // something to show.
        publish(QStringLiteral("9.9"), QStringLiteral("Y"));
        DevServerFault fault;
        // With -1 the fault keeps its default result, and only the body or the drop disturbs the
        // reply.
        if (result >= 0)
            fault.result = result;
        fault.body = body;
        fault.drop = drop;
        QVERIFY(m_env.server().setFault(QStringLiteral("/sso/v1/cversions"), fault));
        BoxAnswerer box(QMessageBox::Ok);
        CMain w;
        QCOMPARE(box.count(), 0);
        QCOMPARE(m_env.quits, 0);
        QVERIFY(w.form(CMain::M));
    }

    void fourTabSwitching()
    {
        globalconst().set(QStringLiteral("MTC_ISZOOM"), false);
        CMain w;
        QVERIFY(w.isFourTabLayout());
        w.show();
        QCOMPARE(w.findChild<QWidget *>("M_tgroupbox")->isVisible(), true);
        QCOMPARE(w.findChild<QLineEdit *>("searchq")->placeholderText(), QStringLiteral("搜索云盘"));
        QCOMPARE(w.findChild<QWidget *>("searchbt")->size(), QSize(16, 16));
        QVERIFY(w.findChild<QLabel *>("header33")->isVisible());
        QCOMPARE(w.findChild<QLabel *>("header33")->text(), QStringLiteral("头"));
        const char *const texts[] = {"会议", "联系人", "消息", "云盘"};
        // The ids double as indexes into texts, so M to Y must stay within 0 to 3 and in the order
        // of that array.
        for (int id = CMain::M; id <= CMain::Y; ++id) {
            QCOMPARE(w.tabButton(id)->text(), QString::fromUtf8(texts[id]));
            QCOMPARE(w.tabButton(id)->isChecked(), id == CMain::M);
        }

        QTest::mouseClick(w.tabButton(CMain::C), Qt::LeftButton);
        // Kept to compare with the form found on the second visit.
        QWidget *contacts = w.form(CMain::C);
        QVERIFY(contacts && contacts->isVisible());
        QVERIFY(!w.form(CMain::M)->isVisible());
        QVERIFY(w.tabButton(CMain::C)->isChecked());
        QVERIFY(!w.tabButton(CMain::M)->isChecked());

        QTest::mouseClick(w.tabButton(CMain::M), Qt::LeftButton);
        QVERIFY(w.form(CMain::M)->isVisible());
        QVERIFY(!contacts->isVisible());

        QTest::mouseClick(w.tabButton(CMain::C), Qt::LeftButton);
        // The same pointer shows that a form is hidden and reused when tabs change, not rebuilt.
        QCOMPARE(w.form(CMain::C), contacts);
        QVERIFY(contacts->isVisible());
        QCOMPARE(w.findChildren<UGrpMainForm *>().size(), 1);
        // Tabs not yet visited have no form; it is made on the first switch to them.
        QVERIFY(!w.form(CMain::ME));
        QVERIFY(!w.form(CMain::Y));

        QTest::mouseClick(w.tabButton(CMain::Y), Qt::LeftButton);
        QVERIFY(w.form(CMain::Y)->isVisible());
        QVERIFY(!contacts->isVisible());
        // Leaving the meetings tab and coming back has not made a second meetings form.
        QCOMPARE(w.findChildren<UmettingMainForm *>().size(), 1);
    }

    void textSwitchChoosesTheLayout_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fourTabs");
        // Case and surrounding blanks don't matter, and false, 0, no and off give four tabs. Other
        // text, even empty or "n", keeps the meetings-only layout. QVariant::toBool() would not
        // do: it takes "NO" and "Off" as true and an empty string as false.
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << true;
        QTest::newRow("false with blanks") << QVariant(QStringLiteral("  false\t")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << true;
        QTest::newRow("NO") << QVariant(QStringLiteral("NO")) << true;
        QTest::newRow("Off") << QVariant(QStringLiteral("Off")) << true;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("falsey") << QVariant(QStringLiteral("falsey")) << false;
        QTest::newRow("n") << QVariant(QStringLiteral("n")) << false;
        QTest::newRow("built-in true") << QVariant(true) << false;
        QTest::newRow("boolean false") << QVariant(false) << true;
    }

    void textSwitchChoosesTheLayout()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, fourTabs);
        globalconst().set(QStringLiteral("MTC_ISZOOM"), value);
        CMain w;
        QCOMPARE(w.isFourTabLayout(), fourTabs);
    }

    void closingClosesTheMeetingsForm()
    {
        CMain w;
        w.show();
        CloseSpy spy;
        // The spy is declared after the window and so is destroyed first; QObject then removes the
        // filter by itself.
        w.form(CMain::M)->installEventFilter(&spy);
        QVERIFY(w.close());
        // Qt sends no close event to child widgets when their window closes, so CMain has to close
        // the form itself, and just once.
        QCOMPARE(spy.closes, 1);
    }
};

// Supplies main() with an application object. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstCMain)
#include "tst_cmain.moc"
