// The client binary as a user starts it, in a fresh installation folder.
#include <QtTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

const QByteArray kConfig = "[common]\nplatform_code = PC\nplatform_name = 澄汇\nversion = 1.0.3\n";

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    Run run(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(QVCLIENT_PATH), args);
        [&] { QVERIFY(p.waitForFinished(30000)); }();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    void writeConfig()
    {
        QDir(m_dir.path()).mkpath("config");
        QFile f(m_dir.filePath("config/globalconfig.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kConfig);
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
