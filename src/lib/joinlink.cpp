#include "lib/joinlink.h"

namespace joinlink
{

namespace
{

const QString kScheme = QStringLiteral("qvmeet:");
const QString kJoinPrefix = QStringLiteral("//join/");

} // namespace

QString linkFor(const QString &meetingNumber)
{
    return kScheme + kJoinPrefix + meetingNumber;
}

bool isMeetingNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxNumberLength)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool looksLikeLink(const QString &text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<QString> numberFromLink(const QString &text)
{
    if (!looksLikeLink(text))
        return std::nullopt;
    QString rest = text.mid(kScheme.size());
    if (rest.startsWith(kJoinPrefix, Qt::CaseInsensitive))
        rest = rest.mid(kJoinPrefix.size());
    // Desktops add a trailing slash to some links they pass on.
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    if (!isMeetingNumber(rest))
        return std::nullopt;
    return rest;
}

} // namespace joinlink
