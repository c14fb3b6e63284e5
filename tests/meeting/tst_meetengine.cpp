// The meeting engine interface against the stand-in engine, loaded from a
// temporary installation folder through the client's own loader.
//
// An engine can be initialised once per process, so the test functions form
// one story and run in the order declared: a failed load, the initialisation,
// refused texts, a guest join, a host join, and the clean-up.

#include "base/globalconst.h"
#include "controller/meeting/interface/meetengine.h"
#include "standinengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

namespace
{

using standintest::kKey;
using standintest::kSecret;
// A distinctive text, because the host join searches the whole engine log for it and a common word
// could match by chance.
const char kLoginPassword[] = "Pw-Login-4711";

// The arguments of one engineEvent signal as the slot received them, with the thread the slot ran
// on.
struct Event {
    QString code;
    QString hostFlag;
    QString meetingId;
    bool onGuiThread = false;
};

} // namespace

// Drives the one MeetEngine instance through its whole life and watches it from two sides: the
// engine's log shows which calls reached it, and m_events shows which signals came back. The log
// is read afresh whenever it is needed, so a refused call is proved by an unchanged log. Events
// reach record() through the event loop, so the joins wait with QTRY macros, and the last test
// holds the loop back on purpose. Each function relies on the status the one before it left
// behind: LoadFailed, then Ready, then CleanedUp.
class TestMeetEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void missingLibraryFailsEveryJoin();
    void initialisesOnceFromTheRegistry();
    void refusesTextsThatDoNotFit_data();
    void refusesTextsThatDoNotFit();
    void guestJoinDeliversEventsInOrder();
    void hostJoinSignsInWithGbkName();
    void nothingArrivesAfterCleanUp();

private:
    [[nodiscard]] QStringList logLines() const;
    void record(const QString &code, const QString &hostFlag, const QString &meetingId);
    void appendControl(const QByteArray &line);

    // Holds the installation, the log and the control file, and removes them all when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    QString m_installation;
    QString m_log;
    QString m_control;
    // Filled by record(). A test that joins clears it first, so indexes count from its own join.
    QList<Event> m_events;
};

void TestMeetEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An installation folder holding the engine where the client looks for it.
    m_installation = m_dir.filePath(QStringLiteral("install"));
    // QFile::copy() does not create folders, so the target path has to exist first.
    QVERIFY(QDir().mkpath(m_installation + QStringLiteral("/resources/pj")));
    QVERIFY(QFile::copy(QStringLiteral(ZADUZI_LIBRARY_PATH), MeetEngine::libraryPathIn(m_installation)));

    // The engine reads these at My_init and while its thread runs; set once,
    // never changed while it runs.
    m_log = m_dir.filePath(QStringLiteral("engine.log"));
    m_control = m_dir.filePath(QStringLiteral("engine.ctl"));
    QFile control(m_control);
    QVERIFY(control.open(QIODevice::WriteOnly));
    control.close();
    qputenv("QV_ENGINE_LOG", QFile::encodeName(m_log));
    qputenv("QV_ENGINE_CONTROL", QFile::encodeName(m_control));
    // These two events follow a join without any command. Code 102 is absent, so it arrives just
    // when a test writes "end" to the control file.
    qputenv("QV_ENGINE_SCRIPT", "105@5,101@10");

    // loadAndInit() takes no arguments, so these registry values have to be in place before the
    // first successful load.
    globalconst().set(QStringLiteral("MTC_SDK_KEY"), QString::fromLatin1(kKey));
    globalconst().set(QStringLiteral("MTC_SDK_SECRET"), QString::fromLatin1(kSecret));
    globalconst().set(QStringLiteral("ZOOM_URL"), QStringLiteral("meeting.example.test"));

    // The receiver lives in the GUI thread. With the default connection type, a signal emitted
    // from another thread is therefore queued and delivered by the event loop.
    connect(&MeetEngine::instance(), &MeetEngine::engineEvent, this, &TestMeetEngine::record);
}

// Gives an empty list while the log does not exist yet. Lines are decoded as UTF-8, so a name
// written in GBK has to be checked on the raw bytes instead.
QStringList TestMeetEngine::logLines() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestMeetEngine::record(const QString &code, const QString &hostFlag, const QString &meetingId)
{
    // Compares the running thread with the application's own, so a callback passed straight
    // through from an engine thread would be noticed.
    m_events.append({code, hostFlag, meetingId, QThread::currentThread() == QCoreApplication::instance()->thread()});
}

// Adds one command line for the running engine. The file is closed, and so flushed, on return,
// before the caller starts to wait for the effect.
void TestMeetEngine::appendControl(const QByteArray &line)
{
    QFile control(m_control);
    QVERIFY(control.open(QIODevice::Append));
    QCOMPARE(control.write(line + '\n'), qint64(line.size() + 1));
}

void TestMeetEngine::missingLibraryFailsEveryJoin()
{
    MeetEngine &engine = MeetEngine::instance();
    QCOMPARE(MeetEngine::defaultLibraryPath(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/resources/pj/libzaduzi.so"));

    // The folder "nowhere" is never created, so the load has to fail.
    engine.setLibraryPath(MeetEngine::libraryPathIn(m_dir.filePath(QStringLiteral("nowhere"))));
    QVERIFY(!engine.loadAndInit());
    QCOMPARE(engine.status(), MeetEngine::Status::LoadFailed);
    QVERIFY(!engine.statusText().isEmpty());

    // A join on an engine that did not load must not be called, and must hand back the load error
    // as its message so the user sees the real cause.
    const MeetEngine::CallResult guest =
        engine.join(QString(), QStringLiteral("张三"), QStringLiteral("8001000002"), QString(), QString(), true, true);
    QVERIFY(!guest.called);
    QCOMPARE(guest.message, engine.statusText());
    const MeetEngine::CallResult host =
        engine.login2join(QStringLiteral("a@b.c"), QStringLiteral("张三"), QStringLiteral("8001000002"),
                          QString::fromLatin1(kLoginPassword), QString(), true, true);
    QVERIFY(!host.called);
    QCOMPARE(host.message, engine.statusText());

    // Closing the form with an engine that never loaded: nothing to clean up,
    // and a later load still works.
    engine.exitCleanUp();
    // The status stays LoadFailed instead of becoming CleanedUp, the final state in which joins
    // are refused.
    QCOMPARE(engine.status(), MeetEngine::Status::LoadFailed);
    // No log file means that no engine code ran at all, neither the initialisation nor the
    // clean-up.
    QVERIFY(!QFile::exists(m_log));
}

// Replaces the path on the same instance after the failed attempt, which shows that a failed load
// can be retried. The engine stays Ready for the tests that follow.
void TestMeetEngine::initialisesOnceFromTheRegistry()
{
    MeetEngine &engine = MeetEngine::instance();
    engine.setLibraryPath(MeetEngine::libraryPathIn(m_installation));
    QVERIFY(engine.loadAndInit());
    QCOMPARE(engine.status(), MeetEngine::Status::Ready);
    QCOMPARE(engine.statusText(), QString());

    // Comparing the whole list proves a single call. The key and the secret show up just as "set",
    // while the domain is the registry's ZOOM_URL.
    QCOMPARE(logLines(),
             QStringList{QStringLiteral("My_init key=set secret=set webDomain=\"meeting.example.test\" callback=set")});

    // A second initialisation is not made.
    const MeetEngine::CallResult again =
        engine.init(QString::fromLatin1(kKey), QString::fromLatin1(kSecret), QStringLiteral("meeting.example.test"));
    // Refused although the arguments equal the first ones. The log keeps its one line and the
    // status stays Ready.
    QVERIFY(!again.called);
    QCOMPARE(logLines().size(), 1);
    QCOMPARE(engine.status(), MeetEngine::Status::Ready);
}

// The limit counts bytes, not characters: 100 is the first length refused, and the guest join
// below passes with 99. Each row spoils one argument.
void TestMeetEngine::refusesTextsThatDoNotFit_data()
{
    QTest::addColumn<bool>("signIn");
    QTest::addColumn<int>("argument"); // 0 email, 1 user, 2 number, 3 password, 4 meeting password
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gbk");

    // ASCII digits take one byte each in UTF-8 and in GBK, so 100 characters are 100 bytes
    // whichever encoding is set.
    const QString ascii100(100, QLatin1Char('7'));
    QTest::newRow("guest number of 100 bytes") << false << 2 << ascii100 << false;
    QTest::newRow("guest meeting password of 100 bytes") << false << 4 << ascii100 << false;
    QTest::newRow("guest email of 100 bytes") << false << 0 << ascii100 << false;
    QTest::newRow("host login password of 100 bytes") << true << 3 << ascii100 << false;
    QTest::newRow("host user name of 100 bytes") << true << 1 << ascii100 << false;
    // 34 characters, 102 bytes in UTF-8.
    QTest::newRow("guest name of 34 Chinese characters") << false << 1 << QString(34, QChar(0x5F20)) << false;
    // This name is far below the length limit, so just the failed conversion to GBK can refuse it.
    // The Thai letter in the next row does the same for the host.
    QTest::newRow("guest name without GBK form") << false << 1 << QStringLiteral("张三😀") << true;
    QTest::newRow("host name without GBK form") << true << 1 << QStringLiteral("李\u0E01") << true;
}

void TestMeetEngine::refusesTextsThatDoNotFit()
{
    QFETCH(bool, signIn);
    QFETCH(int, argument);
    QFETCH(QString, text);
    QFETCH(bool, gbk);

    // The order follows the parameters of join() and login2join(), so the argument column can
    // index it directly. The other entries stay valid, which leaves one possible reason for the
    // refusal.
    QStringList texts{QString(), QStringLiteral("张三"), QStringLiteral("8001000002"), QString(), QString()};
    if (signIn) {
        texts[0] = QStringLiteral("host@example.com");
        texts[3] = QString::fromLatin1(kLoginPassword);
    }
    texts[argument] = text;

    MeetEngine &engine = MeetEngine::instance();
    // Set explicitly so that the locale of the machine does not decide how many bytes a name
    // takes.
    engine.setUserNameEncoding(gbk ? MeetEngine::UserNameEncoding::Gbk : MeetEngine::UserNameEncoding::Utf8);
    const QStringList before = logLines();
    const MeetEngine::CallResult result =
        signIn ? engine.login2join(texts[0], texts[1], texts[2], texts[3], texts[4], true, false)
               : engine.join(texts[0], texts[1], texts[2], texts[3], texts[4], true, false);
    // Put back before the checks, because a failing QVERIFY returns at once and would leave the
    // encoding set for later tests.
    engine.setUserNameEncoding(MeetEngine::UserNameEncoding::System);

    QVERIFY(!result.called);
    QVERIFY(!result.message.isEmpty());
    // Stopped before the call: the engine saw nothing.
    QCOMPARE(logLines(), before);
    QCOMPARE(engine.status(), MeetEngine::Status::Ready);
}

void TestMeetEngine::guestJoinDeliversEventsInOrder()
{
    MeetEngine &engine = MeetEngine::instance();
    engine.setUserNameEncoding(MeetEngine::UserNameEncoding::Utf8);
    m_events.clear();
    // 99 bytes still fit.
    const QString meetingPassword(99, QLatin1Char('9'));
    const MeetEngine::CallResult result = engine.join(QString(), QStringLiteral("张三"), QStringLiteral("8001000002"),
                                                      QString(), meetingPassword, true, false);
    QVERIFY(result.called);
    QCOMPARE(result.returned, 0);
    QVERIFY(logLines().contains(QStringLiteral(
        "MY_join email=\"\" user=\"张三\" number=\"8001000002\" password=empty meetingPassword=set audio=1 video=0")));

    // QTRY_COMPARE runs the event loop while it waits, which delivers the queued events. "end" is
    // written after both have arrived, so 102 cannot mix with them.
    QTRY_COMPARE(m_events.size(), 2);
    appendControl("end");
    QTRY_COMPARE(m_events.size(), 3);

    const QStringList codes{m_events[0].code, m_events[1].code, m_events[2].code};
    QCOMPARE(codes, (QStringList{QStringLiteral("105"), QStringLiteral("101"), QStringLiteral("102")}));
    // A guest's events carry an empty host flag, where the host's 101 carries "103". The meeting
    // id is the number passed to join().
    for (const Event &e : qAsConst(m_events)) {
        QCOMPARE(e.hostFlag, QString());
        QCOMPARE(e.meetingId, QStringLiteral("8001000002"));
        QVERIFY(e.onGuiThread);
    }
    // The password never reaches the engine's log.
    for (const QString &line : logLines())
        QVERIFY(!line.contains(meetingPassword));
}

// Checks the host's way in: the sign-in call, the user name in GBK and the flag that marks the
// host.
void TestMeetEngine::hostJoinSignsInWithGbkName()
{
    MeetEngine &engine = MeetEngine::instance();
    engine.setUserNameEncoding(MeetEngine::UserNameEncoding::Gbk);
    m_events.clear();
    const MeetEngine::CallResult result =
        engine.login2join(QStringLiteral("host@example.com"), QStringLiteral("张伟"), QStringLiteral("8001000001"),
                          QString::fromLatin1(kLoginPassword), QString(), false, true);
    engine.setUserNameEncoding(MeetEngine::UserNameEncoding::System);
    QVERIFY(result.called);

    QFile file(m_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // 张伟 is D5 C5 CE B0 in GBK. These bytes are not valid UTF-8, so the log is searched undecoded
    // here.
    QVERIFY(log.contains("MY_login2join email=\"host@example.com\" user=\"\xD5\xC5\xCE\xB0\" number=\"8001000001\" "
                         "loginPassword=set meetingPassword=empty audio=0 video=1"));
    QVERIFY(!log.contains(kLoginPassword));

    QTRY_COMPARE(m_events.size(), 2);
    QCOMPARE(m_events[0].code, QStringLiteral("105"));
    QCOMPARE(m_events[1].code, QStringLiteral("101"));
    QCOMPARE(m_events[1].hostFlag, QStringLiteral("103"));
    QCOMPARE(m_events[1].meetingId, QStringLiteral("8001000001"));
    QVERIFY(m_events[1].onGuiThread);
}

// Has to stay last: after the clean-up the engine takes no more joins in this process.
void TestMeetEngine::nothingArrivesAfterCleanUp()
{
    MeetEngine &engine = MeetEngine::instance();
    m_events.clear();
    // The counter runs on from earlier joins, so the wait below is for two more than this value,
    // not for two.
    const int before = engine.callbackCount();
    QVERIFY(
        engine.join(QString(), QStringLiteral("张三"), QStringLiteral("8001000003"), QString(), QString(), false, false)
            .called);
    // Both events have been handed over by the engine and wait in the queue;
    // the event loop has not run since.
    QVERIFY(engine.waitForCallbacks(before + 2, 5000));
    // Shows that the callbacks queue their events instead of calling the slot directly; otherwise
    // record() would already have run.
    QVERIFY(m_events.isEmpty());

    // Cleans up while two events are still queued, so these have to be dropped along with later
    // ones.
    engine.exitCleanUp();
    QCOMPARE(engine.status(), MeetEngine::Status::CleanedUp);
    QVERIFY(!engine.statusText().isEmpty());

    // A callback the engine might still make while winding down is dropped too.
    std::thread late([] { MeetEngine::engineCallback("101", "103", "8001000003"); });
    // Waits until the late callback has returned; without this the check below could pass just
    // because the thread had not run yet.
    late.join();
    // Gives anything still queued its chance to be delivered, so that an empty list afterwards
    // means something.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(m_events.isEmpty());

    // Joins fail with the message instead of waiting for an event.
    const int lines = logLines().size();
    const MeetEngine::CallResult join = engine.join(QString(), QStringLiteral("张三"), QStringLiteral("8001000003"),
                                                    QString(), QString(), false, false);
    QVERIFY(!join.called);
    QCOMPARE(join.message, engine.statusText());
    engine.exitCleanUp(); // closing twice cleans up once
    QCOMPARE(logLines().size(), lines);
    // One line from two calls of exitCleanUp(), and none from the call made after the failed load.
    QCOMPARE(logLines().filter(QStringLiteral("MY_ExitCleanUp")).size(), 1);
    QCOMPARE(logLines().filter(QStringLiteral("refused")).size(), 0);
}

QTEST_GUILESS_MAIN(TestMeetEngine)
#include "tst_meetengine.moc"
