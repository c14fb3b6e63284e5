#include "loginprocess.h"

#include "base/globalconst.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"
#include "model/basicdata/synccollections.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QHash>
#include <QVariantMap>

#include <chrono>
#include <mutex>

namespace {

const QString kUserId = QStringLiteral("CURRENT_USER_USERID");
const QString kUtel = QStringLiteral("CURRENT_USER_UTEL");
const QString kSessionId = QStringLiteral("CURRENT_USER_SESSIONID");
const QString kExpireAt = QStringLiteral("CURRENT_USER_EXPIREAT");
const QString kAutoLogin = QStringLiteral("CURRENT_USER_AUTOLOGIN");
const QString kCurrentUser = QStringLiteral("CURRENT_USER");

// A session value pair: the registry key and the answer member it comes from.
struct SessionField {
    const QString &key;
    const char *member;
};

// Reads every wanted member of the first record as text before anything is
// changed, so that a short or malformed answer leaves the session as it was.
QList<QPair<QString, QString>> sessionValues(const LoginJson &answer, std::initializer_list<SessionField> fields)
{
    const LoginJson &record = firstRecord(answer);
    if (!record.is_object())
        throw ServiceAnswerError("the first record is not a map");
    QList<QPair<QString, QString>> values;
    for (const SessionField &f : fields) {
        if (!record.contains(f.member) || record.at(f.member).is_null())
            throw ServiceAnswerError(std::string("the answer has no \"") + f.member + "\"");
        const QString text = memberText(record, f.member);
        if (text.isEmpty())
            throw ServiceAnswerError(std::string("\"") + f.member + "\" is empty");
        values.push_back({f.key, text});
    }
    return values;
}

// The session id goes into every request's cookie: a line break or another
// control character in it would break every request after it.
void requireSendableSession(const QList<QPair<QString, QString>> &values)
{
    for (const auto &[key, value] : values) {
        if (key != kSessionId)
            continue;
        for (const QChar c : value) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw ServiceAnswerError("the session id holds a control character");
        }
    }
}

// Replaces the registry values and remembers them in qv_kv in one transaction.
void storeSession(const QList<QPair<QString, QString>> &values, const QString &autoLogin)
{
    sessionQvsys()->transaction([&](SQLite::Database &) {
        for (const auto &[key, value] : values)
            set_qvkv(key, value);
        set_qvkv(kAutoLogin, autoLogin);
    });
    // Replaced in place, never removed first: the login window may read them
    // on the GUI thread while a refresh stores them on its own.
    for (const auto &[key, value] : values)
        globalconst().set(key, value);
}

QVariant toVariant(const LoginJson &v)
{
    if (v.is_string())
        return fromStd(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_unsigned())
        return QVariant::fromValue(v.get<quint64>());
    if (v.is_number_integer())
        return QVariant::fromValue(v.get<qint64>());
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_array()) {
        QVariantList list;
        for (const LoginJson &item : v)
            list.push_back(toVariant(item));
        return list;
    }
    if (v.is_object()) {
        QVariantMap map;
        for (auto it = v.begin(); it != v.end(); ++it)
            map.insert(fromStd(it.key()), toVariant(it.value()));
        return map;
    }
    return {};
}

// The record as a map with its password emptied; the record is checked first.
QVariantMap userRecord(const LoginJson &answer)
{
    const LoginJson &record = firstRecord(answer);
    if (!record.is_object())
        throw ServiceAnswerError("the user record is not a map");
    QVariantMap map = toVariant(record).toMap();
    map.insert(QStringLiteral("password"), QString());
    return map;
}

void replaceCurrentUser(const QVariantMap &record)
{
    globalconst().set(kCurrentUser, record);
}

// True when the remembered session may be refreshed: automatic sign-in is
// remembered and the session is valid for more than one more hour. A missing
// or unreadable expiry counts as no session.
bool mayRefresh()
{
    if (!globalconst().has(kAutoLogin) || globalconst().text(kAutoLogin) != QLatin1String("Y"))
        return false;
    if (!globalconst().has(kExpireAt))
        return false;
    QvMoment expiry;
    try {
        expiry = parseMoment(globalconst().text(kExpireAt), STR_TIME_FORMAT_19);
    } catch (const std::exception &) {
        return false;
    }
    return now() + std::chrono::hours(1) <= expiry;
}

} // namespace

const QStringList &contactsVersionKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const contactsync::VersionSlot &slot : contactsync::versionSlots())
            list << slot.key;
        return list;
    }();
    return keys;
}

const QStringList &contactsLockNames()
{
    static const QStringList names = {
        QStringLiteral("LOCK_USERSET"),  QStringLiteral("LOCK_FRIENDMAIN"), QStringLiteral("LOCK_GROUPMAIN"),
        QStringLiteral("LOCK_GROUPMEMBER"), QStringLiteral("LOCK_ORGMAIN"), QStringLiteral("LOCK_ORGMEMBER"),
        QStringLiteral("LOCK_ORGMEMBERINFO"),
    };
    return names;
}

void ensureContactsLocks()
{
    for (const QString &name : contactsLockNames()) {
        if (!globalconst().has(name))
            globalconst().set(name, QVariant::fromValue(std::make_shared<std::mutex>()));
    }
}

QString requestedExpiry()
{
    const qint64 days = globalconst().number(QStringLiteral("SSO_LOGIN_EXPIRE"));
    return get_datetime_19(seconds_add(now(), days * 86400));
}

void set_session_const(const LoginJson &answer)
{
    const auto values = sessionValues(answer, {{kUserId, "userid"}, {kUtel, "utel"}, {kSessionId, "id"},
                                               {kExpireAt, "expireat"}});
    // The same rule as at sign-in: the id names the user's folder and goes into addresses.
    if (!isSafeUserId(values.front().second))
        throw ServiceAnswerError("the user id of the refreshed session is not a plain name");
    requireSendableSession(values);
    storeSession(values, QStringLiteral("Y"));
}

void set_user_const(const LoginJson &answer) { replaceCurrentUser(userRecord(answer)); }

std::optional<QString> auto_login()
{
    if (refreshRememberedSession().outcome == SessionRefresh::Refreshed)
        return std::nullopt;
    return QStringLiteral("error");
}

SessionRefresh refreshRememberedSession()
{
    try {
        LoginJson body = LoginJson::object();
        body["machineid"] = toStd(globalconst().text(QStringLiteral("MACHINEID")));
        body["expireat"] = toStd(requestedExpiry());
        body["apptoken"] = "";
        const LoginJson refreshed =
            CQvHttp::put_json(globalconst().text(QStringLiteral("SSO_SESSIONS_URL")) + QStringLiteral("/refresh"), body);
        if (const qint64 code = resultCode(refreshed); code != qvresult::kSuccess) {
            reportServiceRefusal(registryPath("SSO_SESSIONS_URL") + QStringLiteral("/refresh"), code);
            return {SessionRefresh::Refused, code};
        }
        set_session_const(refreshed);

        const LoginJson user = CQvHttp::get_json(globalconst().text(QStringLiteral("SSO_USERS_URL"))
                                                 + QLatin1Char('/') + globalconst().text(kUserId));
        if (const qint64 code = resultCode(user); code != qvresult::kSuccess) {
            reportServiceRefusal(registryPath("SSO_USERS_URL"), code);
            return {SessionRefresh::Refused, code};
        }
        set_user_const(user);
    } catch (const std::exception &e) {
        reportServiceError(e);
        return {SessionRefresh::Failed, 0};
    }
    return {SessionRefresh::Refreshed, 0};
}

void get_syncdata_after_login(const SyncRunner &synchronise)
{
    ensureContactsLocks();
    for (const contactsync::VersionSlot &slot : contactsync::versionSlots()) {
        const std::optional<QString> stored = get_userkv(slot.key);
        if (!stored || stored->isEmpty()) {
            globalconst().set(slot.key, qint64(0));
            set_userkv(slot.key, 0);
        }
        // Three keys have no synchronisation of their own; they are only created.
        if (slot.collection)
            synchronise(*slot.collection);
    }
}

bool load_remembered_session()
{
    ensureContactsLocks();
    get_allqvkv_to_const();
    return mayRefresh();
}

QString init_login_process(const SyncRunner &synchronise)
{
    const QString login = QStringLiteral("login");
    if (!load_remembered_session())
        return login;
    if (auto_login())
        return login;
    init_db_user();
    get_syncdata_after_login(synchronise);
    return QStringLiteral("main");
}

void applySignInAnswer(const LoginJson &answer, bool autoLogin)
{
    const auto userId = sessionValues(answer, {{kUserId, "id"}});
    const auto rest = sessionValues(answer, {{kUtel, "utel"}, {kSessionId, "sessionid"}, {kExpireAt, "expireat"}});
    const QVariantMap record = userRecord(answer);
    requireSendableSession(rest);
    if (!isSafeUserId(userId.front().second))
        throw DbOpenError("the user id cannot name a folder");

    // The user id first: the user's database is named after it.
    globalconst().set(kUserId, userId.front().second);
    set_qvkv(kUserId, userId.front().second);
    init_db_user();
    storeSession(rest, autoLogin ? QStringLiteral("Y") : QStringLiteral("N"));
    replaceCurrentUser(record);
}
