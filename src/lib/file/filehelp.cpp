/*
 * Small helpers around files: existence checks, size labels, style sheet reading, and the making
 * of private folders and local paths; they share no state.
 */
#include "filehelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

int has_file(const QString &path)
{
    if (path.isEmpty())
        return -1;
    // A dangling symbolic link counts as something being there.
    const QFileInfo info(path);
    return (info.exists() || info.isSymLink()) ? 1 : 0;
}

QString str_file_size_help(qint64 size)
{
    // An exact unit stays in the smaller one: 1024 gives "1024B", while 1536 gives "1K".
    constexpr qint64 kG = 1073741824, kM = 1048576, kK = 1024;
    if (size > kG)
        return QString::number(size / kG) + QLatin1Char('G');
    if (size > kM)
        return QString::number(size / kM) + QLatin1Char('M');
    if (size > kK)
        return QString::number(size / kK) + QLatin1Char('K');
    return QString::number(size) + QLatin1Char('B');
}

QString readQss(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString out;
    const QString text = QString::fromUtf8(f.readAll());
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        // The newline stays with its line, so kept lines join up unchanged; a last line without
        // one runs to the end of the text.
        end = end < 0 ? text.size() : end + 1;
        const QStringRef line = text.midRef(start, end - start);
        if (!line.startsWith(QLatin1Char('/')))
            out += line;
        start = end;
    }
    return out;
}

void ensurePrivateDir(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    // mkdir makes the last component only, so the parent folder must exist already.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw std::runtime_error(QStringLiteral("cannot create folder %1").arg(path).toStdString());
}

std::optional<QString> safeLocalPath(const QString &folder, const QString &serviceName)
{
    // With neither separator both searches give -1 and the whole name is kept; "a/b\c.txt" gives
    // cut 3 and "c.txt".
    const int cut = std::max(serviceName.lastIndexOf(QLatin1Char('/')), serviceName.lastIndexOf(QLatin1Char('\\')));
    const QString name = serviceName.mid(cut + 1);
    // The limit counts bytes: 86 characters of three bytes each make 258 and are refused.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.toUtf8().size() > 255)
        return std::nullopt;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char(':'))
            return std::nullopt;
    }
    return QDir(folder).absoluteFilePath(name);
}
