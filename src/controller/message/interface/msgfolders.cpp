#include "msgfolders.h"

#include "base/globalconst.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace msgfolders {

QString userFolder()
{
    return QStringLiteral("./data/u") + globalconst().textOr(QStringLiteral("CURRENT_USER_USERID"));
}

QString picFolder() { return userFolder() + QStringLiteral("/mypic"); }

QString artFolder() { return userFolder() + QStringLiteral("/myart"); }

bool checkpath()
{
    // The user's folder exists once somebody has signed in.
    if (!QFileInfo(userFolder()).isDir())
        return false;
    bool ok = true;
    for (const QString &folder : {picFolder(), artFolder()}) {
        if (!QFileInfo(folder).isDir())
            ok &= QDir().mkdir(folder);
    }
    return ok;
}

bool isSafeExpressionId(const QString &id)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return shape.match(id).hasMatch();
}

QString animationPath(const QString &expressionId)
{
    if (!isSafeExpressionId(expressionId))
        return {};
    return artFolder() + QStringLiteral("/myart") + expressionId + QStringLiteral(".gif");
}

QString newScreenshotPath(const QDateTime &when)
{
    const QString stem = picFolder() + QStringLiteral("/my") + when.toString(QStringLiteral("yyyyMMdd-hh-mm-ss-zzz"));
    QString path = stem + QStringLiteral(".jpg");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".jpg");
    return path;
}

} // namespace msgfolders
