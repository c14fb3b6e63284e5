/*
 * Turns meeting operations into HTTP calls on the service and reads the JSON envelopes that come
 * back. A typical call takes the user id from CURRENT_USER, builds headers, path and query or
 * body, and checks the result code before it trusts a record. Work wrapped in guardedOr turns an
 * exception from any step inside, the user look-up included, into the default status 2; unwrapped
 * calls let it through. Reservation changes are announced through ReservationEvents only after the
 * service reports success.
 */
#include "cmtc.h"

#include "base/globalconst.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/interface/reservationevents.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"

#include <QVariant>
#include <QVariantMap>

#include <cmath>

namespace
{

using Json = ServiceJson;

// The two meeting headers. The account look-ups mark their sequence id with "77".
HttpHeaders meetingHeaders(const QString &userid, bool accountLookup = false)
{
    // Every call draws a new sequence id. The mark is joined on as text, so 123 goes out as
    // "77123" for an account look-up.
    const QString sid = accountLookup ? QStringLiteral("77") + fMeetInterface::getseqid() : fMeetInterface::getseqid();
    return {{QStringLiteral("userid"), userid}, {QStringLiteral("sid"), sid}};
}

QString currentUserId()
{
    // Throws without a signed-in user: inside a guard that becomes the failure value, elsewhere it
    // reaches the caller before a request is sent.
    return CMTC::currentUserText("id");
}

QString compactFilter(const ServiceFilter &filter)
{
    // The spelling decides the text that is sent. ownReservationsQuery uses a different one, so it
    // can't simply be switched to this helper.
    return filter.toText(ServiceFilter::Spelling::Compact);
}

// Answers the caller relies on must be envelopes. CQvHttp hands back a body
// that is not JSON as a JSON text.
const Json &requireEnvelope(const Json &answer)
{
    if (!answer.is_object())
        throw ServiceAnswerError("the answer is not a JSON map");
    // Hands back the reference it was given, so a temporary argument has to be copied within the
    // same statement. The operations do that by returning ServiceJson by value.
    return answer;
}

// "result" when the envelope has one, else 2. Not JSON at all still fails.
qint64 resultOr2(const Json &answer)
{
    // Without this check a text or a list would look like a missing "result" and read as 2.
    // getorderconflogs and getreservationmembers keep the two apart: the first returns nothing and
    // the second throws when the answer is no map.
    requireEnvelope(answer);
    return answer.contains("result") ? resultCode(answer) : qvresult::kClientFailure;
}

// A member that must be present (it may be empty).
QString requiredText(const Json &record, const char *name)
{
    // An absent key throws, so the guarded callers report 2 rather than success with blank
    // credentials.
    if (!record.is_object() || !record.contains(name))
        throw ServiceAnswerError(std::string("the answer has no \"") + name + "\"");
    return memberText(record, name);
}

Json confidBody(const QString &confid)
{
    Json body = Json::object();
    body["confid"] = toStd(confid);
    return body;
}

// The engine account of an answer's first record.
void readEngineAccount(const Json &answer, QString &email, QString &password)
{
    // If zoomuserpwd is missing, the exception comes after email was already written. The callers
    // run under guardedOr, which then returns its fallback and not the half-filled struct.
    const Json &record = firstRecord(answer);
    email = requiredText(record, "zoomuseremail");
    password = requiredText(record, "zoomuserpwd");
}

// Shared by the ten switches at the end: "/conflocks" becomes "/mtc/v1/conflocks". Only the shape
// of the answer is checked, so a refusal comes back as an ordinary envelope and the caller has to
// read its result.
Json conferenceControl(const char *resource, const QString &userid, const QString &confid)
{
    const QString url = QLatin1String(CMTC::str_sub_url) + QLatin1String(resource);
    return requireEnvelope(CQvHttp::put_json(url, confidBody(confid), meetingHeaders(userid)));
}

// getorgs and getusers: the name member of the first record when the service
// counts at least one.
AccountName accountName(const char *registryKey, const QString &aid, const char *nameMember,
                        const QList<QPair<QString, QString>> &query = {})
{
    return guardedOr(AccountName(), [&] {
        AccountName name;
        const QString url = withQuery(registryPath(registryKey) + QLatin1Char('/') + pathSegment(aid), query);
        const Json answer = CQvHttp::get_json(url, meetingHeaders(currentUserId(), true));
        // With a count of 0 the status keeps its default 2 and the name stays empty, just as after
        // a failed call.
        if (totalElements(answer) > 0) {
            name.status = resultCode(answer);
            const Json &data = dataList(answer);
            // A positive count doesn't prove that this answer holds records, and front() on an
            // empty list is undefined. The name is read whatever the status says, so callers
            // should look at the status first.
            if (!data.empty())
                name.name = memberText(data.front(), nameMember);
        }
        return name;
    });
}

} // namespace

// These four are static, so a subclass can only hide them, not override them. CMTC defines none of
// them, so CMTC::_create also ends here and throws.
ServiceJson CMeetBase::_create(const ServiceJson &)
{
    throw std::logic_error("must_rewrite_in_sub_class");
}

ServiceJson CMeetBase::_delete(const ServiceJson &)
{
    throw std::logic_error("must_rewrite_in_sub_class");
}

ServiceJson CMeetBase::_update(const ServiceJson &)
{
    throw std::logic_error("must_rewrite_in_sub_class");
}

ServiceJson CMeetBase::_query(const ServiceJson &)
{
    throw std::logic_error("must_rewrite_in_sub_class");
}

QString CMTC::currentUserText(const char *field)
{
    // toMap() gives an empty map for a value that isn't a map, so that case ends in the exception
    // below as well.
    const QVariantMap user = globalconst().get(QStringLiteral("CURRENT_USER")).toMap();
    const auto found = user.constFind(QLatin1String(field));
    if (found == user.constEnd())
        throw ServiceAnswerError(std::string("the current user has no \"") + field + "\"");
    const QVariant &value = found.value();
    // A number that went through a floating-point type still reads as an integer.
    if (value.userType() == QMetaType::Double) {
        // Below 9.0e15 a double holds every whole number exactly and the cast to qint64 fits.
        // 12345678.0 gives "12345678", with no risk of an exponent form; 1.5, NaN and infinity
        // fail the test and take the plain conversion.
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
    }
    // A field that is present but null gives an empty text here; only an absent one throws.
    return value.toString();
}

QString CMTC::ownReservationsQuery()
{
    // getorderconflogs compares its argument with this exact text to recognise the full listing.
    // Forms should therefore call this method and not write the query themselves, or the listing
    // won't be announced.
    const ServiceFilter filter = ServiceFilter().whereAll(
        {{QStringLiteral("userid"), currentUserId()}, {QStringLiteral("dataset"), QStringLiteral("list")}});
    return withQuery(QString(), {{QStringLiteral("filter"), filter.toText(ServiceFilter::Spelling::FirstNameSpaced)}});
}

QString CMTC::reservationMembersQuery(const QString &seqid)
{
    // The empty path leaves just the query part, which getreservationmembers appends to its
    // registry path.
    return withQuery(QString(), {{QStringLiteral("filter"),
                                  compactFilter(ServiceFilter().where(QStringLiteral("confseqid"), seqid))}});
}

std::optional<qint64> CMTC::reservationStart(const ServiceJson &record)
{
    constexpr qint64 kLastSecondOf9999 = 253402300799;
    return rangedWholeMember(record, "timestamp", 0, kLastSecondOf9999);
}

std::optional<qint64> CMTC::reservationMinutes(const ServiceJson &record)
{
    // 366 days, or 527040 minutes, so that a leap year still fits.
    constexpr qint64 kMinutesOfAYear = 366 * 24 * 60;
    return rangedWholeMember(record, "duration", 0, kMinutesOfAYear);
}

// --- meetings and joining ---

ConferenceLookup CMTC::getconferences(const QString &confid)
{
    return guardedOr(ConferenceLookup(), [&] {
        ConferenceLookup lookup;
        // Asks for just the two members read below; reading another one means adding it to
        // "fields".
        const QString url = withQuery(
            registryPath("MTC_CONFERENCES_URL"),
            {{QStringLiteral("filter"), compactFilter(ServiceFilter().where(QStringLiteral("confid"), confid))},
             {QStringLiteral("fields"), QStringLiteral("password,accid")}});
        const Json answer = CQvHttp::get_json(url, meetingHeaders(currentUserId()));
        const qint64 result = resultCode(answer);
        // A refusal is settled before the data is touched, and the service's own code is kept
        // beside the status.
        if (result != qvresult::kSuccess) {
            lookup.status = ConferenceLookup::Refused;
            lookup.result = result;
            return lookup;
        }
        const Json &data = dataList(answer);
        // A record without a password member (null counts as none) names no meeting.
        const Json *first = data.empty() ? nullptr : &data.front();
        // The order of the tests matters: at() throws on a missing key and is reached only after
        // contains() has found it.
        const bool named =
            first && first->is_object() && first->contains("password") && !first->at("password").is_null();
        if (!named) {
            lookup.status = ConferenceLookup::NoSuchMeeting;
            return lookup;
        }
        const Json &record = data.front();
        const QString accid = memberText(record, "accid");
        // Tested before the account kind, because an empty id has 0 characters and would otherwise
        // pass for a personal account. An id of 9 characters is personal, one of 10 is enterprise.
        if (accid.isEmpty()) {
            lookup.status = ConferenceLookup::Failed;
        } else if (!isEnterpriseAccount(accid)) {
            lookup.status = ConferenceLookup::PersonalAccount;
        } else {
            lookup.status = ConferenceLookup::Open;
            // Filled for Open only; with another status, false says nothing about a password.
            lookup.hasPassword = !memberText(record, "password").isEmpty();
        }
        return lookup;
    });
}

MeetingCredentials CMTC::postconferences(const QString &confid, const QString &isoffmasvideo,
                                         const QString &isoffmemvideo, const QString &password, const QString &islisten,
                                         const QString &isrecord, const QString &memtermlimmit,
                                         const DialInList &numlist, const QString &accid, const QString &accname)
{
    return guardedOr(MeetingCredentials(), [&] {
        MeetingCredentials credentials;
        // Read once, so the header and the body name the same user.
        const QString userid = currentUserId();
        Json body = Json::object();
        body["confid"] = toStd(confid);
        body["accid"] = toStd(accid);
        body["accname"] = toStd(accname);
        body["userid"] = toStd(userid);
        // The user's fields are read before the request goes out, so a missing utel or username
        // ends in status 2 with no meeting created.
        body["usertel"] = toStd(currentUserText("utel"));
        body["theme"] = "";
        body["username"] = toStd(currentUserText("username"));
        body["isrecord"] = toStd(isrecord);
        body["conftype"] = "1";
        body["isoffmasvideo"] = toStd(isoffmasvideo);
        body["memtermlimmit"] = toStd(memtermlimmit);
        body["isoffmemvideo"] = toStd(isoffmemvideo);
        body["password"] = toStd(password);
        body["islisten"] = toStd(islisten);
        body["vlayout"] = "vas";
        // Empty at creation; the user is let in separately through putmemberincomings.
        body["memlist"] = Json::array();
        body["spnumber"] = MeetingOptions::dialInWire(numlist);

        const Json answer = CQvHttp::post_json(registryPath("MTC_CONFERENCES_URL"), body, meetingHeaders(userid));
        // Whatever the service's reason, the form has one message for it.
        if (resultCode(answer) != qvresult::kSuccess) {
            credentials.status = qvresult::kMeetingRefused;
            return credentials;
        }
        // Credentials are read only after a success, and a record without them turns the whole
        // call into status 2 although the service has accepted the meeting.
        readEngineAccount(answer, credentials.zoomuseremail, credentials.zoomuserpwd);
        credentials.status = qvresult::kSuccess;
        return credentials;
    });
}

MeetingEntry CMTC::putmemberincomings(const QString &confid, const QString &name, const ServiceJson &isoffmemvideo,
                                      const QString &password, const ServiceJson &isMute)
{
    return guardedOr(MeetingEntry(), [&] {
        MeetingEntry entry;
        const QString userid = currentUserId();
        Json member = Json::object();
        member["userid"] = toStd(userid);
        member["usertel"] = toStd(currentUserText("utel"));
        // The name is the caller's choice and need not be the username held in CURRENT_USER.
        member["username"] = toStd(name);

        Json body = Json::object();
        body["confid"] = toStd(confid);
        body["password"] = toStd(password);
        body["islisten"] = isMute;
        body["isoffvideodevice"] = isoffmemvideo;
        // Json::array makes a list even of one entry; plain braces around a single value could
        // yield the object itself.
        body["memlist"] = Json::array({member});

        const Json answer = CQvHttp::put_json(registryPath("MTC_MEMBERINCOMINGS_URL"), body, meetingHeaders(userid));
        const qint64 result = resultCode(answer);
        if (result != qvresult::kSuccess) {
            // Unlike postconferences, this keeps the service's code, so the caller can tell one
            // refusal from another.
            entry.status = result;
            return entry;
        }
        readEngineAccount(answer, entry.zoomuseremail, entry.zoomuserpwd);
        // The user is host exactly when the record's createuid is the user's own id, so entering
        // someone else's meeting gives false.
        entry.host = recordId(firstRecord(answer), "createuid") == userid;
        entry.status = qvresult::kSuccess;
        return entry;
    });
}

std::optional<ServiceJson> CMTC::PutZoomconfstartednotifys(const QString &meetingID)
{
    // Uses its own catch because a failure here is dropped without being printed. A returned value
    // means only that an envelope arrived; its result isn't checked.
    try {
        return requireEnvelope(CQvHttp::put_json(registryPath("MTC_ZOOMCONFSTARTEDNOTIFYS_URL"), confidBody(meetingID),
                                                 meetingHeaders(currentUserId())));
    } catch (const std::exception &) {
        // Only a notice: nothing waits for it.
        return std::nullopt;
    }
}

ServiceJson CMTC::putjiesanhuiyi(const QString &confid)
{
    // A refusal is no exception here: the envelope comes back with its code, and the caller must
    // read it before treating the meeting as ended.
    return requireEnvelope(CQvHttp::put_json(registryPath("MTC_ZOOMCONFRELEASEDNOTIFY_URL"), confidBody(confid),
                                             meetingHeaders(currentUserId())));
}

EnvelopeResult CMTC::getconflogs()
{
    return guardedOr(EnvelopeResult(), [] {
        EnvelopeResult logs;
        const QString userid = currentUserId();
        const ServiceFilter filter = ServiceFilter().whereAll({{QStringLiteral("dataset"), QStringLiteral("list")},
                                                               {QStringLiteral("userid"), userid},
                                                               {QStringLiteral("details"), QStringLiteral("create")}});
        // One page of at most 500 rows is requested and no second page follows.
        const QString url =
            withQuery(registryPath("MTC_CONFLOGS_URL"), {{QStringLiteral("pageindex"), QStringLiteral("1")},
                                                         {QStringLiteral("rowcount"), QStringLiteral("500")},
                                                         {QStringLiteral("filter"), compactFilter(filter)}});
        Json answer = CQvHttp::get_json(url, meetingHeaders(userid));
        // Taken before the move, which leaves answer unusable. A refusal keeps its envelope too,
        // so a filled envelope is no sign of success.
        logs.status = resultCode(answer);
        logs.envelope = std::move(answer);
        return logs;
    });
}

ServiceJson CMTC::getconflogs1(const QString &fields, const QString &filter, const QString &userid)
{
    // The caller hands its query pieces as written ("fields=theme,confid").
    QList<QPair<QString, QString>> query;
    // An empty piece means the caller has nothing to ask there, and it is left out of the query.
    for (const QString &piece : {fields, filter}) {
        if (piece.isEmpty())
            continue;
        const int equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw QvHttpError(FailureKind::LocalRefusal,
                              "every query piece needs exactly one \"=\"; the request was not sent");
        // "fields=theme,confid" becomes the name "fields" and the value "theme,confid"; withQuery
        // joins the pairs again.
        query.append({piece.left(equals), piece.mid(equals + 1)});
    }
    const QString url =
        query.isEmpty() ? QString::fromLatin1(str_sub_url) : withQuery(QStringLiteral("/mtc/v1/conflogs"), query);
    return requireEnvelope(CQvHttp::get_json(url, meetingHeaders(userid)));
}

// --- reservations ---

ServiceJson CMTC::reservations(const ServiceJson &body, const QString &method, const QString &userid)
{
    // No guard, so a failed request skips the announcement and reaches the caller. An envelope
    // without "result" is returned as it is, also unannounced.
    ServiceJson answer =
        requireEnvelope(CQvHttp::post_json(QLatin1String(str_sub_url) + method, body, meetingHeaders(userid)));
    if (answer.contains("result") && resultCode(answer) == qvresult::kSuccess)
        ReservationEvents::instance().announceChanged();
    return answer;
}

std::optional<OrderConflogs> CMTC::getorderconflogs(const QString &fields)
{
    // A thrown failure gives an empty optional, while a refusal gives a filled one with a non-zero
    // status. Callers have to test both.
    return guarded([&] {
        Json answer = CQvHttp::get_json(registryPath("MTC_RESERVATION_URL") + fields, meetingHeaders(currentUserId()));
        OrderConflogs orders;
        orders.status = resultOr2(answer);
        if (orders.status != qvresult::kSuccess)
            return orders;
        // Grouping needs the whole answer, so it comes before the move below.
        orders.groups = fMeetInterface::fenzu(answer);
        // For the user's own query the envelope must also hold "data": at() throws otherwise, and
        // the whole call then returns nothing.
        orders.envelope = std::move(answer);
        // Only the query of all the user's reservations gives the whole list.
        if (fields == ownReservationsQuery())
            ReservationEvents::instance().announceListing(orders.envelope.at("data"));
        return orders;
    });
}

qint64 CMTC::putorderconflogs(const ServiceJson &body)
{
    // Only the request is guarded. The announcement below stays outside, so an exception from it
    // can't turn a saved edit into code 2.
    const qint64 result = guardedOr(qvresult::kClientFailure, [&] {
        return resultOr2(CQvHttp::put_json(registryPath("MTC_RESERVATION_URL"), body, meetingHeaders(currentUserId())));
    });
    if (result == qvresult::kSuccess)
        ReservationEvents::instance().announceChanged();
    return result;
}

qint64 CMTC::delyuyuehuiyi(const QString &seqid)
{
    // 2 also covers a request that got no answer, so the reservation may be gone although nothing
    // was announced.
    const qint64 result = guardedOr(qvresult::kClientFailure, [&] {
        return resultOr2(CQvHttp::delete_json(registryPath("MTC_RESERVATION_URL") + QLatin1Char('/') + pathSegment(seqid), nullptr,
                                              meetingHeaders(currentUserId())));
    });
    if (result == qvresult::kSuccess)
        ReservationEvents::instance().announceDeleted(seqid);
    return result;
}

MeetingEntry CMTC::startyuehuiyi(const QString &seqid)
{
    return guardedOr(MeetingEntry(), [&] {
        MeetingEntry entry;
        const QString url = registryPath("MTC_RESERVATIONLAUNCHS_URL") + QLatin1Char('/') + pathSegment(seqid);
        // The service takes the launch path itself, as one JSON text, for body.
        const Json answer = CQvHttp::post_json(url, Json(toStd(url)), meetingHeaders(currentUserId()));
        const qint64 result = resultCode(answer);
        if (result != qvresult::kSuccess) {
            entry.status = result;
            return entry;
        }
        readEngineAccount(answer, entry.zoomuseremail, entry.zoomuserpwd);
        // There is no createuid comparison as in putmemberincomings; a successful launch itself
        // makes the user host.
        entry.host = true;
        entry.status = qvresult::kSuccess;
        return entry;
    });
}

EnvelopeResult CMTC::getreservationmembers(const QString &fields)
{
    EnvelopeResult members;
    // Filled before the status is known, so a refused or result-less answer still carries its
    // envelope. With no guard, a failed request throws instead.
    members.envelope =
        CQvHttp::get_json(registryPath("MTC_RESERVATIONMEMBERS_URL") + fields, meetingHeaders(currentUserId()));
    members.status = resultOr2(members.envelope);
    return members;
}

// --- accounts and dial-in countries ---

EnvelopeResult CMTC::getauthentications()
{
    return guardedOr(EnvelopeResult(), [] {
        EnvelopeResult accounts;
        const QString userid = currentUserId();
        // The same id goes into the query and the header, and the look-up flag marks the sequence
        // id.
        Json answer = CQvHttp::get_json(withQuery(registryPath("AAA_AUTHENTICATIONS_URL"), {{QStringLiteral("uid"), userid}}),
                                        meetingHeaders(userid, true));
        accounts.status = resultCode(answer);
        accounts.envelope = std::move(answer);
        return accounts;
    });
}

// Meant for ids of 10 or more characters, shorter ones belonging to getusers. Neither method
// checks this, so the caller chooses with isEnterpriseAccount.
AccountName CMTC::getorgs(const QString &aid)
{
    return accountName("ORG_ORG_URL", aid, "orgname");
}

AccountName CMTC::getusers(const QString &aid)
{
    // Limits the answer to the one member that accountName reads.
    return accountName("ZSSO_USERS_URL", aid, "username", {{QStringLiteral("fields"), QStringLiteral("username")}});
}

ServiceJson CMTC::getspnumberinvitelist(const QString &userid)
{
    // The result code isn't checked, so the caller must do so before using the countries.
    return requireEnvelope(CQvHttp::get_json(
        withQuery(QStringLiteral("/mtc/v1/spnumberinvitelist"), {{QStringLiteral("fields"), QStringLiteral("all")}}),
        meetingHeaders(userid)));
}

// --- conference control ---

ServiceJson CMTC::PutStartConfMute(const QString &userid, const QString &confid)
{
    return conferenceControl("/conflistens", userid, confid);
}

ServiceJson CMTC::PutStopConfMute(const QString &userid, const QString &confid)
{
    return conferenceControl("/confcancellistens", userid, confid);
}

ServiceJson CMTC::PutStartConfLock(const QString &userid, const QString &confid)
{
    return conferenceControl("/conflocks", userid, confid);
}

ServiceJson CMTC::PutStopConfLock(const QString &userid, const QString &confid)
{
    return conferenceControl("/confcancellocks", userid, confid);
}

ServiceJson CMTC::PutStartConfRecord(const QString &userid, const QString &confid)
{
    return conferenceControl("/confrecords", userid, confid);
}

ServiceJson CMTC::PutStopConfRecord(const QString &userid, const QString &confid)
{
    return conferenceControl("/confcancelrecords", userid, confid);
}

// For drawing and chat, Start permits and Stop forbids, which is why these paths don't follow the
// "cancel" pattern of the pairs above.
ServiceJson CMTC::PutStartConfDraw(const QString &userid, const QString &confid)
{
    return conferenceControl("/confpermitpaints", userid, confid);
}

ServiceJson CMTC::PutStopConfDraw(const QString &userid, const QString &confid)
{
    return conferenceControl("/confforbidpaints", userid, confid);
}

ServiceJson CMTC::PutStartConfChat(const QString &userid, const QString &confid)
{
    return conferenceControl("/confpermittextchats", userid, confid);
}

ServiceJson CMTC::PutStopConfChat(const QString &userid, const QString &confid)
{
    return conferenceControl("/confforbidtextchats", userid, confid);
}
