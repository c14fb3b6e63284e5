/*
 * Works out the client's system code and description, and builds web site addresses from the
 * configured base.
 */
#include "clientinfo.h"

#include "base/globalconst.h"

#include <QStringList>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <sys/utsname.h>
#endif

QString clientOsCode()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("31");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("32");
#else
    return QStringLiteral("33");
#endif
}

QString clientOsDescription()
{
#ifdef Q_OS_UNIX
    utsname u{};
    // If uname() fails, the QSysInfo values below serve instead.
    if (uname(&u) == 0) {
        return QStringList{QString::fromLocal8Bit(u.sysname), QString::fromLocal8Bit(u.release),
                           QString::fromLocal8Bit(u.version)}
            .join(QLatin1Char('-'));
    }
#endif
    return QStringList{QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::productVersion()}.join(
        QLatin1Char('-'));
}

QString webSiteUrl()
{
    QString base = globalconst().text(QStringLiteral("QV_WEB_URL"));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// The path goes without a leading slash, since webSiteUrl() already ends in one: "help" gives the
// base followed by "help".
QString webPageUrl(const QString &path)
{
    return webSiteUrl() + path;
}
