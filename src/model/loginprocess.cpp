#include "loginprocess.h"

#include "base/globalconst.h"
#include "controller/basicdata/interface/contactssync.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QHash>
#include <QSysInfo>
#include <QVariantMap>

#ifdef Q_OS_UNIX
#include <sys/utsname.h>
#endif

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

// Replaces the registry values and remembers them in qv_kv in one transaction.
void storeSession(const QList<QPair<QString, QString>> &values, const QString &autoLogin)
{
    sessionQvsys()->transaction([&](SQLite::Database &) {
        for (const auto &[key, value] : values)
            set_qvkv(key, value);
        set_qvkv(kAutoLogin, autoLogin);
    });
    for (const auto &[key, value] : values) {
        globalconst().remove(key);
        globalconst().set(key, value);
    }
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
    globalconst().remove(kCurrentUser);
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
    static const QStringList keys = {
        QStringLiteral("CURRENT_USER_FRIENDMAIN_VERSION"),
        QStringLiteral("CURRENT_USER_GROUPMAIN_VERSION"),
        QStringLiteral("CURRENT_USER_GROUPMEMBER_VERSION"),
        QStringLiteral("CURRENT_USER_GROUPNOTICE_VERSION"),
        QStringLiteral("CURRENT_USER_ORGENTERPRISE_VERSION"),
        QStringLiteral("CURRENT_USER_ORGMAIN_VERSION"),
        QStringLiteral("CURRENT_USER_ORGMEMBER_VERSION"),
        QStringLiteral("CURRENT_USER_ORGMEMBEREXTERNAL_VERSION"),
        QStringLiteral("CURRENT_USER_ORGMEMBERINFO_VERSION"),
        QStringLiteral("CURRENT_USER_USERSET_VERSION"),
    };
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

QString clientOsCode()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("31");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("32");
#else
    return QStringLiteral("33");
#endif
}

QString clientOsDescription()
{
#ifdef Q_OS_UNIX
    utsname u{};
    if (uname(&u) == 0) {
        return QStringList{QString::fromLocal8Bit(u.sysname), QString::fromLocal8Bit(u.release),
                           QString::fromLocal8Bit(u.version)}
            .join(QLatin1Char('-'));
    }
#endif
    return QStringList{QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::productVersion()}.join(
        QLatin1Char('-'));
}

QString webSiteUrl()
{
    QString base = globalconst().text(QStringLiteral("QV_WEB_URL"));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString webPageUrl(const QString &path) { return webSiteUrl() + path; }

void set_session_const(const LoginJson &answer)
{
    const auto values = sessionValues(answer, {{kUserId, "userid"}, {kUtel, "utel"}, {kSessionId, "id"},
                                               {kExpireAt, "expireat"}});
    storeSession(values, QStringLiteral("Y"));
}

void set_user_const(const LoginJson &answer) { replaceCurrentUser(userRecord(answer)); }

std::optional<QString> auto_login()
{
    const QString error = QStringLiteral("error");
    try {
        LoginJson body = LoginJson::object();
        body["machineid"] = toStd(globalconst().text(QStringLiteral("MACHINEID")));
        body["expireat"] = toStd(requestedExpiry());
        body["apptoken"] = "";
        const LoginJson refreshed =
            CQvHttp::put_json(globalconst().text(QStringLiteral("SSO_SESSIONS_URL")) + QStringLiteral("/refresh"), body);
        if (resultCode(refreshed) != qvresult::kSuccess)
            return error;
        set_session_const(refreshed);

        const LoginJson user = CQvHttp::get_json(globalconst().text(QStringLiteral("SSO_USERS_URL"))
                                                 + QLatin1Char('/') + globalconst().text(kUserId));
        if (resultCode(user) != qvresult::kSuccess)
            return error;
        set_user_const(user);
    } catch (const std::exception &e) {
        reportServiceError(e);
        return error;
    }
    return std::nullopt;
}

void get_syncdata_after_login()
{
    ensureContactsLocks();
    for (const QString &key : contactsVersionKeys()) {
        const std::optional<QString> stored = get_userkv(key);
        if (!stored || stored->isEmpty()) {
            globalconst().set(key, qint64(0));
            set_userkv(key, 0);
        }
        // Three keys have no synchronisation of their own; they are only created.
        for (const ContactsSyncStep &step : contactsSyncSteps()) {
            if (key == QLatin1String(step.versionKey))
                step.synchronise();
        }
    }
}

QString init_login_process()
{
    const QString login = QStringLiteral("login");
    ensureContactsLocks();
    get_allqvkv_to_const();
    if (!mayRefresh())
        return login;
    if (auto_login())
        return login;
    init_db_user();
    get_syncdata_after_login();
    return QStringLiteral("main");
}

void applySignInAnswer(const LoginJson &answer, bool autoLogin)
{
    const auto userId = sessionValues(answer, {{kUserId, "id"}});
    const auto rest = sessionValues(answer, {{kUtel, "utel"}, {kSessionId, "sessionid"}, {kExpireAt, "expireat"}});
    const QVariantMap record = userRecord(answer);
    if (!isSafeUserId(userId.front().second))
        throw DbOpenError("the user id cannot name a folder");

    // The user id first: the user's database is named after it.
    globalconst().remove(kUserId);
    globalconst().set(kUserId, userId.front().second);
    set_qvkv(kUserId, userId.front().second);
    init_db_user();
    storeSession(rest, autoLogin ? QStringLiteral("Y") : QStringLiteral("N"));
    replaceCurrentUser(record);
}
