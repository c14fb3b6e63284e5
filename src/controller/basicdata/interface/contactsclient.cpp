/*
 * Supplies the steps that the contacts clients share. A typical change turns ids into numbers and
 * paths, sends JSON through the thin CQvHttp wrappers, and hands the answer to finishChange, which
 * checks the result code and synchronises the named collections again. A typical look-up turns
 * rows into Qt maps and adds settings from a SettingsIndex, whose JSON values go through
 * parseStored. Malformed ids and stored values are raised as ClientError, so callers run these
 * functions where exceptions are caught.
 */
#include "contactsclient.h"

#include "base/globalconst.h"
#include "lib/jsonlimits.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "versionedsync.h"

namespace contactsclient {

qint64 idNumber(const QString &id)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 42 " gives 42; empty text, "4a" and numbers beyond 64
    // bits leave ok false.
    const qint64 number = id.trimmed().toLongLong(&ok);
    if (!ok)
        throw ClientError("an id is not a whole number");
    return number;
}

QString recordPath(const char *registryKey, const QString &id)
{
    // The id is parsed and printed again, so only plain decimal digits, with a possible minus
    // sign, reach the path: " 007" ends as "/7".
    return registryPath(registryKey) + QLatin1Char('/') + QString::number(idNumber(id));
}

Json getJson(const QString &url) { return CQvHttp::get_json(url); }
Json putJson(const QString &url, const Json &body) { return CQvHttp::put_json(url, body); }
Json postJson(const QString &url, const Json &body) { return CQvHttp::post_json(url, body); }
Json deleteJson(const QString &url) { return CQvHttp::delete_json(url); }

Deletion putDeletion(const char *registryKey, const QStringList &ids)
{
    // Only exactly one id takes the record path. Several ids go to the collection as {"data":
    // [{"id": 3, "status": "D"}, ...]}, and an empty list takes that form too, so callers test for
    // it first if they want no request.
    if (ids.size() == 1) {
        const QString url = recordPath(registryKey, ids.front());
        return {url, putJson(url, Json{{"status", "D"}})};
    }
    Json data = Json::array();
    for (const QString &id : ids)
        data.push_back({{"id", idNumber(id)}, {"status", "D"}});
    const QString url = registryPath(registryKey);
    return {url, putJson(url, Json{{"data", data}})};
}

std::optional<QString> resync(std::initializer_list<const SyncCollection *> collections)
{
    std::optional<QString> failure;
    // A failure does not stop the loop: later collections still get their turn, and only the first
    // failure text is kept.
    for (const SyncCollection *collection : collections) {
        const contactsync::Outcome outcome = contactsync::run(*collection);
        if (!outcome.ok && !failure)
            failure = outcome.failure;
    }
    return failure;
}

// Three texts can come back: the failure argument when the service refuses, a synchronisation's
// own text when the change was made but a refresh failed, or the success argument. In the second
// case the local variable failure hides the parameter of the same name.
QString finishChange(const Json &answer, const QString &path, std::initializer_list<const SyncCollection *> collections,
                     const char *success, const char *failure)
{
    const qint64 code = resultCode(answer);
    if (code != qvresult::kSuccess) {
        reportServiceRefusal(path, code);
        return QString::fromUtf8(failure);
    }
    // The change was made, but the tables do not show it: the user is told
    // why, as for any refresh that failed.
    if (const std::optional<QString> failure = resync(collections))
        return *failure;
    return QString::fromUtf8(success);
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return QVariant();
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return qlonglong(value.get<qint64>());
    // The parser stores non-negative whole numbers as unsigned, so 5 arrives here and -5 in the
    // case above. Keeping both avoids squeezing large values into a signed type.
    case Json::value_t::number_unsigned: return qulonglong(value.get<quint64>());
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return fromStd(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json &item : value)
            list << toVariant(item);
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(fromStd(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary: break;
    }
    return QVariant();
}

Json fromVariant(const QVariant &value)
{
    // This test has to come before the switch: an invalid value has no case there and would fall
    // to the default, becoming an empty string instead of JSON null.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.userType()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return qint64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: return quint64(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QVariantList:
    // A string list shares this branch because toList converts it to a list of variants.
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QVariant &item : value.toList())
            list.push_back(fromVariant(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json map = Json::object();
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            map[toStd(it.key())] = fromVariant(it.value());
        return map;
    }
    // Strings end here and stay strings: an id held as the text "42" is sent as "42", not 42.
    // Callers that need a number convert with idNumber first.
    default: return toStd(value.toString());
    }
}

QVariant parseStored(const QString &text)
{
    const std::string stored = toStd(text);
    // The limits are checked before parsing, so text outside them never reaches the parser.
    if (!jsonlimits::withinLimits(stored, jsonlimits::kMaxBodyBytes))
        throw ClientError("a stored setting is not valid JSON");
    try {
        // The parser's exceptions are turned into ClientError, so callers see one kind of failure
        // for a bad value. Empty text is not JSON and fails here as well.
        return toVariant(Json::parse(stored));
    } catch (const nlohmann::json::exception &) {
        throw ClientError("a stored setting is not valid JSON");
    }
}

QStringList parseLabels(const QString &text)
{
    QStringList labels;
    const QVariant parsed = parseStored(text);
    if (parsed.userType() != QMetaType::QVariantList)
        return labels;
    for (const QVariant &item : parsed.toList())
        labels << item.toString();
    return labels;
}

QString settingText(const Json &value) { return toJsonString(value, JsonNonAscii::Keep); }

QString ownUserId() { return globalconst().textOr(QStringLiteral("CURRENT_USER_USERID")); }

QVariantMap rowMap(const CRow &row) { return row.toMap(); }

QVariantMap pick(const CRow &row, std::initializer_list<const char *> columns)
{
    QVariantMap map;
    for (const char *column : columns)
        map.insert(QString::fromLatin1(column), row.value(column));
    return map;
}

QVariantList rowMaps(const std::vector<CRow> &rows)
{
    QVariantList list;
    for (const CRow &row : rows)
        list << row.toMap();
    return list;
}

SettingsIndex::SettingsIndex(const QString &sbig, const QStringList &kinds)
{
    const TableDef &table = CUserSet::tableDef();
    Cond condition = Cond::eq("sbig", sbig);
    if (!kinds.isEmpty()) {
        QVariantList values;
        for (const QString &kind : kinds)
            values << kind;
        condition = condition && Cond::in("ssmall", values);
    }
    // Rows come in id order and a kind already present is not overwritten. With rows 3 and 8 for
    // the same subject and kind, the value of row 3 stays.
    for (const CRow &row : basicdata::get_filter(table, condition, "id")) {
        QHash<QString, QString> &kindsOf = m_values[row.text("stiny")];
        const QString kind = row.text("ssmall");
        if (!kindsOf.contains(kind))
            kindsOf.insert(kind, row.text("sinfo"));
    }
}

bool SettingsIndex::has(const QString &subject, const QString &kind) const
{
    const auto *kinds = of(subject);
    return kinds && kinds->contains(kind);
}

// An absent setting and one stored as empty text both give an empty string; use has to tell them
// apart.
QString SettingsIndex::value(const QString &subject, const QString &kind) const
{
    const auto *kinds = of(subject);
    return kinds ? kinds->value(kind) : QString();
}

const QHash<QString, QString> *SettingsIndex::of(const QString &subject) const
{
    // The pointer leads into m_values, which no method changes after construction. It is valid
    // only while this index lives, so don't keep it longer or take it from a temporary.
    const auto found = m_values.constFind(subject);
    return found == m_values.constEnd() ? nullptr : &found.value();
}

QString remarkOf(const QString &settingValue)
{
    // Empty means no remark is stored; without this test parseStored would throw on it.
    if (settingValue.isEmpty())
        return {};
    // Each step tolerates a missing part: {"remark": "Li"} gives "Li", while a list or a map
    // without that key gives empty text.
    return parseStored(settingValue).toMap().value(QStringLiteral("remark")).toString();
}

} // namespace contactsclient
