/*
 * Starts the development service on a kept store, points the process-wide registry at it, and
 * checks a synchronised user database against it. The check fetches each collection again from
 * version 0, counts the live records and their highest version while streaming through the JSON,
 * and compares both with the local table and the stored version key. The service must be started
 * before its address can be registered, and it must still be running when the check is made.
 */
#include "largeaccount.h"

#include "base/globalconst.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"
#include "model/basicdata/basicdatarows.h"
#include "model/sys/kvstore.h"

#include "devserver.h"

#include <QDir>
#include <QFileInfo>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace largeaccount {

namespace {

// Generating the large account happens before the service prints its port.
constexpr int kGenerationTimeoutMs = 20 * 60 * 1000;

// highest stays -1 when no live record carried a readable version.
struct Expected {
    qint64 live = 0;
    qint64 highest = -1;
};

// Accepts both the text "2" and the number 2; a failed get_string() leaves the value readable for
// get_int64().
bool isTwo(simdjson::ondemand::value value)
{
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS)
        return text == "2";
    int64_t n = 0;
    return value.get_int64().get(n) == simdjson::SUCCESS && n == 2;
}

// The live records of a collection as the service sends them from version 0.
std::optional<Expected> expectedOf(const SyncCollection &c, QString *error)
{
    using namespace simdjson;
    HttpResponse answer = CQvHttp::get(contactsync::requestPath(c, 0));
    const int length = answer.body.size();
    // simdjson may read up to SIMDJSON_PADDING bytes past the end, so the capacity is grown while
    // the length stays that of the answer. The view does not copy: the body and the parser must
    // outlive the document.
    answer.body.reserve(length + int(SIMDJSON_PADDING));
    ondemand::parser parser;
    ondemand::document doc;
    ondemand::array data;
    if (parser.iterate(padded_string_view(answer.body.constData(), size_t(length), size_t(answer.body.capacity())))
            .get(doc)
        || doc["data"].get_array().get(data)) {
        *error = QStringLiteral("%1: the service's answer cannot be read").arg(QLatin1String(c.table().name()));
        return std::nullopt;
    }
    const std::string_view versionField = c.table().versionColumn();
    Expected e;
    for (auto item : data) {
        ondemand::object record;
        if (item.get_object().get(record)) {
            *error = QStringLiteral("%1: a record is not an object").arg(QLatin1String(c.table().name()));
            return std::nullopt;
        }
        // The fields may come in any order, so a record counts as live until one of them rules it
        // out.
        bool live = true;
        int64_t version = -1;
        for (auto field : record) {
            std::string_view key;
            if (field.unescaped_key().get(key))
                continue;
            if (key == "status") {
                std::string_view status;
                live = live && !(field.value().get_string().get(status) == SUCCESS && status == "D");
            } else if (key == "gtype" && c.rule == SyncCollection::Rule::DropGroupType2) {
                live = live && !isTwo(field.value());
            } else if (key == versionField) {
                // A version that is not an integer falls back to -1 and cannot raise the maximum.
                if (field.value().get_int64().get(version) != SUCCESS)
                    version = -1;
            }
        }
        // Versions 5, 9 (status "D") and 7 give two live records and a highest version of 7, not
        // 9.
        if (!live)
            continue;
        ++e.live;
        e.highest = std::max<qint64>(e.highest, version);
    }
    return e;
}

} // namespace

QString storePath()
{
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("QV_BENCH_STORE");
    return fromEnvironment.isEmpty() ? QStringLiteral(QV_BENCH_DEFAULT_STORE) : fromEnvironment;
}

bool start(DevServer &server, const QStringList &extraArguments)
{
    DevServer::Options options;
    options.storePath = storePath();
    options.startTimeoutMs = kGenerationTimeoutMs;
    options.extraArguments = QStringList{"--large-account"} + extraArguments;
    // The folder has to exist before the service can create its file in it.
    QDir().mkpath(QFileInfo(options.storePath).path());
    if (!server.start(options)) {
        std::fprintf(stderr, "the development service did not start: %s\n", qPrintable(server.errorString()));
        return false;
    }
    return true;
}

void useService(const QString &baseUrl, const QString &userId)
{
    globalconst().set("DEV_ENV", true);
    globalconst().set("QV_DEV_SERVER", baseUrl);
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("CURRENT_USER_USERID", userId);
}

QStringList storedRowsDifferences()
{
    QStringList differences;
    for (const SyncCollection *c : contactsync::collectionsInOrder()) {
        const TableDef &table = c->table();
        QString error;
        const std::optional<Expected> expected = expectedOf(*c, &error);
        if (!expected) {
            // An unreadable answer becomes a difference of its own, and the remaining collections
            // are still compared.
            differences << error;
            continue;
        }
        const qint64 rows = basicdata::get_count(table, "id");
        if (rows != expected->live)
            differences << QStringLiteral("%1: %2 rows stored, the service has %3 live records")
                               .arg(QLatin1String(table.name()))
                               .arg(rows)
                               .arg(expected->live);
        // The text "(none)" equals no number, so a missing key shows up as a difference.
        const QString stored = get_userkv(QString::fromLatin1(c->kvKey)).value_or(QStringLiteral("(none)"));
        // Without live records there is no highest version to compare, so the key is left out.
        if (expected->live > 0 && stored != QString::number(expected->highest))
            differences << QStringLiteral("%1: stored version %2, the service's highest is %3")
                               .arg(QString::fromLatin1(c->kvKey), stored)
                               .arg(expected->highest);
    }
    return differences;
}

} // namespace largeaccount
