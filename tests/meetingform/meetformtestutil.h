#pragma once

// Shared set-up of the meetings form tests: a development service, a signed-in
// demo user, the stand-in engine with its call log, and a way to answer the
// modal boxes the windows raise.

#include "base/globalconst.h"
#include "controller/meeting/interface/meetengine.h"
#include "devserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <mutex>

namespace meetformtest
{

inline constexpr char kKey[] = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789";
inline constexpr char kSecret[] = "SeCrEt0123456789SeCrEt0123456789ZzZz";

// The registry of a signed-in demo user pointed at the development service.
inline void signIn(const DevServer &server)
{
    GlobalConst &registry = globalconst();
    registry.resetToBuiltins();
    registry.set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QV"));
    registry.set(QStringLiteral("DEV_ENV"), true);
    registry.set(QStringLiteral("QV_DEV_SERVER"), server.baseUrl());
    registry.set(QStringLiteral("CURRENT_USER_USERID"), QStringLiteral("10001"));
    registry.set(QStringLiteral("CURRENT_USER"),
                 QVariantMap{{QStringLiteral("id"), QStringLiteral("10001")},
                             {QStringLiteral("username"), QStringLiteral("张伟")},
                             {QStringLiteral("meetingid"), QStringLiteral("8001000001")},
                             {QStringLiteral("utel"), QStringLiteral("13800000000")},
                             {QStringLiteral("password"), QString()}});
    registry.set(QStringLiteral("MTC_SDK_KEY"), QString::fromLatin1(kKey));
    registry.set(QStringLiteral("MTC_SDK_SECRET"), QString::fromLatin1(kSecret));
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

// Every console line of the process, to check that no secret reaches it.
class ConsoleCapture final
{
public:
    ConsoleCapture()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&ConsoleCapture::handler);
    }
    ~ConsoleCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    [[nodiscard]] QStringList lines() const
    {
        std::lock_guard<std::mutex> l(m_guard);
        return m_lines;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_self) {
            std::lock_guard<std::mutex> l(s_self->m_guard);
            s_self->m_lines.append(text);
        }
        if (s_self && s_self->m_previous)
            s_self->m_previous(type, context, text);
    }
    static inline ConsoleCapture *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_guard;
    QStringList m_lines;
};

// Answers every modal message box as soon as its loop runs, recording its
// title and text; polls through the event loop, never a fixed wait.
class BoxAnswerer final
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    [[nodiscard]] int count() const { return m_texts.size(); }
    [[nodiscard]] QStringList texts() const { return m_texts; }
    [[nodiscard]] QStringList titles() const { return m_titles; }
    [[nodiscard]] QString lastText() const { return m_texts.value(m_texts.size() - 1); }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        m_titles.append(box->windowTitle());
        m_texts.append(box->text());
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    QStringList m_titles;
    QStringList m_texts;
};

// Saves a picture of the widget when QV_GRAB_DIR names a folder.
inline void grabIfAsked(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("QV_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // pending layouts first
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace meetformtest
