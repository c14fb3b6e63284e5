/*
 * Holds the process-wide table of named settings and the built-in values it starts with. The first
 * call of instance() builds the registry and fills it through addBuiltins(); afterwards reads hand
 * out copies and writes replace entries, both under m_guard. text() and number() go through get(),
 * so a missing name surfaces there as ConstMissingError, while textOr() answers with its fallback.
 * The mutex is not recursive: code that already holds it must work on m_values directly and not
 * through the public methods.
 */
#include "globalconst.h"

namespace {

QString quotedMessage(const char *format, const QString &name)
{
    return QString::fromUtf8(format).arg(name);
}

// Fills a map it is given and takes no lock, so the constructor and resetToBuiltins() can share
// it. Inserting replaces an entry of the same name and leaves other names alone.
void addBuiltins(QVariantMap &m)
{
    m.insert(QStringLiteral("DB_PIC"), QStringLiteral("./data/qvpic"));
    m.insert(QStringLiteral("DB_QVSYS"), QStringLiteral("./data/qvsys.db"));
    m.insert(QStringLiteral("DB_QVUDATA"), QStringLiteral("./data/u%s/qvudata.db"));
    m.insert(QStringLiteral("QV_SERVER"), QString::fromUtf8(qvdefaults::kServerUrl));
    m.insert(QStringLiteral("QV_DEV_SERVER"), QString::fromUtf8(qvdefaults::kDevServerUrl));
    // The qint64 wrapper fixes the stored type as LongLong, one of the types number() accepts.
    m.insert(QStringLiteral("MAX_FILE_SIZE"), qint64(20971520));
    m.insert(QStringLiteral("FILE_SEGMENT_SIZE"), qint64(20971520));
    m.insert(QStringLiteral("SSO_LOGIN_EXPIRE"), qint64(7));
    m.insert(QStringLiteral("MTC_ISZOOM"), true);
    // The local chat peer (always on 127.0.0.1).
    m.insert(QStringLiteral("QV_CHAT_PORT"), 6666);
    m.insert(QStringLiteral("ZOOM_URL"), QString::fromUtf8(qvdefaults::kZoomUrl));
    m.insert(QStringLiteral("QV_WEB_URL"), QString::fromUtf8(qvdefaults::kWebUrl));
    m.insert(QStringLiteral("JOINOK"), QStringLiteral("101"));
    m.insert(QStringLiteral("MEETINGEND"), QStringLiteral("102"));
    m.insert(QStringLiteral("MYHOST"), QStringLiteral("103"));
    m.insert(QStringLiteral("WAITHOSTIN"), QStringLiteral("105"));

    // Paths are stored exactly as written, some with a leading slash and some without; nothing
    // here joins them to a server address.
    static const char *const paths[][2] = {
        {"SSO_RANDOMCODES_URL", "sso/v1/randomcodes"},
        {"SSO_USERS_URL", "sso/v1/users"},
        {"SSO_USERSETS_URL", "sso/v1/usersets"},
        {"SSO_REGIONS_URL", "sso/v1/regions"},
        {"SSO_SESSIONS_URL", "sso/v1/sessions"},
        {"SSO_CVERSIONS_URL", "sso/v1/cversions"},
        {"ZSSO_USERS_URL", "sso/v1/users"},
        {"GRP_FRIENDS_URL", "grp/v1/friends"},
        {"GRP_GROUPS_URL", "grp/v1/groups"},
        {"GRP_GROUPMEMBERS_URL", "grp/v1/groupmembers"},
        {"GRP_ORGCLASSES_URL", "grp/v1/orgclasses"},
        {"GRP_ORGS_URL", "grp/v1/orgs"},
        {"GRP_ORGENTERPRISES_URL", "grp/v1/orgenterprises"},
        {"GRP_ORGMEMBERINFOS_URL", "grp/v1/orgmemberinfos"},
        {"GRP_ORGMEMBERS_URL", "grp/v1/orgmembers"},
        {"GRP_GROUPNOTICES_URL", "grp/v1/groupnotices"},
        {"GRP_ORGMEMBEREXTERNALS_URL", "grp/v1/orgmemberexternals"},
        {"EXP_ALBUMS_URL", "exp/v1/albums"},
        {"EXP_EXPRESSIONS_URL", "exp/v1/expressions"},
        {"MTC_CONFERENCES_URL", "/mtc/v1/conferences"},
        {"MTC_CONFLOGS_URL", "/mtc/v1/conflogs"},
        {"MTC_MEMBERINCOMINGS_URL", "/mtc/v1/memberincomings"},
        {"MTC_RESERVATION_URL", "/mtc/v1/reservations"},
        {"MTC_RESERVATIONLAUNCHS_URL", "/mtc/v1/reservationlaunchs"},
        {"MTC_RESERVATIONMEMBERS_URL", "/mtc/v1/reservationmembers"},
        {"MTC_ZOOMCONFRELEASEDNOTIFY_URL", "/mtc/v1/zoomconfreleasednotifys"},
        {"MTC_ZOOMCONFSTARTEDNOTIFYS_URL", "/mtc/v1/zoomconfstartednotifys"},
        {"AAA_AUTHENTICATIONS_URL", "/aaa/v2/authentications"},
        {"ORG_ORG_URL", "/grp/v1/orgs"},
        {"GRP_ACTIONREQUESTS_URL", "grp/v1/actionrequests"},
        {"GRP_FFMAINS_URL", "grp/v1/ffmains"},
        {"GRP_FRIENDQUERYS_URL", "grp/v1/friendquerys"},
    };
    for (const auto &p : paths)
        m.insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}

} // namespace

ConstCaseError::ConstCaseError(const QString &name)
    : ConstError(quotedMessage("const name \"%1\" is not all uppercase", name).toStdString())
{
}

ConstMissingError::ConstMissingError(const QString &name)
    : ConstError(quotedMessage("const name \"%1\" is not set", name).toStdString())
{
}

GlobalConst &GlobalConst::instance()
{
    // A function-local static is initialised once even when several threads make the first call
    // together, so the constructor needs no lock.
    static GlobalConst registry;
    return registry;
}

GlobalConst::GlobalConst()
{
    qRegisterMetaType<RegistryLock>();
    addBuiltins(m_values);
}

bool GlobalConst::isUpperName(const QString &name)
{
    // Digits and underscores are neither upper nor lower case. "DB_PIC" passes, "Db_PIC" fails on
    // its "b", and "12_3" fails because it holds no cased letter at all.
    bool cased = false;
    for (const QChar c : name) {
        if (c.isLower())
            return false;
        if (c.isUpper())
            cased = true;
    }
    return cased;
}

void GlobalConst::set(const QString &name, const QVariant &value)
{
    // The name is checked before the lock is taken, and a refused name leaves the map unchanged.
    if (!isUpperName(name))
        throw ConstCaseError(name);
    std::lock_guard<std::mutex> lock(m_guard);
    m_values.insert(name, value);
}

QVariant GlobalConst::get(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_guard);
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        throw ConstMissingError(name);
    // The copy is made while the lock is still held, so a later write cannot change what the
    // caller received.
    return it.value();
}

bool GlobalConst::has(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_guard);
    return m_values.contains(name);
}

void GlobalConst::remove(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_values.remove(name);
}

QString GlobalConst::textOr(const QString &name, const QString &fallback) const
{
    std::lock_guard<std::mutex> lock(m_guard);
    const auto it = m_values.constFind(name);
    // A name that is present with an empty value gives the empty text, not the fallback. Lookup
    // and read share one lock, so an entry cannot vanish between them as it could between has()
    // and get().
    return it == m_values.constEnd() ? fallback : it.value().toString();
}

qint64 GlobalConst::number(const QString &name) const
{
    const QVariant v = get(name);
    const int type = v.userType();
    // The stored type decides, not whether the value could be converted: the number 7 passes,
    // while the text "7" and the boolean true are refused.
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong
        && type != QMetaType::UInt)
        throw ConstError(QStringLiteral("const \"%1\" is not a whole number").arg(name).toStdString());
    return v.toLongLong();
}

void GlobalConst::resetToBuiltins()
{
    std::lock_guard<std::mutex> lock(m_guard);
    // Emptying and refilling happen under one lock, so a reader sees either the old settings or
    // the complete built-ins. Calling set() here would block on the mutex already held.
    m_values.clear();
    addBuiltins(m_values);
}
