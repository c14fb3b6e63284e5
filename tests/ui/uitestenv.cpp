/*
 * Sets up and takes down the surroundings of a window test. The constructor notes the start folder
 * and counts quit requests instead of ending the program. The server has to be started before
 * newInstallation(), which writes its address into the configuration, moves the working directory
 * into the new folder and only then loads settings, opens the database and resets counters, since
 * these steps use relative paths. The destructor undoes the process-wide changes: quit handler,
 * working directory and registry.
 */
#include "uitestenv.h"

#include "base/globalconst.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/startup.h"
#include "model/initdb.h"
#include "view/qvdialogs.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "handle");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "handle");
}

UrlCatcher::~UrlCatcher()
{
    // Qt keeps only a pointer to the handler object, so it must be withdrawn before the object
    // goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

UiTestEnv::UiTestEnv() : m_startDir(QDir::currentPath())
{
    qvdialogs::setQuitHandler([this] { ++quits; });
}

UiTestEnv::~UiTestEnv()
{
    qvdialogs::setQuitHandler({});
    QDir::setCurrent(m_startDir);
    globalconst().resetToBuiltins();
}

bool UiTestEnv::startServer() { return m_server.start(); }

bool UiTestEnv::newInstallation()
{
    // Leaves the previous installation before the assignment to m_install destroys it.
    QDir::setCurrent(m_startDir);
    globalconst().resetToBuiltins();
    m_install = std::make_unique<TempInstallation>();
    if (!m_install->isValid() || !m_install->writeConfig(TempInstallation::devConfig(m_server.baseUrl())))
        return false;
    QDir::setCurrent(m_install->path());
    // The style sheet and pictures, as an installation has them.
    QDir().mkpath(QStringLiteral("resources"));
    QFile::copy(QStringLiteral(QV_SOURCE_RESOURCES "/styleui.css"), QStringLiteral("resources/styleui.css"));
    for (const char *folder : {"images", "icon"}) {
        const QString from = QStringLiteral(QV_SOURCE_RESOURCES "/") + QLatin1String(folder);
        QDir().mkpath(QStringLiteral("resources/") + QLatin1String(folder));
        for (const QString &name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + QLatin1Char('/') + name, QStringLiteral("resources/%1/%2").arg(QLatin1String(folder), name));
    }
    load_ini();
    // Set after load_ini(), so the loaded configuration cannot replace it.
    globalconst().set(QStringLiteral("QV_WEB_URL"), QString::fromLatin1(kWebSite));
    init_db_qvsys();
    quits = 0;
    return m_server.clearLog() && m_server.clearFaults();
}

QString UiTestEnv::serviceSession()
{
    CQvHttp::Json body = CQvHttp::Json::object();
    body["utel"] = DevServer::kDemoUtel;
    // The service is sent the MD5 of the password as lower-case hex, not the password itself.
    body["password"] =
        QCryptographicHash::hash(DevServer::kDemoPassword, QCryptographicHash::Md5).toHex().toStdString();
    body["machineid"] = "0123456789ABCDEF0123456789ABCDEF";
    body["cversion"] = "1.0.0";
    const CQvHttp::Json answer = CQvHttp::put_json(QStringLiteral("sso/v1/users/login"), body);
    return memberText(firstRecord(answer), "sessionid");
}
