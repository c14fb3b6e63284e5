/*
 * Checks start-up configuration, from INI text and its interpolation, through load_ini's reading
 * and rewriting of config/globalconfig.ini, to command-line options, help text and two file
 * helpers. The tests work with relative paths inside a temporary folder that is made current
 * before the first one runs. Constants go into the shared globalconst() store, which is reset
 * before each test or data row. Files under config and data carry over from one test to the next,
 * so a test that calls load_ini first writes the configuration it needs.
 */
#include "base/globalconst.h"
#include "help/help.h"
#include "lib/cmdline.h"
#include "lib/file/filehelp.h"
#include "lib/iniconfig.h"
#include "lib/startup.h"

#include <QTextCodec>
#include <QtTest>

#include <sstream>

#include <sys/stat.h>

namespace
{

// Opening with WriteOnly truncates an existing file but leaves its permissions alone, so a test
// about permissions has to set them after this call. A failed check marks the test as failed but
// returns only from this helper; the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as empty, the same as an empty file. Comparisons against
// non-empty content therefore also catch a file that has gone.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds no machine id, so load_ini treats it as a first run; tests that need a later start append
// a [local] section. Mixed-case keys, a comment, a reference and a doubled percent are there
// because the rewritten file and the loaded constants are checked for what became of each.
const QByteArray kBaseConfig = "[common]\n"
                               "# deployment\n"
                               "Platform_Code = PC\n"
                               "platform_name = 澄汇\n"
                               "version = 1.0.3\n"
                               "[url]\n"
                               "QV_Server = https://svc.example.test/\n"
                               "avatars = %(qv_server)sstg/v1/avatars/\n"
                               "discount = 100%%\n";

} // namespace

// Qt Test calls the private slots in the order they are declared: initTestCase once, then init
// before every test and every data row, and cleanupTestCase at the end. A slot named like a test
// with _data added fills the table from which that test fetches its row.
class TstConfig : public QObject
{
    Q_OBJECT
private:
    // Deleted with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_oldCwd;

private Q_SLOTS:
    void initTestCase()
    {
        // Must be saved before setCurrent below, or there would be no way back out of the
        // temporary folder.
        m_oldCwd = QDir::currentPath();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // writeFile does not create folders, so config has to exist before the first test writes
        // into it.
        QVERIFY(QDir().mkpath("config"));
    }
    // Steps out of the temporary folder before m_dir is destroyed and removes it.
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }
    // Without this, constants set by one row, such as DEV_ENV, would still be there in the next
    // and spoil checks that a constant is absent.
    void init() { globalconst().resetToBuiltins(); }

    // Parsing folds keys to lower case and keeps their order, accepts a colon as delimiter, drops
    // comments and joins an indented line to the value above with a line break.
    void iniRoundTrip()
    {
        IniConfig ini;
        ini.parse(QString::fromUtf8("[common]\n; note\nVersion: 2\nlong = first\n  second\n\n[url]\nX=%%\n"));
        QCOMPARE(ini.keys("common"), QStringList({"version", "long"}));
        QCOMPARE(ini.value("common", "VERSION"), QStringLiteral("2"));
        QCOMPARE(ini.value("common", "long"), QStringLiteral("first\nsecond"));
        // value() gives the expanded text, one percent sign, while toText() below writes the raw
        // "%%" back. Writing the expanded form would leave a lone percent that the next reading
        // refuses.
        QCOMPARE(ini.value("url", "x"), QStringLiteral("%"));
        const QString text = ini.toText();
        QCOMPARE(text, QStringLiteral("[common]\nversion = 2\nlong = first\n\tsecond\n\n[url]\nx = %%\n\n"));
        IniConfig again;
        again.parse(text);
        // The written form must reproduce itself exactly; configurationInWrittenFormIsLeftAlone
        // depends on that to see that no rewrite is needed.
        QCOMPARE(again.toText(), text);
    }

    void iniInterpolation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: must fail
        // The "s" after the bracket closes the reference and is not part of the text:
        // "%(BASE)sapi" is the value of base followed by "api". The name is matched without regard
        // to case.
        QTest::newRow("reference") << "[s]\nbase = http://h/\nurl = %(BASE)sapi"
                                   << "http://h/api";
        // References are expanded inside referenced values too: b becomes "12", then url becomes
        // "123".
        QTest::newRow("nested") << "[s]\na = 1\nb = %(a)s2\nurl = %(b)s3"
                                << "123";
        // A name that the section itself lacks is looked up in [DEFAULT].
        QTest::newRow("default section") << "[DEFAULT]\nhost = h\n[s]\nurl = %(host)s/x"
                                         << "h/x";
        QTest::newRow("doubled percent") << "[s]\nurl = 50%%"
                                         << "50%";
        QTest::newRow("lone percent") << "[s]\nurl = 50%"
                                      << "";
        // After a percent sign only a second percent or a bracketed name is accepted, so "%d" is
        // an error and not plain text.
        QTest::newRow("percent letter") << "[s]\nurl = %d"
                                        << "";
        QTest::newRow("missing reference") << "[s]\nurl = %(nope)s"
                                           << "";
        // url needs other and other needs url. The expansion has to end in an error instead of
        // recursing without end.
        QTest::newRow("loop") << "[s]\nurl = %(other)s\nother = %(url)s"
                              << "";
    }
    void iniInterpolation()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        IniConfig ini;
        // Parsing is outside the exception check on purpose: a bad reference is no syntax error,
        // and shows only when value() expands it.
        ini.parse(text);
        if (expected.isEmpty())
            QVERIFY_EXCEPTION_THROWN((void)ini.value("s", "url"), IniError);
        else
            QCOMPARE(ini.value("s", "url"), expected);
    }

    void iniRejectsMalformedFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("key before section") << "a = 1\n[s]";
        QTest::newRow("no delimiter") << "[s]\njust words";
        // Keys are compared after folding to lower case, so "A" repeats "a".
        QTest::newRow("duplicate key, other case") << "[s]\na = 1\nA = 2";
        QTest::newRow("duplicate section") << "[s]\n[s]";
    }
    void iniRejectsMalformedFiles()
    {
        QFETCH(QString, text);
        IniConfig ini;
        QVERIFY_EXCEPTION_THROWN(ini.parse(text), IniError);
    }

    // With no machine id in the file, load_ini empties the data folder, makes an id and rewrites
    // the configuration. With the id present, both are left as they are.
    void firstRunThenSecondRun()
    {
        // The data folder holds a file and a link to a folder outside it.
        QTemporaryDir outside;
        writeFile(outside.filePath("keep.txt"), "precious");
        QDir().mkpath("data/sub");
        writeFile("data/sub/old.db", "x");
        // The link target is an absolute path; a relative one would be resolved from inside data.
        // Clearing data has to remove the link itself and not go through it to keep.txt.
        QVERIFY(QFile::link(outside.path(), "data/outside"));
        writeFile("config/globalconfig.ini", kBaseConfig);

        load_ini();
        QVERIFY(!QFileInfo::exists("data/sub"));
        QVERIFY(!QFileInfo("data/outside").isSymLink());
        QCOMPARE(readFile(outside.filePath("keep.txt")), QByteArray("precious"));
        // Owner only: no group or other bits.
        QCOMPARE(int(QFileInfo("data").permissions() & 0x0FFF), 0x0700);

        const QString id = globalconst().text("MACHINEID");
        // The id is 32 upper-case hexadecimal digits, newly made, so only its shape can be checked
        // here.
        QVERIFY2(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch(), qPrintable(id));
        QCOMPARE(globalconst().text("PLATFORM_CODE"), QStringLiteral("PC"));
        QCOMPARE(globalconst().text("QV_SERVER"), QStringLiteral("https://svc.example.test/"));
        // The reference uses the lower-case name although the file spells it QV_Server; the stored
        // constants have upper-case names.
        QCOMPARE(globalconst().text("AVATARS"), QStringLiteral("https://svc.example.test/stg/v1/avatars/"));
        QCOMPARE(globalconst().text("DISCOUNT"), QStringLiteral("100%"));

        const QByteArray written = readFile("config/globalconfig.ini");
        QVERIFY(written.contains("platform_code = PC\n"));
        // The file keeps the doubled percent although the constant above holds "100%".
        QVERIFY(written.contains("discount = 100%%\n"));
        QVERIFY(written.contains("[local]\nmachineid = " + id.toLatin1()));
        // Comments do not survive the rewrite, as the parser does not keep them.
        QVERIFY(!written.contains("# deployment"));

        // Second start: same id, data left alone.
        writeFile("data/marker", "m");
        // Stands in for a new process: the constants are gone and only the files carry over.
        globalconst().resetToBuiltins();
        load_ini();
        QCOMPARE(globalconst().text("MACHINEID"), id);
        QVERIFY(QFileInfo::exists("data/marker"));
        QCOMPARE(readFile("config/globalconfig.ini"), written);
    }

    // A configuration already in its written form, for its owner alone, is not
    // written again; one that others may read is, and becomes the owner's alone.
    void configurationInWrittenFormIsLeftAlone()
    {
        const QString path = QStringLiteral("config/globalconfig.ini");
        writeFile(path, kBaseConfig + "[local]\nmachineid = 0123456789ABCDEF0123456789ABCDEF\n");
        // The first load turns the mixed-case, commented text into its written form. Only from
        // here on is there nothing left to change.
        load_ini();
        const QByteArray written = readFile(path);
        // Three days back, so that a rewrite during the test would show as a clearly newer time.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            // setFileTime works only on an open file, and the enclosing block closes it again
            // before load_ini runs.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        struct stat before{};
        QCOMPARE(::stat("config/globalconfig.ini", &before), 0);

        globalconst().resetToBuiltins();
        load_ini();
        struct stat after{};
        QCOMPARE(::stat("config/globalconfig.ini", &after), 0);
        // A new inode would reveal a file replaced by a renamed temporary one; the modification
        // time below would reveal a write in place. Both are needed to show that nothing was
        // written.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(readFile(path), written);
        QCOMPARE(globalconst().text("PLATFORM_CODE"), QStringLiteral("PC"));

        // Same text, wider permissions: these alone must be enough to make load_ini act, and the
        // content must come out unchanged.
        QVERIFY(QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::ReadOther));
        load_ini();
        QCOMPARE(readFile(path), written);
        QCOMPARE(int(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)), 0);
    }

    // What a kill or an older build leaves behind: a temporary rewrite of the
    // configuration, a data folder others may read, a configuration others may read.
    void leftoversAreTidiedAtStart()
    {
        QDir().mkpath("data");
        writeFile("config/globalconfig.ini", kBaseConfig + "[local]\nmachineid = 0123456789ABCDEF0123456789ABCDEF\n");
        QVERIFY(QFile::setPermissions("config/globalconfig.ini", QFileInfo("config/globalconfig.ini").permissions() |
                                                                     QFileDevice::ReadOther | QFileDevice::ReadGroup));
        // A dot and six letters or digits after the full name is the shape of a temporary rewrite.
        // The .bak file below does not have it and must stay, so the tidying can't simply match
        // everything that begins with the configuration's name.
        writeFile("config/globalconfig.ini.a1B2c3", "[common]\nversion = half");
        writeFile("config/globalconfig.ini.bak", "kept");
        QVERIFY(QFile::setPermissions("data", QFileInfo("data").permissions() | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther | QFileDevice::ReadGroup));
        writeFile("data/marker", "m");

        // The configuration has a machine id, so this is no first run and the marker must survive.
        // The data folder has to become private with its contents in place, not by being made
        // anew.
        load_ini();
        ensurePrivateDir("data");
        QVERIFY(!QFileInfo::exists("config/globalconfig.ini.a1B2c3"));
        QVERIFY(QFileInfo::exists("config/globalconfig.ini.bak"));
        QCOMPARE(int(QFileInfo("data").permissions() & 0x0FFF), 0x0700);
        QVERIFY(QFileInfo::exists("data/marker"));
        const auto configRights = QFileInfo("config/globalconfig.ini").permissions();
        QVERIFY(!(configRights & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
        QCOMPARE(globalconst().text("MACHINEID"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    }

    void dataFolderThatIsALinkIsUnlinked()
    {
        QTemporaryDir outside;
        writeFile(outside.filePath("keep.txt"), "precious");
        // The link can be created only when nothing else is called data.
        QDir("data").removeRecursively();
        QVERIFY(QFile::link(outside.path(), "data"));
        writeFile("config/globalconfig.ini", kBaseConfig);
        load_ini();
        // isDir() follows links and would accept a link to a folder, hence the second condition.
        // The link has to be replaced by a real folder while its target keeps its file.
        QVERIFY(QFileInfo("data").isDir() && !QFileInfo("data").isSymLink());
        QCOMPARE(readFile(outside.filePath("keep.txt")), QByteArray("precious"));
    }

    void badConfigurationChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("message"); // what the refusal names, besides the file
        // Appended to the rows so that a refused file can't be taken for a first run, which would
        // empty the data folder.
        const QByteArray local = "[local]\nmachineid = 0123456789ABCDEF0123456789ABCDEF\n";
        // An empty message means that only the refusal itself is checked, not its wording or the
        // file name in it.
        QTest::newRow("lone percent") << "[common]\nversion = 1\nrate = 5%\n" + local << "";
        QTest::newRow("digits-only key") << "[common]\nversion = 1\n123 = x\n" + local << "";
        QTest::newRow("malformed line") << "[common]\nversion\n" + local << "line 2";
        // The line is not echoed: what it holds may be a secret.
        QTest::newRow("malformed line with a value") << "[common]\nmtc_sdk_secret = x\nS3CR3T\n" + local << "line 3";
        QTest::newRow("value outside any section") << "mtc_sdk_secret = S3CR3T\n" + local << "line 1";
        // Read as text up to the NUL, the rest (the machine id) used to vanish: a first run.
        QTest::newRow("NUL byte") << "[common]\nversion = 1\n" + QByteArray(1, '\0') + "\n" + local << "line 3";
        // The GBK bytes of the name are not valid UTF-8, and the error must name the line they
        // stand on.
        QTest::newRow("saved as GBK") << "[common]\nversion = 1\nplatform_name = " +
                                             QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("澄汇")) +
                                             "\n" + local
                                      << "line 3";
        QTest::newRow("stray continuation byte") << "[common]\nversion = 1\x80\n" + local << "line 2";
        // The long line is a mere comment, so nothing but the size of the file can be the reason
        // for refusal.
        QTest::newRow("over 1 MB") << "[common]\nversion = 1\n" + QByteArray(1100000, '#') + "\n" + local << "1 MB";
        // Each level refers eight times to the one below: 10 * 8^6 characters.
        QByteArray bomb = "[common]\nversion = 1\na0 = 0123456789\n";
        // The file stays small while the values grow: a4 has 10 * 8^4 = 40960 characters, still
        // under the limit, a5 has 327680 and a6 would have 2621440. The check has to come during
        // expansion, before such a value is built.
        for (int level = 1; level <= 6; ++level)
            bomb += "a" + QByteArray::number(level) + " = " +
                    QByteArray("%(a" + QByteArray::number(level - 1) + ")s").repeated(8) + "\n";
        QTest::newRow("interpolation bomb") << bomb + local << "64 KB";
        // Empty values grow nothing, but 20^5 references still take their time.
        QByteArray empties = "[common]\nversion = 1\ne0 =\n";
        // e5 leads to 20^5 = 3200000 references to e0, yet its value has no characters. A limit on
        // length would not stop it, so references are counted as well.
        for (int level = 1; level <= 5; ++level)
            empties += "e" + QByteArray::number(level) + " = " +
                       QByteArray("%(e" + QByteArray::number(level - 1) + ")s").repeated(20) + "\n";
        QTest::newRow("references to empty values") << empties + local << "too many references";
    }
    void badConfigurationChangesNothing()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, message);
        // Shows whether the refusal came before anything in the data folder was touched.
        writeFile("data/marker", "m");
        writeFile("config/globalconfig.ini", config);
        try {
            load_ini();
            // Reached only when load_ini does not throw; QFAIL records the failure and returns.
            QFAIL("the configuration was accepted");
        } catch (const std::exception &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(message), e.what());
            // The error may name the file and line but must not repeat the content, even where the
            // offending line is the secret itself.
            QVERIFY2(!what.contains("S3CR3T"), e.what());
            if (!message.isEmpty())
                QVERIFY2(what.contains("globalconfig.ini"), e.what());
        }
        QCOMPARE(readFile("config/globalconfig.ini"), config);
        QVERIFY(QFileInfo::exists("data/marker"));
        // No constant may be set from a file that is refused later on: version stands before the
        // fault in most rows and must still be absent.
        QVERIFY(!globalconst().has("VERSION"));
        QVERIFY(!globalconst().has("MACHINEID"));
    }

    void configTextReplacesBuiltins()
    {
        writeFile("config/globalconfig.ini", "[url]\nMtc_IsZoom = False\n[local]\nmachineid = X\n");
        load_ini();
        // A value from the file stays text, with its spelling kept; "False" is not turned into a
        // boolean.
        QCOMPARE(globalconst().get("MTC_ISZOOM").userType(), int(QMetaType::QString));
        QCOMPARE(globalconst().text("MTC_ISZOOM"), QStringLiteral("False"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode"); // -1: carries on
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("devEnv");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("output");
        const QString version = QString::fromUtf8("澄汇 1.0.3\n");
        QTest::newRow("none") << QStringList() << -1 << "" << false << false << "";
        QTest::newRow("-d") << QStringList{"-d"} << -1 << "" << true << false << "";
        QTest::newRow("--devenv") << QStringList{"--devenv"} << -1 << "" << true << false << "";
        // A long option may be shortened as long as it stays unique: "--dev" fits only devenv,
        // while "--de" in a later row fits debug as well.
        QTest::newRow("--dev prefix") << QStringList{"--dev"} << -1 << "" << true << false << "";
        QTest::newRow("-D") << QStringList{"-D"} << -1 << "" << false << true << "";
        QTest::newRow("--debug") << QStringList{"--debug"} << -1 << "" << false << true << "";
        QTest::newRow("combined") << QStringList{"-dD"} << -1 << "" << true << true << "";
        // Parsing ends at the first operand, so the unknown "-x" after it is not an error.
        QTest::newRow("stops at operand") << QStringList{"file", "-x"} << -1 << "" << false << false << "";
        // -D takes effect, -v prints and ends with code 0, and -d is not reached, so debug is
        // expected but not the development environment.
        QTest::newRow("acts in order") << QStringList{"-D", "-v", "-d"} << 0 << "" << false << true << version;
        QTest::newRow("ambiguous prefix")
            << QStringList{"--de"} << -1 << "option --de not a unique prefix" << false << false << "";
        // With one dash the letters are separate options: d is known, e is not. DEV_ENV stays
        // unset because the whole line is parsed before any option acts.
        QTest::newRow("one dash long") << QStringList{"-devenv"} << -1 << "option -e not recognized" << false << false
                                       << "";
        QTest::newRow("parsed before acting")
            << QStringList{"-v", "-x"} << -1 << "option -x not recognized" << false << false << "";
        QTest::newRow("unknown long") << QStringList{"--verbose"} << -1 << "option --verbose not recognized" << false
                                      << false << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(bool, devEnv);
        QFETCH(bool, debug);
        QFETCH(QString, output);
        // The version line is put together from these two constants, so they must be set before
        // deal_para runs.
        globalconst().set("PLATFORM_NAME", QString::fromUtf8("澄汇"));
        globalconst().set("VERSION", QStringLiteral("1.0.3"));
        std::ostringstream out;
        try {
            const auto status = deal_para(args, out);
            // Fails a row that should have been refused but was not. An unexpected refusal fails
            // in the handler, where the message is compared with an empty text.
            QVERIFY(error.isEmpty());
            QCOMPARE(status.value_or(-1), exitCode);
        } catch (const ParaError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        // Checked after a refusal too, to show that a faulty line changed nothing.
        QCOMPARE(globalconst().has("DEV_ENV"), devEnv);
        QCOMPARE(globalconst().has("DEBUG_MODE"), debug);
        QCOMPARE(QString::fromStdString(out.str()), output);
    }

    // A join number comes from "--join" or from a join link as the first
    // operand; anything else that claims to be one stops the start.
    void joinOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("number"); // empty: none
        QTest::addColumn<QString>("error");  // empty: accepted
        QTest::addColumn<bool>("devEnv");
        const QString n = QStringLiteral("8001000001");
        QTest::newRow("--join N") << QStringList{"--join", n} << n << "" << false;
        QTest::newRow("--join=N after -d") << QStringList{"-d", "--join=" + n} << n << "" << true;
        QTest::newRow("--jo prefix") << QStringList{"--jo", n} << n << "" << false;
        QTest::newRow("--join with a link") << QStringList{"--join", "qvmeet:" + n} << n << "" << false;
        QTest::newRow("qvmeet:N") << QStringList{"qvmeet:" + n} << n << "" << false;
        QTest::newRow("qvmeet://join/N") << QStringList{"qvmeet://join/" + n} << n << "" << false;
        QTest::newRow("link after -d, trailing slash") << QStringList{"-d", "QVMEET://join/" + n + "/"} << n << "" << true;
        // Both forms are valid here; the number in the link replaces the 42 given to the option.
        QTest::newRow("link wins over --join") << QStringList{"--join", "42", "qvmeet:" + n} << n << "" << false;
        // Only the first operand can be a join link. Here that is a file name, so the link behind
        // it does not count.
        QTest::newRow("other operand ignored") << QStringList{"meeting.txt", "qvmeet:" + n} << "" << "" << false;
        QTest::newRow("--join without number") << QStringList{"--join"} << ""
                                               << "option --join requires an argument" << false;
        QTest::newRow("--join letters") << QStringList{"--join", "80010abc"} << ""
                                        << "--join: not a meeting number: \"80010abc\" (1 to 20 digits)" << false;
        QTest::newRow("--join empty") << QStringList{"--join="} << ""
                                      << "--join: not a meeting number: \"\" (1 to 20 digits)" << false;
        const QString linkRule = QStringLiteral(" (qvmeet:NUMBER or qvmeet://join/NUMBER, 1 to 20 digits)");
        QTest::newRow("link with letters") << QStringList{"qvmeet:80010abc"} << ""
                                           << "not a meeting link: \"qvmeet:80010abc\"" + linkRule << false;
        QTest::newRow("link without number") << QStringList{"qvmeet://join/"} << ""
                                             << "not a meeting link: \"qvmeet://join/\"" + linkRule << false;
        QTest::newRow("link with more after the number")
            << QStringList{"qvmeet://join/" + n + "?pwd=1"} << ""
            << "not a meeting link: \"qvmeet://join/" + n + "?pwd=1\"" + linkRule << false;
        // One digit over the limit of 20.
        QTest::newRow("21 digits") << QStringList{"qvmeet:" + QString(21, QLatin1Char('1'))} << ""
                                   << "not a meeting link: \"qvmeet:" + QString(21, QLatin1Char('1')) + "\"" + linkRule
                                   << false;
        // The escape character is replaced in the message, so printing the error can't send
        // control sequences to a terminal.
        QTest::newRow("control characters shown as ?") << QStringList{"qvmeet:1\x1b[2J"} << ""
                                                       << "not a meeting link: \"qvmeet:1?[2J\"" + linkRule << false;
    }
    void joinOnTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, number);
        QFETCH(QString, error);
        QFETCH(bool, devEnv);
        std::ostringstream out;
        try {
            // An empty result means that the program carries on; joining does not end the start
            // the way -v or --help does.
            QVERIFY(!deal_para(args, out));
            QVERIFY2(error.isEmpty(), "accepted a line that must be refused");
        } catch (const JoinLinkError &e) {
            // A bad number or link, also one given to --join, arrives as this type. Faults in the
            // options themselves, such as a missing argument, come as a plain ParaError whose text
            // begins with "option".
            QCOMPARE(QString::fromUtf8(e.what()), error);
            QVERIFY(!error.startsWith("option"));
        } catch (const ParaError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
            QVERIFY(error.startsWith("option")); // not a link: no box for it
        }
        // An absent constant is read as empty text, which is how the table writes "none".
        QCOMPARE(globalconst().has("JOIN_MEETING_NUMBER") ? globalconst().text("JOIN_MEETING_NUMBER") : QString(),
                 number);
        QCOMPARE(globalconst().has("DEV_ENV"), devEnv && error.isEmpty());
        // A line handed over by a later start is read the same way, without acting.
        globalconst().resetToBuiltins();
        // joinNumberOf only returns the number. The reset just before makes the last check
        // meaningful, as deal_para may have stored the constant already.
        try {
            QCOMPARE(joinNumberOf(args).value_or(QString()), number);
        } catch (const ParaError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
        QVERIFY(!globalconst().has("JOIN_MEETING_NUMBER"));
    }

    void helpText()
    {
        globalconst().set("PLATFORM_NAME", QString::fromUtf8("澄汇"));
        globalconst().set("VERSION", QStringLiteral("1.0.3"));
        std::ostringstream out;
        QCOMPARE(deal_para({"--help"}, out).value_or(-1), 0);
        const QString expected =
            QString::fromUtf8("澄汇 1.0.3\n"
                              "\n"
                              "澄汇PC客户端: 提供pc端使用澄汇云会议的各种功能。\n"
                              "usage: qvclient [OPTION]\n"
                              "\n"
                              "通用参数:\n"
                              "  -v, --version           打印版本然后退出。Print version and exit.\n"
                              "  -h, --help              打印帮助信息然后退出。Print this help message and exit.\n"
                              "\n"
                              "运行参数：\n"
                              "  -d, --devenv            运行环境设定为开发环境。\n"
                              "  -D, --debug             打印调试日志\n"
                              "      --join NUMBER       打开“加入会议”并填好会议号；也可给出会议链接 qvmeet:会议号\n");
        QCOMPARE(QString::fromStdString(out.str()), expected);
        // The title line needs this constant; without it -v must throw instead of printing an
        // incomplete line.
        globalconst().remove("PLATFORM_NAME");
        QVERIFY_EXCEPTION_THROWN((void)deal_para({"-v"}, out), ConstMissingError);
    }

    // The unit changes only above 1024, not at it, and the fraction is dropped from the label. It
    // still counts for the choice of unit: 1048577 / 1024 cut to a whole number is 1024, yet the
    // label must be "1M" and not "1024K".
    void sizeLabels_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << qint64(0) << "0B";
        QTest::newRow("1024") << qint64(1024) << "1024B";
        QTest::newRow("1025") << qint64(1025) << "1K";
        QTest::newRow("1048576") << qint64(1048576) << "1024K";
        QTest::newRow("1048577") << qint64(1048577) << "1M";
        QTest::newRow("1073741825") << qint64(1073741825) << "1G";
        // 5 * 1073741824 + 1 = 5368709121 does not fit in 32 bits; the qint64 cast makes the
        // multiplication itself 64 bits wide.
        QTest::newRow("past 32 bits") << qint64(5) * 1073741824 + 1 << "5G";
    }
    void sizeLabels()
    {
        QFETCH(qint64, size);
        QFETCH(QString, label);
        QCOMPARE(str_file_size_help(size), label);
    }

    void fileHelpers()
    {
        // Three results: -1 for an empty path, 0 for nothing there and 1 for something there, a
        // folder included.
        QCOMPARE(has_file(QString()), -1);
        QCOMPARE(has_file("nothing/here"), 0);
        QCOMPARE(has_file("config"), 1);
        writeFile("style.css", "/* head */\nQWidget { color: red; }\n// note\n  /not a comment\nQLabel {}");
        // Comment lines go together with their line breaks, so no blank lines remain. The indented
        // line that merely starts with a slash is kept, spaces included.
        QCOMPARE(readQss("style.css"), QStringLiteral("QWidget { color: red; }\n  /not a comment\nQLabel {}"));
    }
};

// Supplies a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TstConfig)
#include "tst_config.moc"
