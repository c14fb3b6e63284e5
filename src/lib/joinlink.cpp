/*
 * Writes meeting links, reads the number back out of them, and adds a link to invitation texts.
 * numberFromLink strips scheme, prefix and one trailing slash, then leaves the verdict to
 * isMeetingNumber, which withLinkLine also asks before it builds a link.
 */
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
    // Compares with the ASCII digits because QChar::isDigit would also accept the digits of other
    // scripts.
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

QString withLinkLine(const QString &invitation, const QString &meetingNumber)
{
    if (!isMeetingNumber(meetingNumber))
        return invitation;
    const QString link = linkFor(meetingNumber);
    if (invitation.contains(link))
        return invitation;
    const QString escapedBreak = QStringLiteral("\\n");
    const QString breakText = invitation.contains(escapedBreak) ? escapedBreak : QStringLiteral("\n");
    // The number on its own, not inside a longer run of digits (a time, a
    // telephone number).
    const auto isDigit = [&invitation](int at) {
        return at >= 0 && at < invitation.size() && invitation.at(at).isDigit();
    };
    // With the number 123, the hit inside "91234" has a digit on both sides and is passed over,
    // and the search goes on one character later.
    int at = invitation.indexOf(meetingNumber);
    while (at >= 0 && (isDigit(at - 1) || isDigit(at + meetingNumber.size())))
        at = invitation.indexOf(meetingNumber, at + 1);
    if (at < 0)
        return invitation;
    // On the last line no break follows, so the link goes to the end of the text.
    int lineEnd = invitation.indexOf(breakText, at);
    if (lineEnd < 0)
        lineEnd = invitation.size();
    QString text = invitation;
    text.insert(lineEnd, breakText + QStringLiteral("会议链接：") + link);
    return text;
}

} // namespace joinlink
