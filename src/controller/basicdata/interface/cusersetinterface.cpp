/*
 * Stores settings for friends, groups and other subjects, each record holding a kind ("sbig"), a
 * setting name ("ssmall"), a subject id ("stiny") and a value ("sinfo"). Writes go to the service
 * and are followed by a sync of the local table, which the native reads use. Labels live in two
 * places: a "label" record for each subject and an "alllabel" catalogue for each kind. Changing a
 * label must keep the two in step, and because the check for remaining carriers reads the local
 * table, each write has to be synced before the next label decision.
 */
#include "cusersetinterface.h"

#include "contactsclient.h"
#include "versionedsync.h"

#include <QHash>

using namespace contactsclient;

namespace {

const char *const kUrl = "SSO_USERSETS_URL";
// The text result that callers compare, apart from the numeric qvresult::kSuccess used for service
// codes.
const QString kSuccess = QStringLiteral("success");
// deleteSetting answers with these two texts and not with kSuccess, so its callers must compare
// against the right one.
const QString kDeleted = QStringLiteral("删除成功");
const QString kNotDeleted = QStringLiteral("删除失败");

// Setting kinds in the order a call writes them; the plain ones are sent as
// text, the others as JSON text.
struct Kind {
    // Serves both as the key looked up in a caller's entry and as the "ssmall" value of the
    // record.
    const char *name;
    bool plain;
};
// updateSettings walks this table and not the caller's entry, so a key that isn't listed here is
// ignored.
const Kind kKinds[] = {{"remark", false},   {"userstar", true}, {"mainphonetype", true}, {"address", false},
                       {"tels", false},     {"emails", false},  {"urls", false},         {"describe", false},
                       {"blacklist", true}, {"label", false},   {"sticktop", true},      {"shield", true},
                       {"unremind", true}};

// Decides which values updateSettings skips. Empty text, lists and maps count as absent, but false
// and 0 are real values and are sent. An empty value therefore can't clear a stored setting; that
// takes deleteSetting.
bool isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.userType()) {
    case QMetaType::QString: return value.toString().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return value.toList().isEmpty();
    case QMetaType::QVariantMap: return value.toMap().isEmpty();
    default: return false;
    }
}

QString codeText(qint64 code) { return QString::number(code); }

// A stored label record and its parsed list.
struct LabelRecord {
    // The record's own id, which deleteSetting needs. The subject's id is in stiny.
    QString id;
    QString sbig;
    QString stiny;
    // The complete list, including the label that was searched for, so callers must remove that
    // one themselves to get the rest.
    QStringList labels;
};

// Label records of friends and groups whose list holds exactly this label,
// ascending id. The text match only narrows the rows read.
std::vector<LabelRecord> labelRecords(const QString &label, const QString &sbig = QString(),
                                      const QString &exceptSubject = QString())
{
    // Records of the "meet" kind are left out here, so the label operations built on this search
    // do not change them.
    Cond condition = Cond::eq("ssmall", QStringLiteral("label")) && Cond::ne("sbig", QStringLiteral("meet"))
                     && Cond::contains("sinfo", label);
    if (!sbig.isEmpty())
        condition = condition && Cond::eq("sbig", sbig);
    std::vector<LabelRecord> records;
    for (const CRow &row : basicdata::get_filter(CUserSet::tableDef(), condition, "id")) {
        // The test is for a null string, not an empty one: the default argument is null and
        // excludes no subject.
        if (!exceptSubject.isNull() && row.text("stiny") == exceptSubject)
            continue;
        // A text search for "work" also finds a record that holds only "homework". Parsing the
        // list and comparing whole labels drops it.
        const QStringList labels = parseLabels(row.text("sinfo"));
        if (labels.contains(label))
            records.push_back({row.text("id"), row.text("sbig"), row.text("stiny"), labels});
    }
    return records;
}

// Whether a label is still carried by a record of that subject kind other than the subject's own.
bool carriedElsewhere(const QString &sbig, const QString &subject, const QString &label)
{
    // Answers from the local table, so it is only as current as the last sync. A null subject
    // excludes nobody, and then every carrier of that kind counts.
    return !labelRecords(label, sbig, subject).empty();
}

QString catalogueQuery(const QString &sbig)
{
    // No subject id is given, because a catalogue belongs to a whole kind. Status "A" keeps out
    // records that deleteSetting has set to "D".
    return unpagedListPath(registryPath(kUrl), ServiceFilter()
                                                   .where(QStringLiteral("sbig"), sbig)
                                                   .where(QStringLiteral("ssmall"), QStringLiteral("alllabel"))
                                                   .where(QStringLiteral("status"), QStringLiteral("A")));
}

Json labelsJson(const QStringList &labels)
{
    // Starting from an explicit array makes an empty list come out as an empty array and not as a
    // null value.
    Json list = Json::array();
    for (const QString &label : labels)
        list.push_back(toStd(label));
    return list;
}

// Writes the changes, then the additions; "success" or the refusing code.
QString sendSettings(const Json &changes, const Json &additions)
{
    const QString url = registryPath(kUrl);
    // An empty batch is not sent, so a call with two empty batches succeeds without a request.
    if (!changes.empty()) {
        const qint64 code = resultCode(putJson(url, Json{{"data", changes}}));
        if (code != qvresult::kSuccess)
            return codeText(code);
        // The sync follows each batch directly, so changes already accepted reach the local table
        // even if the additions are refused afterwards.
        resync({&contactsync::kUsersets});
    }
    if (!additions.empty()) {
        const qint64 code = resultCode(postJson(url, Json{{"data", additions}}));
        // The changes sent before are not taken back, so a returned code can mean that half of the
        // work is in place.
        if (code != qvresult::kSuccess)
            return codeText(code);
        resync({&contactsync::kUsersets});
    }
    return kSuccess;
}

// Collects all the writes first and sends them at the end, so a refused look-up returns its code
// before anything has been changed. For each filled setting it asks the service whether a record
// exists, then queues a change or an addition. A label setting also queues an update of its kind's
// catalogue. isDel names a label being taken away and is empty when there is none.
QString updateSettings(const QString &id, const QString &sbig, const QVariantList &usersets, const QString &isDel)
{
    Json changes = Json::array();
    Json additions = Json::array();
    for (const QVariant &entryValue : usersets) {
        const QVariantMap entry = entryValue.toMap();
        for (const Kind &kind : kKinds) {
            const QString name = QString::fromLatin1(kind.name);
            const QVariant value = entry.value(name);
            if (isEmptyValue(value))
                continue;
            // Must match how the value is read back: the plain kinds are stored as bare text, and
            // the others, such as the label list, as JSON text.
            const QString text = kind.plain ? value.toString() : settingText(fromVariant(value));
            // The subject kind is part of the question: a group id may equal a friend's user id.
            const Json found =
                getJson(unpagedListPath(registryPath(kUrl), ServiceFilter()
                                                                .where(QStringLiteral("ssmall"), name)
                                                                .where(QStringLiteral("stiny"), id)
                                                                .where(QStringLiteral("sbig"), sbig)
                                                                .where(QStringLiteral("status"), QStringLiteral("A"))));
            const qint64 code = resultCode(found);
            if (code != qvresult::kSuccess) {
                reportServiceRefusal(registryPath(kUrl), code);
                return codeText(code);
            }
            const Json &records = dataList(found);
            // An existing record is addressed by its id and gets only a new "sinfo". A new one
            // needs the kind, name and subject as well, since these are what later look-ups filter
            // on.
            if (records.empty())
                additions.push_back(
                    {{"ssmall", kind.name}, {"sinfo", toStd(text)}, {"sbig", toStd(sbig)}, {"stiny", toStd(id)}});
            else
                changes.push_back({{"id", idNumber(recordId(records.front()))}, {"sinfo", toStd(text)}});

            if (name != QLatin1String("label"))
                continue;
            const QStringList newLabels = value.toStringList();
            const Json catalogue = getJson(catalogueQuery(sbig));
            const qint64 catalogueCode = resultCode(catalogue);
            if (catalogueCode != qvresult::kSuccess) {
                reportServiceRefusal(registryPath(kUrl), catalogueCode);
                return codeText(catalogueCode);
            }
            const Json &catalogues = dataList(catalogue);
            // The first label of a kind finds no catalogue, so one is created from the new labels
            // alone. There is nothing to merge, and the loop moves on to the next setting.
            if (catalogues.empty()) {
                additions.push_back({{"ssmall", "alllabel"},
                                     {"sinfo", toStd(settingText(labelsJson(newLabels)))},
                                     {"sbig", toStd(sbig)}});
                continue;
            }
            const QStringList stored = parseLabels(memberText(catalogues.front(), "sinfo"));
            // With a stored catalogue of a, b, c, new labels a, d and isDel b, the result is a, c,
            // d if nobody else carries b. Label c stays although the subject lacks it, because
            // only isDel can be removed. The subject itself is left out of the carrier check,
            // since its local row still shows the old list.
            QStringList merged = stored;
            // A label leaves the catalogue only when no subject carries it any more.
            if (!isDel.isEmpty() && !newLabels.contains(isDel) && !carriedElsewhere(sbig, id, isDel))
                merged.removeAll(isDel);
            // New labels are appended behind the stored ones, so the catalogue keeps its order and
            // a label repeated in the input is added once.
            for (const QString &label : newLabels) {
                if (!merged.contains(label))
                    merged << label;
            }
            // An unchanged catalogue is not queued, which saves a write when the subject only uses
            // known labels.
            if (merged != stored)
                changes.push_back({{"id", idNumber(recordId(catalogues.front()))},
                                   {"sinfo", toStd(settingText(labelsJson(merged)))}});
        }
    }
    return sendSettings(changes, additions);
}

QString deleteSetting(const QString &id)
{
    const QString url = recordPath(kUrl, id);
    // The record is not erased by this request but set to status "D", which the look-ups for
    // status "A" then pass over.
    const qint64 code = resultCode(putJson(url, Json{{"status", "D"}}));
    if (code != qvresult::kSuccess) {
        reportServiceRefusal(url, code);
        return kNotDeleted;
    }
    // Has to come before the caller goes on: takeLabelOff next checks for remaining carriers in
    // the local table, where this record's row was still present before the sync.
    resync({&contactsync::kUsersets});
    return kDeleted;
}

// Takes the label out of the subject kind's catalogue on the service, unless
// a subject still carries it. A catalogue that lacks it is left alone.
QString removeFromCatalogue(const QString &sbig, const QString &label)
{
    // No subject is excluded, unlike in updateSettings, because the one that lost the label is
    // expected to have been deleted and synced already.
    if (carriedElsewhere(sbig, QString(), label))
        return kSuccess;
    const Json answer = getJson(catalogueQuery(sbig));
    const qint64 code = resultCode(answer);
    if (code != qvresult::kSuccess) {
        reportServiceRefusal(registryPath(kUrl), code);
        return codeText(code);
    }
    const Json &records = dataList(answer);
    if (records.empty())
        return kSuccess;
    QStringList labels = parseLabels(memberText(records.front(), "sinfo"));
    // removeAll returns how many entries it took out. Zero means the label wasn't listed, and no
    // write is needed.
    if (labels.removeAll(label) == 0)
        return kSuccess;
    // Removing the last label writes an empty list. The catalogue record itself stays, so a later
    // label changes it instead of adding a second one.
    Json change = Json::array({{{"id", idNumber(recordId(records.front()))},
                                {"sinfo", toStd(settingText(labelsJson(labels)))}}});
    return sendSettings(change, Json::array());
}

// Takes the label off one subject: rewrites its list, or deletes the record
// when nothing would remain and tidies the catalogue.
QString takeLabelOff(const LabelRecord &record, const QString &label, const QStringList &remaining)
{
    // The label is passed on as isDel, so updateSettings tidies the catalogue in the same call. It
    // can't handle an empty list, which it would skip as an absent value, and that case is dealt
    // with below.
    if (!remaining.isEmpty())
        return updateSettings(record.stiny, record.sbig, {QVariantMap{{QStringLiteral("label"), remaining}}}, label);
    const QString deleted = deleteSetting(record.id);
    // A failed deletion hands its own text upwards. Callers compare with kSuccess, so it stops
    // them just as a code would, and the catalogue is left as it was.
    if (deleted != kDeleted)
        return deleted;
    return removeFromCatalogue(record.sbig, label);
}

} // namespace

void CUsersetInterface::get_online_userset() { (void)contactsync::run(contactsync::kUsersets); }

QVariantList CUsersetInterface::get_one_native(const QString &id, const QString &sbig, const QString &ssmall)
{
    // All three parts are needed to find one setting, because a friend and a group can share the
    // same id.
    return rowMaps(basicdata::get_filter(
        CUserSet::tableDef(), Cond::eq("stiny", id) && Cond::eq("sbig", sbig) && Cond::eq("ssmall", ssmall), "id"));
}

QVariantList CUsersetInterface::get_all_native(const QString &id, const QString &sbig)
{
    return rowMaps(basicdata::get_filter(CUserSet::tableDef(), Cond::eq("stiny", id) && Cond::eq("sbig", sbig), "id"));
}

void CUsersetInterface::delete_all_native(const QString &id, const QString &sbig)
{
    // Clears the subject's local rows only. No request is sent, and the service's records stay as
    // they are.
    basicdata::delete_all(CUserSet::tableDef(), Cond::eq("stiny", id) && Cond::eq("sbig", sbig));
}

std::optional<QString> CUsersetInterface::update_userset(const QString &id, const QString &sbig,
                                                         const QVariantList &usersets, const QString &isDel)
{
    // A filled result is either "success" or the refusing code as text. An empty one means the
    // work failed inside guarded.
    return guarded([&] { return updateSettings(id, sbig, usersets, isDel); });
}

QStringList CUsersetInterface::get_native_labels()
{
    QStringList labels;
    const auto values = guarded([] {
        // Catalogues of all kinds are read, "meet" included if there is one, since only the
        // setting name is filtered.
        return basicdata::get_filter_column(CUserSet::tableDef(), "sinfo",
                                            Cond::eq("ssmall", QStringLiteral("alllabel")), "id");
    });
    if (!values)
        return labels;
    for (const QVariant &value : *values) {
        // Each catalogue is parsed under its own guard, so one that can't be parsed adds no labels
        // but doesn't lose those of the others.
        const auto parsed = guarded([&] { return parseLabels(value.toString()); });
        for (const QString &label : parsed.value_or(QStringList())) {
            // Kinds can share labels: catalogues a, b and b, c give a, b, c, in the order first
            // met.
            if (!labels.contains(label))
                labels << label;
        }
    }
    return labels;
}

QVariantList CUsersetInterface::get_native_labels4meet()
{
    // Returns whole rows and not a merged list of names, so each "meet" label record keeps its id
    // and subject.
    return rowMaps(basicdata::get_filter(
        CUserSet::tableDef(), Cond::eq("sbig", QStringLiteral("meet")) && Cond::eq("ssmall", QStringLiteral("label")),
        "id"));
}

QVariantList CUsersetInterface::get_native_friendOrGroupBylabel(const QString &label)
{
    return guarded([&] {
               QVariantList entries;
               const std::vector<LabelRecord> records = labelRecords(label);
               // Leaves before the friend and group tables are loaded, since both are read in full
               // below.
               if (records.empty())
                   return entries;
               // People and groups are read once for the whole listing.
               QHash<QString, CRow> friends;
               for (CRow &row : basicdata::get_all(CFriendMain::tableDef())) {
                   // The key is copied out before the row is moved into the hash. If a key occurs
                   // twice, the first row wins.
                   const QString key = row.text("fuserid");
                   if (!friends.contains(key))
                       friends.insert(key, std::move(row));
               }
               QHash<QString, CRow> groups;
               for (CRow &row : basicdata::get_all(CGroupMain::tableDef())) {
                   const QString key = row.text("id");
                   if (!groups.contains(key))
                       groups.insert(key, std::move(row));
               }
               const SettingsIndex remarks(QStringLiteral("friend"), {QStringLiteral("remark")});
               for (const LabelRecord &record : records) {
                   if (record.sbig == QLatin1String("friend")) {
                       const auto found = friends.constFind(record.stiny);
                       // A label record can outlive its subject in the local tables. Such a record
                       // is skipped, as there is no name or avatar to show.
                       if (found == friends.constEnd())
                           continue;
                       // The user's own remark for a friend takes precedence over the username,
                       // which is used only when the remark is empty.
                       const QString remark = remarkOf(remarks.value(record.stiny, QStringLiteral("remark")));
                       entries << QVariantMap{{"id", found->value("fuserid")},
                                              {"name", remark.isEmpty() ? found->text("username") : remark},
                                              {"avatar", found->text("avatar")},
                                              {"type", QStringLiteral("label_f")}};
                   } else if (record.sbig == QLatin1String("group")) {
                       const auto found = groups.constFind(record.stiny);
                       if (found == groups.constEnd())
                           continue;
                       // The "type" must be read together with the id: friend 7 and group 7 would
                       // both appear with id 7, told apart by label_f and label_g.
                       entries << QVariantMap{{"id", found->value("id")},
                                              {"name", found->text("gname")},
                                              {"avatar", found->text("gavatar")},
                                              {"type", QStringLiteral("label_g")}};
                   }
               }
               return entries;
           })
        .value_or(QVariantList());
}

std::optional<QString> CUsersetInterface::delete_native_label(const QString &label)
{
    return guarded([&]() -> QString {
        // The matches are copied before the loop starts, so the syncs triggered by each step don't
        // disturb the iteration.
        const std::vector<LabelRecord> records = labelRecords(label);
        for (const LabelRecord &record : records) {
            QStringList remaining = record.labels;
            remaining.removeAll(label);
            const QString result = takeLabelOff(record, label, remaining);
            // The first failure ends the run. Subjects handled before it have already lost the
            // label, and a repeated call finds only the remaining ones.
            if (result != kSuccess)
                return result;
        }
        // When there were carriers, takeLabelOff has already dealt with their catalogues, so the
        // separate search below is not needed.
        if (!records.empty())
            return kSuccess;
        // Nobody carries it: only catalogues that list it exactly are touched.
        QStringList kinds;
        for (const CRow &row : basicdata::get_filter(CUserSet::tableDef(),
                                                     Cond::eq("ssmall", QStringLiteral("alllabel"))
                                                         && Cond::ne("sbig", QStringLiteral("meet"))
                                                         && Cond::contains("sinfo", label),
                                                     "id")) {
            // The text filter again only narrows the rows, and each kind is noted once so that its
            // catalogue is handled a single time.
            if (parseLabels(row.text("sinfo")).contains(label) && !kinds.contains(row.text("sbig")))
                kinds << row.text("sbig");
        }
        for (const QString &sbig : kinds) {
            const QString result = removeFromCatalogue(sbig, label);
            if (result != kSuccess)
                return result;
        }
        return kSuccess;
    });
}

std::optional<QString> CUsersetInterface::update_native_label(const QStringList &users, const QString &old_label,
                                                              const QString &new_label)
{
    return guarded([&]() -> QString {
        // Only subjects that carry the old label are visited. Someone in users without it does not
        // gain the new one.
        for (const LabelRecord &record : labelRecords(old_label)) {
            QStringList others = record.labels;
            others.removeAll(old_label);
            QString result;
            if (users.contains(record.stiny)) {
                // Prevents a duplicate when the subject already has the new label. Renaming a to b
                // in the list c, a, b leaves c here, and b, c is stored.
                others.removeAll(new_label);
                result = updateSettings(record.stiny, record.sbig,
                                        {QVariantMap{{QStringLiteral("label"), QStringList{new_label} + others}}},
                                        old_label);
            } else {
                // A carrier missing from users loses the old label: c, a becomes c, while a list
                // of just a has its whole record deleted.
                result = takeLabelOff(record, old_label, others);
            }
            if (result != kSuccess)
                return result;
        }
        return kSuccess;
    });
}

std::optional<QString> CUsersetInterface::delete_userset(const QString &id)
{
    // The answer is one of the two deletion texts, not "success", and no catalogue is adjusted
    // even if the record held labels.
    return guarded([&] { return deleteSetting(id); });
}
