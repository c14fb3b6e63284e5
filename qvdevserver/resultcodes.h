#pragma once

// Result codes of the answer envelope. The client reacts to some of them by
// number; the others are this service's own refusals.
namespace rc {

constexpr int kOk = 0;
constexpr int kBadRequest = 1;
constexpr int kNotFound = 404;

// Accounts and sessions.
constexpr int kNotSignedIn = 702502;
constexpr int kUnknownUser = 702504;
constexpr int kWrongPassword = 702505;
constexpr int kWrongCode = 702506;
constexpr int kUpgradeRequired = 702510;

// Meetings.
constexpr int kNotOwnMeetingNumber = 335301;
constexpr int kNoSuchMeeting = 335302;
constexpr int kNotOwnAccount = 335303;
constexpr int kWrongMeetingPassword = 335304;
constexpr int kHostHasOpenMeeting = 335305;
constexpr int kNotHost = 335307;
constexpr int kReservationsTooClose = 335325;
constexpr int kReservationOutsideWindow = 335326;
constexpr int kNoSuchReservation = 335327;

} // namespace rc
