#pragma once

// Shared set-up of the meetings form tests: a development service, a signed-in
// demo user, the stand-in engine with its call log, and a way to answer the
// modal boxes the windows raise.

#include "base/globalconst.h"
#include "boxanswerer.h"
#include "consolecapture.h"
#include "controller/meeting/interface/meetengine.h"
#include "devserver.h"
#include "screenshot.h"
#include "signin.h"
#include "standinengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace meetformtest
{

// The registry of the signed-in demo user, with the engine's key and secret.
inline void signIn(const DevServer &server)
{
    signInAs(server);
    standintest::setEngineCredentials();
}

// A working folder whose resources/ is the product's own, so the windows
// find their pictures and style sheet as in an installation.
class WorkFolder final
{
public:
    WorkFolder()
    {
        QFile::link(QStringLiteral(QV_SOURCE_ROOT "/resources"), m_dir.filePath(QStringLiteral("resources")));
        QDir::setCurrent(m_dir.path());
    }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The stand-in engine's call log (QV_ENGINE_LOG) and control file.
class EngineFiles final
{
public:
    explicit EngineFiles(const WorkFolder &folder)
        : m_log(folder.filePath(QStringLiteral("engine.log"))), m_control(folder.filePath(QStringLiteral("engine.ctl")))
    {
        QFile control(m_control);
        if (control.open(QIODevice::WriteOnly))
            control.close();
        qputenv("QV_ENGINE_LOG", QFile::encodeName(m_log));
        qputenv("QV_ENGINE_CONTROL", QFile::encodeName(m_control));
        qunsetenv("QV_ENGINE_SCRIPT");
    }

    // Lines written since the last mark().
    [[nodiscard]] QStringList newLines() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        f.seek(m_mark);
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    [[nodiscard]] QStringList newCalls() const
    {
        QStringList calls;
        for (const QString &line : newLines()) {
            if (line.startsWith(QLatin1String("MY_join ")) || line.startsWith(QLatin1String("MY_login2join ")))
                calls.append(line);
        }
        return calls;
    }
    void mark() { m_mark = QFileInfo(m_log).exists() ? QFileInfo(m_log).size() : 0; }

    // Asks the running engine for an event of the current meeting.
    void command(const QByteArray &line) const
    {
        QFile f(m_control);
        if (f.open(QIODevice::Append))
            f.write(line + '\n');
    }

private:
    QString m_log;
    QString m_control;
    qint64 m_mark = 0;
};

} // namespace meetformtest
