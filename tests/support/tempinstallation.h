#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary installation folder for client tests, with empty config/ and
// data/ folders, removed when this object goes away. Tests run the client
// code with this folder as the working directory.
class TempInstallation final
{
public:
    TempInstallation();

    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QString path() const;
    [[nodiscard]] QString configDir() const;
    [[nodiscard]] QString dataDir() const;
    // A path inside the installation, such as "config/globalconfig.ini".
    [[nodiscard]] QString filePath(const QString &relative) const;

    // Writes config/globalconfig.ini with exactly these bytes.
    bool writeConfig(const QByteArray &iniText);

    // A configuration for the development service at `baseUrl` (both service
    // addresses point there), with version 1.0.0, platform code "QV", engine
    // key and secret placeholders and a fixed machine id in section `local`,
    // so the first start does not empty data/.
    [[nodiscard]] static QByteArray devConfig(const QString &baseUrl);

private:
    QTemporaryDir m_dir;
};
