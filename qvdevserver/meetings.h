#pragma once

#include "accounts.h"
#include "json.h"

#include <optional>
#include <string>
#include <vector>

class Store;

// Meeting rules shared by instant meetings and launched reservations.
// Stored resources: "conferences" (id = meeting number, one record per number
// holding its latest settings and state "open" or "closed"), "conflogs" (one
// record per meeting held, with the ids of those who took part),
// "authentications" (billing accounts, owner = user id) and "orgs".
namespace meetings {

[[nodiscard]] std::vector<Json> accountsOf(Store &store, std::int64_t userId);
[[nodiscard]] std::optional<Json> accountOf(Store &store, std::int64_t userId, const std::string &accid);
[[nodiscard]] std::optional<Json> openMeetingOf(Store &store, std::int64_t hostId);

// Opens a meeting on `confid` hosted by `host` with the given settings
// (members of the meeting body). Refuses, by result code, when the number
// is not the host's own or the host already has a meeting open. On success
// returns the stored conference, which carries the host's engine account.
struct OpenResult
{
    int result = 0;
    Json conference;
};
[[nodiscard]] OpenResult open(Store &store, const accounts::User &host, const Json &settings);
// Ends the open meeting on `confid` and finishes its history record.
void close(Store &store, Json conference);
// Notes that the meeting is under way in the engine (the start notice).
void markStarted(Store &store, Json conference);
// Closes every open meeting that nobody entered in the engine (no start
// notice) within `timeoutSeconds` of its opening, as the real service does
// with meetings left empty: otherwise its host could open no other.
void closeEmptyMeetings(Store &store, int timeoutSeconds);
// Whether a release notice comes from the meeting engine itself, which has no
// session: it names the engine account the host entered with.
[[nodiscard]] bool isEngineNotice(const Json &conference, const Json &body);
// Notes that a user entered the meeting (for the user's history).
void addAttendee(Store &store, const Json &conference, std::int64_t userId);

// The invitation text; its line breaks are written as backslash and "n".
[[nodiscard]] std::string invitation(const std::string &host, const std::string &theme,
                                     const std::string &start, const std::string &confid,
                                     const std::string &password);

// The public view of a conference: without the engine account.
[[nodiscard]] Json publicView(Json conference);

} // namespace meetings
