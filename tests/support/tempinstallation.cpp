/*
 * Builds a temporary installation folder and the configuration text for it. Paths are formed from
 * the temporary folder itself, so they do not depend on the working directory. The constructor
 * reports no failure; isValid() does, so check it before using the rest.
 */
#include "tempinstallation.h"

#include <QDir>
#include <QSaveFile>

TempInstallation::TempInstallation()
{
    if (m_dir.isValid()) {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("data"));
    }
}

bool TempInstallation::isValid() const
{
    // Also catches a mkpath() that failed in the constructor, where its result is not looked at.
    return m_dir.isValid() && QDir(configDir()).exists() && QDir(dataDir()).exists();
}

QString TempInstallation::path() const
{
    return m_dir.path();
}

QString TempInstallation::configDir() const
{
    return filePath(QStringLiteral("config"));
}

QString TempInstallation::dataDir() const
{
    return filePath(QStringLiteral("data"));
}

QString TempInstallation::filePath(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

bool TempInstallation::writeConfig(const QByteArray &iniText)
{
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves an
    // earlier configuration intact.
    QSaveFile file(filePath(QStringLiteral("config/globalconfig.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(iniText) == iniText.size() && file.commit();
}

QByteArray TempInstallation::devConfig(const QString &baseUrl)
{
    const QByteArray url = baseUrl.toUtf8();
    return "[common]\n"
           "platform_code = QV\n"
           "platform_name = QvClient\n"
           "version = 1.0.0\n"
           "mtc_sdk_key = TESTKEY0000000000000000000000000000A\n"
           "mtc_sdk_secret = TESTSECRET00000000000000000000000000\n"
           "\n"
           "[url]\n"
           "qv_server = "
           + url + "\n"
           "qv_dev_server = "
           + url + "\n"
           "\n"
           "[local]\n"
           "machineid = 0123456789ABCDEF0123456789ABCDEF\n";
}
