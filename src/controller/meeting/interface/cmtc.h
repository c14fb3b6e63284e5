#pragma once

#include "controller/meeting/interface/meetingoptions.h"
#include "lib/serviceconv.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Base of the meeting service client: four operations every resource class
// is meant to provide and this base cannot.
class CMeetBase
{
public:
    // Each throws std::logic_error("must_rewrite_in_sub_class").
    [[noreturn]] static ServiceJson _create(const ServiceJson &body = nullptr);
    [[noreturn]] static ServiceJson _delete(const ServiceJson &body = nullptr);
    [[noreturn]] static ServiceJson _update(const ServiceJson &body = nullptr);
    [[noreturn]] static ServiceJson _query(const ServiceJson &query = nullptr);
};

// getconferences: what the join dialog needs to know about a meeting number.
struct ConferenceLookup {
    enum Status : int {
        Open = 0,            // an enterprise meeting: may be joined
        NoSuchMeeting = 1,   // no record, or a record without password member
        Failed = 2,          // the call failed, or the meeting has no account
        PersonalAccount = 3, // billed to a personal account
        Refused = 4,         // the service answered a non-zero result (kept in `result`)
    };
    int status = Failed;
    // Only whether the meeting asks for a password; the password itself is not
    // handed on.
    bool hasPassword = false;
    qint64 result = 0;
};

// postconferences: (status, zoomuseremail, zoomuserpwd). Status 0, 335305 for
// any refusal, or 2.
struct MeetingCredentials {
    qint64 status = qvresult::kClientFailure;
    QString zoomuseremail;
    QString zoomuserpwd;
};

// putmemberincomings and startyuehuiyi: (status, zoomuseremail, zoomuserpwd,
// host). Status 0, the service's refusal code, or 2.
struct MeetingEntry {
    qint64 status = qvresult::kClientFailure;
    QString zoomuseremail;
    QString zoomuserpwd;
    bool host = false;
};

// (status, envelope): getauthentications, getreservationmembers, getconflogs.
// A failed call leaves the envelope null and the status 2.
struct EnvelopeResult {
    qint64 status = qvresult::kClientFailure;
    ServiceJson envelope;
};

// getorderconflogs: (0, groups, envelope) on success; on a refusal the
// service's code with null groups and envelope; 2 when `result` is missing.
struct OrderConflogs {
    qint64 status = qvresult::kClientFailure;
    ServiceJson groups;
    ServiceJson envelope;
};

// getorgs and getusers: (status, name).
struct AccountName {
    qint64 status = qvresult::kClientFailure;
    QString name;
};

// The meeting service client: class-level operations, no state. Every request
// carries the header `userid` (the current user's id, or the one passed in)
// and `sid`, a new getseqid() ("77" before it for the three account look-ups),
// which replaces the standard request id.
//
// Failure conventions, per operation below:
//   caught  - every failure (no answer, not JSON, a missing member) is printed
//             as "出错" and the error and becomes the code 2;
//   throws  - the failure reaches the caller (std::exception: QvHttpError,
//             ServiceAnswerError, ConstMissingError ...).
class CMTC final : public CMeetBase
{
public:
    static constexpr const char *str_sub_url = "/mtc/v1";

    // --- meetings and joining ---

    // Caught. Looks a meeting number up before joining.
    [[nodiscard]] static ConferenceLookup getconferences(const QString &confid);
    // Caught. Opens an instant meeting on the user's personal meeting number;
    // the dial-in list goes after the China entry.
    [[nodiscard]] static MeetingCredentials postconferences(const QString &confid, const QString &isoffmasvideo,
                                                            const QString &isoffmemvideo, const QString &password,
                                                            const QString &islisten, const QString &isrecord,
                                                            const QString &memtermlimmit, const DialInList &numlist,
                                                            const QString &accid, const QString &accname);
    // Caught. Lets the user into a meeting. The two flags are sent as given:
    // texts "0"/"1" or numbers 0/1.
    [[nodiscard]] static MeetingEntry putmemberincomings(const QString &confid, const QString &name,
                                                         const ServiceJson &isoffmemvideo, const QString &password,
                                                         const ServiceJson &isMute);
    // Tells the service the meeting has started; a failure is dropped (nothing).
    static std::optional<ServiceJson> PutZoomconfstartednotifys(const QString &meetingID);
    // Throws. Ends a meeting.
    static ServiceJson putjiesanhuiyi(const QString &confid);
    // Caught. The current user's history, grouped by date by the service;
    // status 2 and no envelope when the call fails.
    [[nodiscard]] static EnvelopeResult getconflogs();
    // Throws. History with a query of the caller's own ("fields=…", "filter=…").
    [[nodiscard]] static ServiceJson getconflogs1(const QString &fields, const QString &filter, const QString &userid);

    // --- reservations ---

    // Throws. Books a reservation: POST str_sub_url + method ("/reservations").
    static ServiceJson reservations(const ServiceJson &body, const QString &method, const QString &userid);
    // Printed and nothing on failure. `fields` is a query beginning with "?".
    [[nodiscard]] static std::optional<OrderConflogs> getorderconflogs(const QString &fields);
    // Caught. Saves an edited reservation; the result code.
    static qint64 putorderconflogs(const ServiceJson &body);
    // Caught. Deletes a reservation; the result code.
    static qint64 delyuyuehuiyi(const QString &seqid);
    // Caught. Launches a reservation; host is true on success.
    [[nodiscard]] static MeetingEntry startyuehuiyi(const QString &seqid);
    // Throws. Members of a reservation; status 2 when `result` is missing.
    [[nodiscard]] static EnvelopeResult getreservationmembers(const QString &fields);

    // --- accounts and dial-in countries ---

    // Caught. The current user's billing accounts.
    [[nodiscard]] static EnvelopeResult getauthentications();
    // Caught. The organisation's name for an enterprise account id.
    [[nodiscard]] static AccountName getorgs(const QString &aid);
    // Caught. The user's name for a personal account id.
    [[nodiscard]] static AccountName getusers(const QString &aid);
    // Throws. Countries with dial-in numbers.
    [[nodiscard]] static ServiceJson getspnumberinvitelist(const QString &userid);

    // --- conference control (throw) ---
    static ServiceJson PutStartConfMute(const QString &userid, const QString &confid);
    static ServiceJson PutStopConfMute(const QString &userid, const QString &confid);
    static ServiceJson PutStartConfLock(const QString &userid, const QString &confid);
    static ServiceJson PutStopConfLock(const QString &userid, const QString &confid);
    static ServiceJson PutStartConfRecord(const QString &userid, const QString &confid);
    static ServiceJson PutStopConfRecord(const QString &userid, const QString &confid);
    static ServiceJson PutStartConfDraw(const QString &userid, const QString &confid);
    static ServiceJson PutStopConfDraw(const QString &userid, const QString &confid);
    static ServiceJson PutStartConfChat(const QString &userid, const QString &confid);
    static ServiceJson PutStopConfChat(const QString &userid, const QString &confid);

    // --- helpers shared with the meeting forms ---

    // A field of the registry's CURRENT_USER as text (numbers in decimal);
    // throws when there is no current user or no such field.
    [[nodiscard]] static QString currentUserText(const char *field);
    // The query of the current user's reservations, for getorderconflogs.
    [[nodiscard]] static QString ownReservationsQuery();
    // The query of one reservation's members, for getreservationmembers.
    [[nodiscard]] static QString reservationMembersQuery(const QString &seqid);
    // The start (Unix seconds) and the length (minutes) of a reservation
    // record; nothing when missing or out of range (a start before 1970 or
    // after the year 9999, a length of more than a year), which the lists
    // show as a missing value.
    [[nodiscard]] static std::optional<qint64> reservationStart(const ServiceJson &record);
    [[nodiscard]] static std::optional<qint64> reservationMinutes(const ServiceJson &record);
    // An enterprise account id is longer than 9 characters.
    [[nodiscard]] static bool isEnterpriseAccount(const QString &accountId) { return accountId.size() > 9; }
};
