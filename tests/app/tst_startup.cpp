// The client binary as a user starts it, in a fresh installation folder.
#include "lib/instancelock.h"

#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

const QByteArray kConfig = "[common]\nplatform_code = PC\nplatform_name = 澄汇\nversion = 1.0.3\n";
// A single percent sign fails the interpolation: the configuration is refused.
const QByteArray kRefusedConfig = "[common]\nplatform_code = PC\nplatform_name = 澄汇\nversion = 10%\n";

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // The client in the installation folder; a window it opens, opens (and
    // waits) offscreen.
    void start(QProcess &p, const QStringList &args)
    {
        p.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QVCLIENT_PATH), args);
    }

    Run run(const QStringList &args)
    {
        QProcess p;
        start(p, args);
        [&] { QVERIFY(p.waitForFinished(30000)); }();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    void writeConfig(const QByteArray &text = kConfig)
    {
        QDir(m_dir.path()).mkpath("config");
        QFile f(m_dir.filePath("config/globalconfig.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    void withoutConfigurationLeavesSilently()
    {
        const Run r = run({"-v"});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("data")));
    }

    void versionOnFirstAndSecondStart()
    {
        writeConfig();
        const Run first = run({"-v"});
        QCOMPARE(first.status, 0);
        QCOMPARE(first.out, QString::fromUtf8("澄汇 1.0.3\n"));
        QFile f(m_dir.filePath("config/globalconfig.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QVERIFY(written.contains("[local]\nmachineid = "));
        f.close();

        const Run second = run({"--version"});
        QCOMPARE(second.status, 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), written);
    }

    // A second client on the same installation stops before any database is
    // opened and says so; the lock dies with its holder.
    void secondInstanceIsRefused()
    {
        writeConfig();
        QVERIFY(run({"-v"}).status == 0); // makes data/
        const QString lockFile = m_dir.filePath("data/qvclient.lock");
        {
            InstanceLock first(lockFile);
            QVERIFY(first.isHeld());
            InstanceLock second(lockFile);
            QVERIFY(!second.isHeld());
            QVERIFY(second.isBusy());

            QProcess client;
            start(client, {});
            QByteArray err;
            // The box waits for the user: read the console line, then end it.
            QTRY_VERIFY_WITH_TIMEOUT((err += client.readAllStandardError()).contains("another client is running"),
                                     20000);
            client.kill();
            client.waitForFinished(5000);
            QVERIFY(!QFileInfo::exists(m_dir.filePath("data/qvsys.db")));
        }
        InstanceLock again(lockFile);
        QVERIFY(again.isHeld());
    }

    // A console command never waits for a click, whatever stops it: with a
    // refused configuration it prints the reason and ends.
    void refusedConfigurationEndsConsoleCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("-v") << QStringList{"-v"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("--version after -d") << QStringList{"-d", "--version"};
        QTest::newRow("bad command line") << QStringList{"--de"};
    }
    void refusedConfigurationEndsConsoleCommands()
    {
        QFETCH(QStringList, args);
        writeConfig(kRefusedConfig);
        const Run r = run(args);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("start-up failed: ") && r.err.contains("globalconfig.ini"), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("data/qvsys.db")));
    }

    // Started from the desktop there is no console to read: the box stays up.
    void refusedConfigurationIsShownToADesktopStart()
    {
        writeConfig(kRefusedConfig);
        QProcess client;
        start(client, {});
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += client.readAllStandardError()).contains("start-up failed: "), 20000);
        // Still waiting for the user to read the box.
        QVERIFY(!client.waitForFinished(1000));
        client.kill();
        client.waitForFinished(5000);
    }

    // A refused join link stops the start before any database, says why on
    // the console and in a box (a link mostly comes from the desktop).
    void refusedJoinLink()
    {
        writeConfig();
        QProcess client;
        client.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(QVCLIENT_PATH), {"qvmeet://join/8001000001;rm"});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += client.readAllStandardOutput()).contains("sys to exit 1"), 20000);
        QCOMPARE(QString::fromUtf8(out),
                 QStringLiteral("deal_para error: not a meeting link: \"qvmeet://join/8001000001;rm\" "
                                "(qvmeet:NUMBER or qvmeet://join/NUMBER, 1 to 20 digits)\nsys to exit 1\n"));
        // The box waits for the user.
        QVERIFY(!client.waitForFinished(500));
        client.kill();
        client.waitForFinished(5000);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("data/qvsys.db")));
    }

    void badCommandLinesStopBeforeTheDatabase_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("--de") << QStringList{"--de"} << "option --de not a unique prefix";
        QTest::newRow("-devenv") << QStringList{"-devenv"} << "option -e not recognized";
    }
    void badCommandLinesStopBeforeTheDatabase()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        writeConfig();
        const Run r = run(args);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("deal_para error: %1\nsys to exit 1\n").arg(error));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("data/qvsys.db")));
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
