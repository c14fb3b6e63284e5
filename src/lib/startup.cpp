#include "startup.h"

#include "base/globalconst.h"
#include "lib/file/filehelp.h"
#include "lib/iniconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <uuid/uuid.h>

namespace {

const QStringList kReadSections = {QStringLiteral("common"), QStringLiteral("url"), QStringLiteral("local")};

// A rewrite killed before its rename leaves its temporary file beside the
// configuration ("globalconfig.ini." and six characters): remove them.
void removeInterruptedRewrites(const QString &configPath)
{
    const QFileInfo config(configPath);
    const QRegularExpression leftover(QStringLiteral("^") + QRegularExpression::escape(config.fileName())
                                      + QStringLiteral("\\.[0-9A-Za-z]{6}$"));
    const QDir folder = config.dir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(entry.fileName()).hasMatch())
            QFile::remove(entry.filePath());
    }
}

// The configuration is written back on every start in its normal form. A
// file that already holds exactly that form, readable by its owner alone, is
// left as it is: the same bytes again would only cost a disk sync on the way
// to the first window.
void writeBack(const IniConfig &ini, const QString &path)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                        QFileDevice::ExeOther;
    QFile current(path);
    const auto rights = current.permissions();
    if ((rights & ownerOnly) == ownerOnly && !(rights & others) && current.open(QIODevice::ReadOnly) &&
        current.readAll() == ini.toText().toUtf8())
        return;
    ini.save(path);
}

} // namespace

QString newMachineId()
{
    uuid_t id;
    uuid_generate_time(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return QString::fromLatin1(text).remove(QLatin1Char('-'));
}

void wipeDataDir(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!QFile::remove(path))
            throw std::runtime_error("cannot remove the data link");
    } else if (info.exists()) {
        if (!QDir(path).removeRecursively())
            throw std::runtime_error("cannot empty the data folder");
    }
    ensurePrivateDir(path);
}

void load_ini()
{
    removeInterruptedRewrites(QString::fromLatin1(kConfigPath));
    IniConfig ini;
    ini.load(QString::fromLatin1(kConfigPath));
    const bool firstRun = !ini.hasSection(QStringLiteral("local"));
    if (firstRun) {
        ini.addSection(QStringLiteral("local"));
        ini.set(QStringLiteral("local"), QStringLiteral("machineid"), newMachineId());
    }

    // Interpolate and check everything before the registry or the file change.
    QVector<QPair<QString, QString>> values;
    for (const QString &section : kReadSections) {
        if (!ini.hasSection(section))
            continue;
        for (const QString &key : ini.keys(section)) {
            const QString name = key.toUpper();
            if (!GlobalConst::isUpperName(name))
                throw ConstCaseError(name);
            try {
                values.push_back({name, ini.value(section, key)});
            } catch (const IniError &e) {
                throw IniError(QStringLiteral("%1: %2")
                                   .arg(QString::fromLatin1(kConfigPath), QString::fromUtf8(e.what()))
                                   .toStdString());
            }
        }
    }

    if (firstRun)
        wipeDataDir(QString::fromLatin1(kDataDir));
    for (const auto &v : values)
        globalconst().set(v.first, v.second);
    writeBack(ini, QString::fromLatin1(kConfigPath));
}
