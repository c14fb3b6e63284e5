/*
 * Writes the version line and the usage text, as UTF-8, to the stream the caller passes. The usage
 * line takes its program name from a global, so setProgramName() has to be called before
 * show_usage() to have an effect.
 */
#include "help.h"

#include "base/globalconst.h"

namespace {

QString g_programName = QStringLiteral("qvclient");

// Pads the forms to 24 characters so that the descriptions line up: "-v, --version" has 13 and
// gets 11 spaces. Longer forms are not cut.
QString optionLine(const char *forms, const char *description)
{
    return QStringLiteral("  ") + QString::fromUtf8(forms).leftJustified(24) + QString::fromUtf8(description);
}

} // namespace

void setProgramName(const QString &name) { g_programName = name; }

void show_version(std::ostream &out)
{
    // Both settings are read before anything is written, so a missing one leaves the stream
    // untouched.
    const QString line = globalconst().text(QStringLiteral("PLATFORM_NAME")) + QLatin1Char(' ')
                         + globalconst().text(QStringLiteral("VERSION"));
    out << line.toStdString() << '\n';
}

void show_usage(std::ostream &out)
{
    show_version(out);
    const QStringList lines = {
        QString(),
        QStringLiteral("澄汇PC客户端: 提供pc端使用澄汇云会议的各种功能。"),
        QStringLiteral("usage: ") + g_programName + QStringLiteral(" [OPTION]"),
        QString(),
        QStringLiteral("通用参数:"),
        optionLine("-v, --version", "打印版本然后退出。Print version and exit."),
        optionLine("-h, --help", "打印帮助信息然后退出。Print this help message and exit."),
        QString(),
        QStringLiteral("运行参数："),
        optionLine("-d, --devenv", "运行环境设定为开发环境。"),
        optionLine("-D, --debug", "打印调试日志"),
        optionLine("    --join NUMBER", "打开“加入会议”并填好会议号；也可给出会议链接 qvmeet:会议号"),
    };
    for (const QString &l : lines)
        out << l.toStdString() << '\n';
    out.flush();
}
