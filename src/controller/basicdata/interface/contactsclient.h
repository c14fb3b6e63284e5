#pragma once

#include "lib/jsonwriter.h"
#include "lib/serviceconv.h"
#include "model/basicdata/basicdatarows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

struct SyncCollection;

// Plumbing shared by the contacts service clients beyond the service-client
// kit (lib/serviceconv): ids in paths, the re-synchronisations after a change,
// and conversions between the service's JSON and the Qt values the forms read.
namespace contactsclient {

using Json = ServiceJson;

// A failure of the client itself (an id that is not a number, a stored value
// that is not JSON). Caught at the operation like every other failure.
class ClientError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record id as a 64-bit number; throws ClientError for anything else.
[[nodiscard]] qint64 idNumber(const QString &id);
// path/ID with the id in decimal.
[[nodiscard]] QString recordPath(const char *registryKey, const QString &id);

[[nodiscard]] Json getJson(const QString &url);
[[nodiscard]] Json putJson(const QString &url, const Json &body);
[[nodiscard]] Json postJson(const QString &url, const Json &body);
[[nodiscard]] Json deleteJson(const QString &url);

// Marks records of the collection deleted ("D"): one record by its own path,
// several by a data list on the collection. Returns the address used (for the
// console line of a refusal) and the answer.
struct Deletion {
    QString url;
    Json answer;
};
[[nodiscard]] Deletion putDeletion(const char *registryKey, const QStringList &ids);

// Runs the synchronisations in order (each catches its own failures); the
// failure text of the first that failed, or nothing.
std::optional<QString> resync(std::initializer_list<const SyncCollection *> collections);

// A change that answers with a result code: on 0 the collections are
// synchronised again and `success` is returned (or the failure text of a
// synchronisation that failed), otherwise the refusal is written to the
// console and `failure` returned.
[[nodiscard]] QString finishChange(const Json &answer, const QString &path,
                                   std::initializer_list<const SyncCollection *> collections, const char *success,
                                   const char *failure);

[[nodiscard]] QVariant toVariant(const Json &value);
[[nodiscard]] Json fromVariant(const QVariant &value);
// A setting value read from the table; throws ClientError when it is not JSON.
[[nodiscard]] QVariant parseStored(const QString &text);
// A list of label names from a stored value (a value that is not a list gives none).
[[nodiscard]] QStringList parseLabels(const QString &text);
// JSON text of a setting value: ", " and ": " separators, non-ASCII kept.
[[nodiscard]] QString settingText(const Json &value);

// The signed-in user's id, as text.
[[nodiscard]] QString ownUserId();

// The map of a row (every column), and a map holding only the named columns.
[[nodiscard]] QVariantMap rowMap(const CRow &row);
[[nodiscard]] QVariantMap pick(const CRow &row, std::initializer_list<const char *> columns);
[[nodiscard]] QVariantList rowMaps(const std::vector<CRow> &rows);

// The stored settings of one subject kind, read once per call: subject →
// setting kind → value (the lowest record id wins, as the service answers in
// that order).
class SettingsIndex final {
public:
    // kinds empty: every kind.
    SettingsIndex(const QString &sbig, const QStringList &kinds = {});

    [[nodiscard]] bool has(const QString &subject, const QString &kind) const;
    [[nodiscard]] QString value(const QString &subject, const QString &kind) const;
    [[nodiscard]] const QHash<QString, QString> *of(const QString &subject) const;

private:
    QHash<QString, QHash<QString, QString>> m_values;
};

// The remark text of a friend's remark setting value; empty when there is none.
[[nodiscard]] QString remarkOf(const QString &settingValue);

} // namespace contactsclient
