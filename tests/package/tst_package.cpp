// The Debian packages as a user gets them: made from this build tree by
// CPack, checked by Debian's tools, unpacked into a temporary root and the
// unpacked launcher started with a temporary home, against the development
// service.
#include "devserver.h"
#include "rememberedsignin.h"

#include "base/globalconst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// Result of a finished or failed program. A status of -1 stands for one that could not be started,
// ran out of time or crashed, so checking for 0 covers these cases too.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment(),
        int timeoutMs = 120000)
{
    QProcess p;
    // An empty environment, which is the default argument, means that of the test itself. A caller
    // therefore cannot use this function to start a program with no variables at all.
    p.setProcessEnvironment(env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, QString(), QStringLiteral("cannot start %1").arg(program)};
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process end before its QProcess is destroyed. What it
        // had printed so far is kept for the failure message.
        p.kill();
        p.waitForFinished(5000);
        return {-1, QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("timed out")};
    }
    // After a crash the exit code has no meaning, so it is replaced by -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString describe(const Run &r)
{
    // Both texts are put in by one call. With a call for each, a "%3" in the program's output
    // would be taken for a placeholder.
    return QStringLiteral("status %1\n%2\n%3").arg(r.status).arg(r.out, r.err);
}

// A file that cannot be opened gives the same result as an empty one, so a caller has to check for
// content where the difference matters.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool appendTo(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(text) == text.size();
}

} // namespace

// initTestCase builds both packages and unpacks them into one root; the other tests only read that
// root or start the launcher from it. Each start gets its own temporary home, so the tests do not
// depend on one another's order.
class TstPackage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clientDeb;
    QString m_devtoolsDeb;

    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString launcher() const { return root() + QStringLiteral("/usr/bin/qvclient"); }
    QString privateDir() const { return root() + QStringLiteral("/usr/lib/qvclient"); }

    // A user of the machine: an empty home, and XDG_DATA_HOME when given.
    static QProcessEnvironment userEnvironment(const QString &home, const QString &dataHome = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        // A value inherited from the person running the tests would send the launcher to their
        // real data folder. Without it the launcher falls back to .local/share under the given
        // home.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!dataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // Lets the client paint its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Packing may take ten minutes instead of the usual two. A failure here stops the whole
        // run, as Qt Test skips the remaining tests when initTestCase fails.
        const Run packed = run(QStringLiteral(QV_CPACK),
                               {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                QStringLiteral(QV_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out()},
                               QProcessEnvironment(), 600000);
        QVERIFY2(packed.status == 0, qPrintable(describe(packed)));
        // The file names end in Debian's name for the architecture, such as "amd64", so dpkg is
        // asked for it. Its output ends with a line break, which is trimmed below.
        QProcess arch;
        arch.start(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        QVERIFY(arch.waitForFinished(10000));
        const QString suffix =
            QStringLiteral("_" QV_VERSION "_") + QString::fromLatin1(arch.readAll().trimmed()) + QStringLiteral(".deb");
        m_clientDeb = out() + QStringLiteral("/qvclient") + suffix;
        m_devtoolsDeb = out() + QStringLiteral("/qvclient-devtools") + suffix;
        QVERIFY2(QFileInfo::exists(m_clientDeb), qPrintable(m_clientDeb));
        QVERIFY2(QFileInfo::exists(m_devtoolsDeb), qPrintable(m_devtoolsDeb));
        for (const QString &deb : {m_clientDeb, m_devtoolsDeb}) {
            // This option only extracts the files. No install scripts run and nothing is
            // registered with the system, so no root rights are needed.
            const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root()});
            QVERIFY2(unpacked.status == 0, qPrintable(describe(unpacked)));
        }
    }

    void lintianFindsNoError()
    {
        const Run r = run(QStringLiteral("lintian"),
                          {QStringLiteral("--fail-on"), QStringLiteral("error"), QStringLiteral("--tag-display-limit"),
                           QStringLiteral("0"), m_clientDeb, m_devtoolsDeb},
                          QProcessEnvironment(), 600000);
        // Printed even when the test passes, so that warnings, which do not fail it, can still be
        // seen in the log.
        if (!r.out.isEmpty())
            qInfo("lintian:\n%s", qPrintable(r.out));
        QVERIFY2(r.status == 0, qPrintable(describe(r)));
        // The multiline option lets the caret match at the start of each line; without it only an
        // error on the very first line would be found.
        QVERIFY2(!r.out.contains(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)),
                 qPrintable(r.out));
    }

    void desktopEntryAndMetadataValidate()
    {
        const Run desktop = run(QStringLiteral("desktop-file-validate"),
                                {root() + QStringLiteral("/usr/share/applications/qvclient.desktop")});
        // The status alone is not enough: remarks the tool prints while still ending with 0 fail
        // the test as well.
        QVERIFY2(desktop.status == 0 && desktop.out.isEmpty(), qPrintable(describe(desktop)));
        // The file is found by its ending, so its name is not fixed here, but there must be
        // exactly one.
        const QStringList metainfo =
            QDir(root() + QStringLiteral("/usr/share/metainfo")).entryList({QStringLiteral("*.metainfo.xml")});
        QCOMPARE(metainfo.size(), 1);
        const Run appstream =
            run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                 root() + QStringLiteral("/usr/share/metainfo/") + metainfo.first()});
        QVERIFY2(appstream.status == 0, qPrintable(describe(appstream)));
        const QByteArray entry = readAll(root() + QStringLiteral("/usr/share/applications/qvclient.desktop"));
        // Each expected text includes the line break, so anything added at the end of such a line,
        // a further MIME type for instance, fails the check.
        for (const char *line : {"Exec=qvclient %u\n", "MimeType=x-scheme-handler/qvmeet;\n",
                                 "Categories=Network;Chat;VideoConference;\n", "Icon=qvclient\n"})
            QVERIFY2(entry.contains(line), line);
    }

    void packagesHoldWhatTheyShould()
    {
        // Dependencies computed from the linked libraries.
        const Run fields =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_clientDeb, QStringLiteral("Depends")});
        // Two libraries stand for the whole list: finding them shows that the dependencies were
        // worked out and not left empty.
        QVERIFY2(fields.out.contains(QStringLiteral("libqt5widgets5")) &&
                     fields.out.contains(QStringLiteral("libcurl4")),
                 qPrintable(fields.out));
        for (const QString &file :
             {QStringLiteral("/usr/lib/qvclient/qvclient"), QStringLiteral("/usr/lib/qvclient/resources/styleui.css"),
              QStringLiteral("/usr/lib/qvclient/resources/pj/libzaduzi.so"),
              QStringLiteral("/usr/lib/qvclient/default-config/globalconfig.ini"), QStringLiteral("/usr/bin/qvclient"),
              QStringLiteral("/usr/bin/qvdevserver"), QStringLiteral("/usr/bin/qvchatpeer"),
              QStringLiteral("/usr/share/doc/qvclient/copyright"),
              QStringLiteral("/usr/share/doc/qvclient/changelog.gz"),
              QStringLiteral("/usr/share/doc/qvclient-devtools/copyright")})
            QVERIFY2(QFileInfo::exists(root() + file), qPrintable(file));
        QVERIFY(QFileInfo(launcher()).isExecutable());
        // An icon that is missing or cannot be read gives a null image of size 0 x 0, so this one
        // comparison covers existence and size.
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(root() + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/qvclient.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    // The launcher makes the user's installation folder on the first start
    // and leaves the configuration alone afterwards.
    void perUserFolderOnFirstAndSecondStart()
    {
        QTemporaryDir home;
        const QProcessEnvironment env = userEnvironment(home.path());
        const QString folder = home.path() + QStringLiteral("/.local/share/qvclient");
        // Asking for the version is enough to make the launcher set up the folder, and the program
        // ends by itself afterwards.
        const Run first = run(launcher(), {QStringLiteral("-v")}, env);
        QVERIFY2(first.status == 0, qPrintable(describe(first)));
        QCOMPARE(first.out, QStringLiteral("澄汇云会议 " QV_VERSION "\n"));

        // The word struct is needed here because the function stat has the same name as the type.
        struct stat data {
        };
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/data")).constData(), &data), 0);
        QVERIFY(S_ISDIR(data.st_mode));
        // The mask drops the file type bits. What remains must be access for the owner alone, as
        // the user's data is kept here.
        QCOMPARE(data.st_mode & 0777, mode_t(0700));
        const QFileInfo resources(folder + QStringLiteral("/resources"));
        QVERIFY(resources.isSymLink());
        // Both sides are resolved fully, since the temporary root may itself lie behind a link and
        // the plain paths could then differ.
        QCOMPARE(resources.canonicalFilePath(),
                 QFileInfo(privateDir() + QStringLiteral("/resources")).canonicalFilePath());
        const QByteArray config = readAll(folder + QStringLiteral("/config/globalconfig.ini"));
        // A copy of the package's configuration, where the client ran: it
        // added the first run's machine id.
        const QByteArray defaults = readAll(privateDir() + QStringLiteral("/default-config/globalconfig.ini"));
        // Without this check a missing default file would let the loop pass, because an empty line
        // is contained in any text.
        QVERIFY(!defaults.isEmpty());
        // Compared line by line and not as a whole, since the client has already added lines of
        // its own to the copy.
        for (const QByteArray &line : defaults.split('\n'))
            QVERIFY2(config.contains(line), line.constData());
        QVERIFY2(config.contains("[local]\nmachineid = "), config.constData());

        // What the user (or the client) changed survives the next start.
        QVERIFY(
            appendTo(folder + QStringLiteral("/config/globalconfig.ini"), "\n[url]\nqv_server = https://qv.test/\n"));
        const QByteArray edited = readAll(folder + QStringLiteral("/config/globalconfig.ini"));
        const Run second = run(launcher(), {QStringLiteral("--version")}, env);
        QVERIFY2(second.status == 0, qPrintable(describe(second)));
        const QByteArray after = readAll(folder + QStringLiteral("/config/globalconfig.ini"));
        QVERIFY2(after.contains("qv_server = https://qv.test/"), after.constData());
        // Compares 45 characters from the key onwards, enough to show that the second start
        // neither replaced the machine id nor wrote the defaults over the file.
        QCOMPARE(after.mid(after.indexOf("machineid")).left(45), edited.mid(edited.indexOf("machineid")).left(45));
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/data")).constData(), &data), 0);
        QCOMPARE(data.st_mode & 0777, mode_t(0700));
    }

    // The unpacked client, in a folder under XDG_DATA_HOME, signs in at the
    // development service and opens its main window.
    void unpackedClientSignsIn()
    {
        DevServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir home;
        const QString dataHome = home.path() + QStringLiteral("/xdg-data");
        const QProcessEnvironment env = userEnvironment(home.path(), dataHome);
        const QString folder = dataHome + QStringLiteral("/qvclient");
        // This first start creates the configuration file that the server address is appended to
        // below.
        const Run first = run(launcher(), {QStringLiteral("-v")}, env);
        QVERIFY2(first.status == 0, qPrintable(describe(first)));
        // With XDG_DATA_HOME set, nothing may be created in the fallback place under the home.
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/.local/share/qvclient")));
        QVERIFY(appendTo(folder + QStringLiteral("/config/globalconfig.ini"),
                         "\n[url]\nqv_dev_server = " + server.baseUrl().toUtf8() + "\n"));

        // These values hold in the test's own process, for the sign-in that is prepared here. The
        // client is a separate process and gets the address from the configuration file written
        // above.
        GlobalConst &registry = globalconst();
        registry.resetToBuiltins();
        registry.set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QVPC"));
        registry.set(QStringLiteral("DEV_ENV"), true);
        registry.set(QStringLiteral("QV_DEV_SERVER"), server.baseUrl());
        QVERIFY(rememberSignIn(folder, QString::fromLatin1(DevServer::kDemoUtel)));
        // Requests made while preparing the sign-in must not be counted, as exactly one session
        // refresh is expected from the client below.
        QVERIFY(server.clearLog());

        QProcessEnvironment clientEnv = env;
        // The client ends with 0 once its main window is painted, 3 when the
        // sign-in window came instead.
        clientEnv.insert(QStringLiteral("QV_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        const Run signedIn = run(launcher(), {QStringLiteral("-d")}, clientEnv);
        QVERIFY2(signedIn.status == 0, qPrintable(describe(signedIn)));
        // A single refresh shows that the client signed in with the remembered session and did so
        // once. The request for friends shows that it went on to load data afterwards.
        QCOMPARE(server.requestLog(QByteArrayLiteral("/sso/v1/sessions/refresh")).size(), 1);
        QVERIFY(!server.requestLog(QByteArrayLiteral("/grp/v1/friends")).isEmpty());
        // The database lies in a folder named "u" followed by the user id, so its presence shows
        // that the right user was signed in and that the data went under XDG_DATA_HOME.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/data/u") + QString::fromLatin1(DevServer::kDemoUserId) +
                                  QStringLiteral("/qvudata.db")));
    }
};

QTEST_GUILESS_MAIN(TstPackage)
#include "tst_package.moc"
