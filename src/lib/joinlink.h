#pragma once

#include <QString>

#include <optional>

// Meeting join links: "qvmeet:NUMBER" and "qvmeet://join/NUMBER", handed to the
// client by the desktop (the x-scheme-handler of the menu entry) or typed as
// "--join NUMBER". A meeting number is digits only; anything else is refused,
// so a link can never put more than a number into the join dialog.
namespace joinlink
{

inline constexpr int kMaxNumberLength = 20;

// The link written into invitations and calendar entries.
[[nodiscard]] QString linkFor(const QString &meetingNumber);

// The invitation text with the meeting's link on a line of its own after the
// line that lists `meetingNumber` ("会议链接：qvmeet://join/NUMBER"), written
// with the text's own line breaks (a line break or the two characters
// backslash and "n", as the service sends them). A text that lists the number
// nowhere, or already carries the link, is returned as it is.
[[nodiscard]] QString withLinkLine(const QString &invitation, const QString &meetingNumber);

// The meeting number of a link, or nothing when `text` is not a join link of
// ours or its number is not 1 to kMaxNumberLength digits.
[[nodiscard]] std::optional<QString> numberFromLink(const QString &text);

// A meeting number as typed after "--join".
[[nodiscard]] bool isMeetingNumber(const QString &text);

// Whether `text` is meant as a join link at all (starts with the scheme), so
// that a malformed one is refused instead of taken for something else.
[[nodiscard]] bool looksLikeLink(const QString &text);

} // namespace joinlink
