// Tests of the stand-in meeting engine (libzaduzi.so).
//
// The library can be initialised once per process, so every scenario runs in a
// child: this executable started again as "tst_standinengine --child STEP...".
// The child loads the library with dlopen, performs the steps and prints what
// happened; the test compares that and the engine's log with what is expected.
//
// Child steps:
//   init[/FAULT]     My_init; FAULT: shortkey keydash longsecret keynonul domainnonul nocallback
//   join[/FAULT]     MY_join as a guest (GBK user name)
//   login[/FAULT]    MY_login2join with an engine account (UTF-8 user name)
//                    FAULT: user number meetingPassword (not NUL-terminated), emptynumber, audio2
//   wait:N           until N events have arrived in all
//   end              append "end" to the control file
//   exit             MY_ExitCleanUp
// Child output: "STEP=ok|refused" per call, "wait:N=timeout", then after the steps
// "event=CODE|FLAG|ID" per event, "late" for any callback after MY_ExitCleanUp,
// and, after exit when events came, "engine thread=gone|alive" for the thread that
// made the callbacks and "kept=CODE|FLAG|ID" read through the pointers of the
// last event.

#include "zaduzi.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Has 36 letters and digits, the count My_init asks for, as does the secret below. The log check
// at the end of scenario() repeats the first ten characters of both, so a change here has to be
// made there too.
const char kKey[] = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789";
const char kSecret[] = "SeTgNj1229009759XiMhHn4876755792OdBs";
// Both passwords start with "Pw-", and scenario() also searches the log for that prefix alone, so
// even a shortened password in the log fails the row.
const char kLoginPassword[] = "Pw-Login-4711";
const char kMeetingPassword[] = "Pw-Meeting-0815";
const char kMeetingNumber[] = "123456789";
// These bytes are not valid UTF-8, so the guest join row keeps them in a QByteArray and never
// turns them into a QString.
const char kGbkName[] = "\xD5\xC5\xC8\xFD"; // 张三 in GBK
const char kUtf8Name[] = "张三";

} // namespace

namespace child {

// Arguments are passed in buffers of the full ZADUZI_TEXT_SIZE, not as short literals, so a search
// for the NUL across that many bytes stays inside the caller's memory.
struct Text
{
    char bytes[ZADUZI_TEXT_SIZE] = {};

    explicit Text(const std::string& text)
    {
        // Copies at most size - 1 bytes over the zeroes, so the last byte stays NUL and an
        // overlong text is cut.
        std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes - 1));
    }
    // Filled to the last byte with the pattern: no terminating NUL anywhere.
    void unterminate(const std::string& pattern)
    {
        // The pattern must not be empty, or the modulo would divide by zero.
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = pattern[i % pattern.size()];
    }
};

// Guards the globals below except g_exited, which run() sets without the lock and which is atomic
// for that reason.
std::mutex g_mutex;
std::condition_variable g_arrived;
std::vector<std::string> g_events;
// The engine's own pointers, not copies: run() reads through them after clean-up to see what was
// left in the buffers. g_events holds the copies taken during the call.
const char* g_kept[3] = {};
std::atomic<bool> g_exited{false};
bool g_late = false;
pid_t g_eventThread = 0;

// Runs on the engine's thread while run() may be waiting on g_arrived. The three texts must not be
// null; they are joined at once into a line such as "101|103|123456789". Pointers and thread id
// are overwritten each time, so they describe the last event.
void onEvent(const char* code, const char* hostFlag, const char* meetingId)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_exited)
        g_late = true;
    g_events.push_back(std::string(code) + "|" + hostFlag + "|" + meetingId);
    g_kept[0] = code;
    g_kept[1] = hostFlag;
    g_kept[2] = meetingId;
    g_eventThread = gettid();
    g_arrived.notify_all();
}

bool threadAlive(pid_t tid)
{
    // Linux keeps an entry here for each live thread of the process, so testing that the path
    // exists is enough.
    const std::string path = "/proc/self/task/" + std::to_string(tid);
    return access(path.c_str(), F_OK) == 0;
}

struct Engine
{
    ZaduziInitFn init = nullptr;
    ZaduziJoinFn join = nullptr;
    ZaduziLogin2JoinFn login = nullptr;
    ZaduziExitCleanUpFn exitCleanUp = nullptr;
};

// Starts from valid arguments and spoils the one the fault names. An unknown fault spoils nothing,
// so a misspelt one prints "ok" where the row expects "refused".
int initStep(const Engine& engine, const std::string& fault)
{
    // sizeof counts the closing NUL, so this takes 37 - 2 = 35 characters, one too few; longsecret
    // makes 37, one too many.
    Text key(fault == "shortkey" ? std::string(kKey, sizeof kKey - 2) : kKey);
    Text secret(fault == "longsecret" ? std::string(kSecret) + "7" : kSecret);
    Text domain("https://meet.example.test");
    // Replaces the 'K'. The length stays 36, so only a check of the characters themselves can
    // refuse this key.
    if (fault == "keydash")
        key.bytes[10] = '-';
    if (fault == "keynonul")
        key.unterminate(kKey);
    if (fault == "domainnonul")
        domain.unterminate("https://meet.example.test/");
    // The buffers end with this function, so whatever the engine needs later must be its own copy.
    return engine.init(key.bytes, secret.bytes, domain.bytes,
                       fault == "nocallback" ? nullptr : &onEvent);
}

// signIn selects the call as well as the values: a guest has an empty email and login password.
// Number and meeting password are the same for both.
int joinStep(const Engine& engine, bool signIn, const std::string& fault)
{
    Text email(signIn ? "host@example.test" : "");
    Text user(signIn ? kUtf8Name : kGbkName);
    Text number(fault == "emptynumber" ? "" : kMeetingNumber);
    Text password(signIn ? kLoginPassword : "");
    Text meetingPassword(kMeetingPassword);
    if (fault == "user")
        user.unterminate(kUtf8Name);
    if (fault == "number")
        number.unterminate(kMeetingNumber);
    if (fault == "meetingPassword")
        meetingPassword.unterminate(kMeetingPassword);
    // The login call passes audio 0 and video 1, the guest call the reverse, so swapped flags
    // would show in the log lines of both join rows. The audio2 fault acts on the login call
    // alone.
    if (signIn)
        return engine.login(email.bytes, user.bytes, number.bytes, password.bytes,
                            meetingPassword.bytes, fault == "audio2" ? 2 : 0, 1);
    return engine.join(email.bytes, user.bytes, number.bytes, password.bytes,
                       meetingPassword.bytes, true, false);
}

// Returns 2 when the library, one of its calls or a step is unusable. A refused call still ends in
// 0, because refusals are results for the parent to compare.
int run(int argc, char** argv)
{
    // RTLD_NOW resolves the library's functions here, so a missing one fails at once and not
    // halfway through a scenario. No dlclose follows, which could unmap memory that g_kept points
    // into.
    void* library = dlopen(ZADUZI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::printf("dlopen failed: %s\n", dlerror());
        return 2;
    }
    Engine engine;
    engine.init = reinterpret_cast<ZaduziInitFn>(dlsym(library, "My_init"));
    engine.join = reinterpret_cast<ZaduziJoinFn>(dlsym(library, "MY_join"));
    engine.login = reinterpret_cast<ZaduziLogin2JoinFn>(dlsym(library, "MY_login2join"));
    engine.exitCleanUp = reinterpret_cast<ZaduziExitCleanUpFn>(dlsym(library, "MY_ExitCleanUp"));
    if (!engine.init || !engine.join || !engine.login || !engine.exitCleanUp) {
        std::printf("missing engine call\n");
        return 2;
    }

    bool exited = false;
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        // "login/number" gives verb "login" and fault "number". Without a slash, substr(0, npos)
        // takes the whole step as the verb and the fault stays empty.
        const std::size_t slash = step.find('/');
        const std::string verb = step.substr(0, slash);
        const std::string fault = slash == std::string::npos ? "" : step.substr(slash + 1);
        int result = 0;
        if (verb == "init") {
            result = initStep(engine, fault);
        } else if (verb == "join" || verb == "login") {
            result = joinStep(engine, verb == "login", fault);
        } else if (verb.rfind("wait:", 0) == 0) {
            // g_events is never emptied, so the number is a total: after "wait:1", "wait:2" waits
            // for one more event.
            const std::size_t wanted = std::stoul(verb.substr(5));
            std::unique_lock<std::mutex> lock(g_mutex);
            // The condition is tested before sleeping, so events that came earlier count. Success
            // prints nothing, while the timeout line ends up among the outcomes and fails the row.
            if (!g_arrived.wait_for(lock, std::chrono::seconds(10),
                                    [&] { return g_events.size() >= wanted; }))
                std::printf("%s=timeout\n", step.c_str());
            continue;
        } else if (verb == "end") {
            const char* path = std::getenv("QV_ENGINE_CONTROL");
            std::FILE* control = path ? std::fopen(path, "ab") : nullptr;
            // The line may sit in the buffer until fclose, so a failed write can show up only
            // there.
            if (!control || std::fputs("end\n", control) < 0 || std::fclose(control) != 0)
                std::printf("end=failed\n");
            continue;
        } else if (verb == "exit") {
            engine.exitCleanUp();
            // Set after the call has returned, so an event delivered while clean-up is still
            // running does not count as late.
            g_exited = true;
            exited = true;
            continue;
        } else {
            std::printf("unknown step %s\n", step.c_str());
            return 2;
        }
        std::printf("%s=%s\n", step.c_str(), result == ZADUZI_OK ? "ok" : "refused");
    }

    const std::lock_guard<std::mutex> lock(g_mutex);
    for (const std::string& event : g_events)
        std::printf("event=%s\n", event.c_str());
    if (g_late)
        std::printf("late\n");
    if (exited) {
        // Without events g_kept is null and there is no thread to look up.
        if (!g_events.empty()) {
            std::printf("engine thread=%s\n", threadAlive(g_eventThread) ? "alive" : "gone");
            std::printf("kept=%s|%s|%s\n", g_kept[0], g_kept[1], g_kept[2]);
        }
    }
    return 0;
}

} // namespace child

class TstStandinEngine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scenario_data();
    void scenario();
};

// Outcomes name only init, join and login steps, since wait, end and exit print nothing on
// success. The logged texts are searched for anywhere in the log, so a row lists just the parts it
// is about.
void TstStandinEngine::scenario_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QByteArrayList>("logged");

    const QString n = QString::fromLatin1(kMeetingNumber);
    const QStringList joined = {"101||" + n};
    const QByteArray gbkName(kGbkName);

    QTest::newRow("join before init")
        << QString() << QStringList{"join", "login", "init", "exit"}
        << QStringList{"join=refused", "login=refused", "init=ok"} << QStringList()
        << QByteArrayList{"MY_join refused: My_init has not been called",
                          "MY_login2join refused: My_init has not been called"};
    QTest::newRow("second init")
        << QString() << QStringList{"init", "init", "exit"}
        << QStringList{"init=ok", "init=refused"} << QStringList()
        << QByteArrayList{"My_init refused: already initialised"};
    // The second exit prints no outcome, so its refusal can be seen in the log alone.
    QTest::newRow("calls after clean-up")
        << QString() << QStringList{"init", "exit", "join", "init", "exit"}
        << QStringList{"init=ok", "join=refused", "init=refused"} << QStringList()
        << QByteArrayList{"MY_join refused: MY_ExitCleanUp was called",
                          "My_init refused: MY_ExitCleanUp was called",
                          "MY_ExitCleanUp refused: MY_ExitCleanUp was called"};

    // A refused My_init must not use up the one initialisation.
    const struct
    {
        const char* fault;
        const char* reason;
    } initFaults[] = {
        {"shortkey", "My_init refused: key is not 36 ASCII letters and digits"},
        {"keydash", "My_init refused: key is not 36 ASCII letters and digits"},
        {"longsecret", "My_init refused: secret is not 36 ASCII letters and digits"},
        {"keynonul", "My_init refused: key is not NUL-terminated within 100 bytes"},
        {"domainnonul", "My_init refused: webDomain is not NUL-terminated within 100 bytes"},
        {"nocallback", "My_init refused: callback is null"},
    };
    for (const auto& f : initFaults) {
        const QString step = QStringLiteral("init/") + f.fault;
        QTest::newRow(qPrintable(step))
            << QString() << QStringList{step, "init", "join", "wait:1", "exit"}
            << QStringList{step + "=refused", "init=ok", "join=ok"} << joined
            << QByteArrayList{f.reason};
    }

    const struct
    {
        const char* step;
        const char* reason;
    } joinFaults[] = {
        {"join/user", "MY_join refused: user is not NUL-terminated within 100 bytes"},
        {"login/number", "MY_login2join refused: number is not NUL-terminated within 100 bytes"},
        {"login/meetingPassword",
         "MY_login2join refused: meetingPassword is not NUL-terminated within 100 bytes"},
        {"login/emptynumber", "MY_login2join refused: number is empty"},
        {"login/audio2", "MY_login2join refused: audio and video must be 0 or 1, got 2 and 1"},
    };
    for (const auto& f : joinFaults) {
        const QString step = QString::fromLatin1(f.step);
        QTest::newRow(f.step) << QString() << QStringList{"init", step, "exit"}
                              << QStringList{"init=ok", step + "=refused"} << QStringList()
                              << QByteArrayList{f.reason};
    }

    QTest::newRow("guest join")
        << QString() << QStringList{"init", "join", "wait:1", "exit"}
        << QStringList{"init=ok", "join=ok"} << joined
        << QByteArrayList{"My_init key=set secret=set webDomain=\"https://meet.example.test\"",
                          "MY_join email=\"\" user=\"" + gbkName + "\" number=\"" + kMeetingNumber
                              + "\" password=empty meetingPassword=set audio=1 video=0",
                          "event code=\"101\" host=\"\" meeting=\"123456789\""};
    QTest::newRow("host join")
        << QString() << QStringList{"init", "login", "wait:1", "exit"}
        << QStringList{"init=ok", "login=ok"} << QStringList{"101|103|" + n}
        << QByteArrayList{"MY_login2join email=\"host@example.test\" user=\"张三\" number=\""
                          + QByteArray(kMeetingNumber)
                          + "\" loginPassword=set meetingPassword=set audio=0 video=1"};
    // By default only 101 carries the host flag 103; 105 and 102 come with an empty one even for a
    // signed-in host.
    QTest::newRow("scripted host join")
        << "105@20,101@40,102@60" << QStringList{"init", "login", "wait:3", "exit"}
        << QStringList{"init=ok", "login=ok"}
        << QStringList{"105||" + n, "101|103|" + n, "102||" + n} << QByteArrayList();
    // 105 has no time and so comes before 101@40, although it is listed second.
    QTest::newRow("script in time order")
        << "101@40, 105" << QStringList{"init", "join", "wait:2", "exit"}
        << QStringList{"init=ok", "join=ok"} << QStringList{"105||" + n, "101||" + n}
        << QByteArrayList();
    // Text after the colon replaces the default flag: "101:" empties it, "105:103" sets one on an
    // event that otherwise has none.
    QTest::newRow("scripted host flags")
        << "101:,105:103" << QStringList{"init", "login", "wait:2", "exit"}
        << QStringList{"init=ok", "login=ok"} << QStringList{"101||" + n, "105|103|" + n}
        << QByteArrayList();
    QTest::newRow("malformed script")
        << "101@soon" << QStringList{"init", "join", "exit"}
        << QStringList{"init=ok", "join=refused"} << QStringList()
        << QByteArrayList{"MY_join refused: QV_ENGINE_SCRIPT \"101@soon\" is malformed"};
    // The first wait fixes the order: 101 has arrived before "end" is written, which then brings
    // 102.
    QTest::newRow("ended through the control file")
        << QString() << QStringList{"init", "login", "wait:1", "end", "wait:2", "exit"}
        << QStringList{"init=ok", "login=ok"} << QStringList{"101|103|" + n, "102||" + n}
        << QByteArrayList{"control \"end\""};
    // 102 is scheduled far beyond the exit step, so it is still pending at clean-up and counts as
    // the one dropped.
    QTest::newRow("clean-up drops pending events")
        << "101,102@600000" << QStringList{"init", "join", "wait:1", "exit"}
        << QStringList{"init=ok", "join=ok"} << joined
        << QByteArrayList{"MY_ExitCleanUp dropped=1"};
}

void TstStandinEngine::scenario()
{
    QFETCH(QString, script);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outcomes);
    QFETCH(QStringList, events);
    QFETCH(QByteArrayList, logged);

    // A new directory for each row, so an expected log text cannot come from an earlier one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath("engine.log");
    const QString controlPath = dir.filePath("engine.ctl");
    QFile control(controlPath);
    QVERIFY(control.open(QIODevice::WriteOnly));
    control.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_ENGINE_LOG", logPath);
    env.insert("QV_ENGINE_CONTROL", controlPath);
    // A null script means none at all: the variable is removed, or the child would inherit one
    // from the surrounding environment.
    if (script.isNull())
        env.remove("QV_ENGINE_SCRIPT");
    else
        env.insert("QV_ENGINE_SCRIPT", script);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + steps);
    // No row has more than two waits of 10 seconds, so an event that never comes is reported by
    // the child itself before this limit.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(child.exitCode(), 0);

    QStringList gotOutcomes;
    QStringList gotEvents;
    QStringList rest;
    for (const QString& line : lines) {
        // Lines of no known kind, such as "wait:1=timeout" or "end=failed", fall through to the
        // outcomes, where no row expects them.
        if (line.startsWith("event="))
            gotEvents << line.mid(6);
        else if (line.startsWith("engine thread=") || line.startsWith("kept=") || line == "late")
            rest << line;
        else
            gotOutcomes << line;
    }
    QCOMPARE(gotOutcomes, outcomes);
    QCOMPARE(gotEvents, events);
    QVERIFY2(!rest.contains("late"), "callback after MY_ExitCleanUp returned");
    if (steps.contains("exit") && !events.isEmpty()) {
        // The thread that called back has been joined: nothing can call back any more.
        QVERIFY(rest.contains("engine thread=gone"));
        // Each buffer must be overwritten up to its closing NUL: 99 times 'X' for a text of 100
        // bytes.
        const QString wiped(ZADUZI_TEXT_SIZE - 1, 'X');
        QVERIFY(rest.contains("kept=" + wiped + "|" + wiped + "|" + wiped));
    }

    QFile logFile(logPath);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QByteArray log = logFile.readAll();
    for (const QByteArray& expected : logged)
        QVERIFY2(log.contains(expected), expected.constData());
    for (const char* secret : {kLoginPassword, kMeetingPassword, "Pw-", "AbCdEfGhIj", "SeCrEt0123"})
        QVERIFY2(!log.contains(secret), secret);
}

int main(int argc, char** argv)
{
    // Comes before QTest::qExec, which would otherwise take the child's steps for its own
    // arguments.
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return child::run(argc, argv);
    QCoreApplication app(argc, argv);
    TstStandinEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_standinengine.moc"
