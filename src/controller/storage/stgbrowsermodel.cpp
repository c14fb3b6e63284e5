/*
 * Keeps the state of the storage browser (shown folder, entries, selection, clipboard, history)
 * and runs its service calls as jobs on m_tasks. The work of a job uses copies taken at its start;
 * the members are changed in the completion that receives the result. A listing passes from
 * listFolder through showListing to the cache writer and the listed signal. Changes pass through
 * runOperation or paste, which gather the failures into one message and list the folder again if
 * it is still the one shown.
 */
#include "controller/storage/stgbrowsermodel.h"

#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/crecycles.h"
#include "controller/storage/interface/cshares.h"
#include "lib/serviceconv.h"
#include "lib/userfailure.h"
#include "model/storage/stgcache.h"

namespace
{

using Json = nlohmann::ordered_json;

// What a worker hands back: the texts of what failed, and how many entries went through.
Json outcome(const QStringList &failures, int done = 0)
{
    Json list = Json::array();
    for (const QString &f : failures)
        list.push_back(f.toStdString());
    return Json{{"failed", list}, {"done", done}};
}

// The user's sentence for a refusal; the console names the request (`what`)
// and the result code.
QString refusal(const QString &what, const Json &answer)
{
    // With "star of 12" and code 5 the console reads "star of 12 refused: result 5"; an answer
    // without a code reads "result missing".
    reportServiceFailure(
        QStringLiteral("%1 refused: result %2")
            .arg(what, refusalCode(answer) ? QString::number(*refusalCode(answer)) : QStringLiteral("missing")));
    return stgRefusalText(answer);
}

Json recycleList(const std::vector<StgEntry> &entries)
{
    Json list = Json::array();
    for (const StgEntry &e : entries)
        list.push_back(Json{{"recycleid", e.id.toStdString()}, {"recycletype", e.typeText().toStdString()}});
    return list;
}

} // namespace

StgBrowserModel::StgBrowserModel(QObject *parent)
    : QObject(parent), m_headers{QStringLiteral("全部文件"), QStringLiteral("上传时间"), QStringLiteral("大小")},
      m_tasks(new StgTaskRunner(this, 2)), m_cache(std::make_unique<StgCacheWriter>())
{
    connect(m_tasks, &StgTaskRunner::busyChanged, this, &StgBrowserModel::busyChanged);
}

StgBrowserModel::~StgBrowserModel()
{
    // Does nothing if shutdown was already called, since the flag is set by then.
    shutdown();
}

void StgBrowserModel::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The jobs finish before the cache writer is dropped. From then on m_cache is null, which is
    // why waitForCache and showListing test it.
    m_tasks->waitForDone();
    m_cache.reset(); // writes what is queued, then its thread ends
}

void StgBrowserModel::waitForCache()
{
    if (m_cache)
        m_cache->waitIdle();
}

int StgBrowserModel::currentFolderKind() const
{
    // A kind of 0 counts as unknown: listed 0 with a cached 7 gives 7, while listed 3 gives 3
    // whatever the cache said.
    const qint64 listed = stgNumber(m_folder, "system", 0);
    return listed != 0 ? int(listed) : m_cachedKind;
}

std::vector<StgEntry> StgBrowserModel::filesOfType(const QStringList &extensions) const
{
    std::vector<StgEntry> out;
    for (const StgEntry &e : m_entries) {
        // The comparison is exact, so the caller must write the extensions just as the entries
        // hold them, case and dot included.
        if (!e.isFolder() && extensions.contains(e.ext))
            out.push_back(e);
    }
    return out;
}

QString StgBrowserModel::cachedFolderName(const QString &folderId) const
{
    const auto row = guarded([&folderId] { return get_folder(folderId); });
    // Both the outer result of guarded and the row inside it may be empty; either way the name is
    // empty.
    return row && *row ? (*row)->foldername : QString();
}

// ------------------------------------------------------------------ listing

void StgBrowserModel::listFolder(const QString &folderId, std::function<void()> arrived)
{
    // Each request takes the next number, and an answer counts only while its number is the
    // newest. If 5 is asked for while 4 is under way, the answer to 4 is dropped whenever it
    // comes, its error and its history step included.
    const quint64 serial = ++m_listSerial;
    m_tasks->run(
        QStringLiteral("列出文件夹 %1").arg(folderId.isEmpty() ? QStringLiteral("(根)") : folderId),
        [folderId] { return CFolders::query(folderId, QStringLiteral("name")); },
        [this, serial, folderId, arrived](StgJobResult &r) {
            if (serial != m_listSerial)
                return; // a newer listing was asked for
            if (!r.ok) {
                Q_EMIT failed(QStringLiteral("无法打开文件夹：%1").arg(r.error));
                return;
            }
            // Runs before showListing, so the history position has already moved when listed is
            // emitted. A failed listing never gets here and leaves the history as it was.
            if (arrived)
                arrived();
            showListing(folderId, std::move(r.value));
        });
}

void StgBrowserModel::showListing(const QString &folderId, Json listing)
{
    // A listing without the folder's kind: the cache's, read now, before this
    // very listing replaces the cached row with its kind of 0.
    m_cachedKind = 0;
    if (stgNumber(listing, "system", 0) == 0) {
        const auto row = guarded([&folderId] { return get_folder(folderId); });
        m_cachedKind = row && *row ? int((*row)->system) : 0;
    }
    m_folderId = folderId;
    m_entries = stgEntriesOf(listing);
    m_selection.clear();
    // The folder's own fields are kept; its entries live on in m_entries, and
    // the listing itself goes to the cache writer.
    m_folder = Json::object();
    for (auto it = listing.begin(); it != listing.end(); ++it) {
        if (it.key() != "folders" && it.key() != "files")
            m_folder[it.key()] = it.value();
    }
    // Moving the listing away comes after the entries and fields were taken from it, since it must
    // not be read afterwards.
    if (m_cache)
        m_cache->enqueue(std::move(listing));
    // Emitted last, so that receivers find folder, entries, kind and the emptied selection already
    // matching each other.
    Q_EMIT listed(folderId);
}

void StgBrowserModel::refresh()
{
    // Passes no callback, so listing the same folder again adds no step to the history.
    listFolder(m_folderId);
}

// ------------------------------------------------------------------ history

void StgBrowserModel::enterHistory(const QString &folderId)
{
    // Drops the steps ahead of the current one. With A, B, C and position 0, entering D removes C
    // and B, leaving A, D and position 1.
    while (m_history.size() > m_historyPos + 1)
        m_history.removeLast();
    m_history.append(folderId);
    m_historyPos = m_history.size() - 1;
}

void StgBrowserModel::goBack()
{
    if (!canGoBack())
        return;
    // The position is changed in the callback, not here, so a listing that fails or is overtaken
    // by a newer one leaves the user at the same step.
    const int target = m_historyPos - 1;
    listFolder(m_history.at(target), [this, target] { m_historyPos = target; });
}

void StgBrowserModel::goForward()
{
    if (!canGoForward())
        return;
    // Works like goBack, one step the other way; enterHistory discards the steps this could reach.
    const int target = m_historyPos + 1;
    listFolder(m_history.at(target), [this, target] { m_historyPos = target; });
}

void StgBrowserModel::openCurrent()
{
    if (!m_current)
        return;
    if (m_current->isFolder()) {
        // A copy, because m_current may have changed by the time the listing arrives.
        const QString id = m_current->id;
        // The history moves once the listing is there.
        listFolder(id, [this, id] { enterHistory(id); });
        return;
    }
    Q_EMIT fileOpened(*m_current);
}

// -------------------------------------------------------------- operations

void StgBrowserModel::runOperation(const QString &name, std::function<Json()> work)
{
    // Compared again when the job ends: if the user has moved to another folder meanwhile, that
    // folder is not listed anew.
    const QString folderAtStart = m_folderId;
    m_tasks->run(name, std::move(work), [this, name, folderAtStart](const StgJobResult &r) {
        QStringList failures;
        if (!r.ok) {
            failures << QStringLiteral("%1失败：%2").arg(name, r.error);
        } else {
            const auto found = r.value.find("failed");
            // A result without a failed list counts as free of failures, so work that wants to
            // report some must return them under this key, as outcome does.
            if (found != r.value.end() && found->is_array()) {
                for (const auto &f : *found)
                    failures << QString::fromStdString(f.get<std::string>());
            }
        }
        // Tells that the operation has ended, not that it succeeded: it is emitted before failed
        // and also when there are failures. The refresh below follows in both cases, since part of
        // the work may have gone through.
        Q_EMIT operationDone(name);
        if (!failures.isEmpty())
            Q_EMIT failed(failures.join(QLatin1Char('\n')));
        if (folderAtStart == m_folderId)
            refresh();
    });
}

void StgBrowserModel::copySelection()
{
    // Returns before the clear, so copying with nothing selected keeps the former clipboard.
    if (m_selection.empty())
        return;
    m_clipboard.clear();
    for (const StgEntry &e : m_selection)
        m_clipboard.append({e.id, e.typeText(), QStringLiteral("copy"), e.name});
}

void StgBrowserModel::cutSelection()
{
    for (const StgEntry &e : m_selection)
        m_clipboard.append({e.id, e.typeText(), QStringLiteral("cut"), e.name});
}

void StgBrowserModel::paste()
{
    if (m_clipboard.isEmpty())
        return;
    // The job and its completion share this copy, so the count of finished items refers to the
    // same list in both.
    const QList<StgClipEntry> items = m_clipboard;
    const QString target = m_folderId;
    m_tasks->run(
        QStringLiteral("粘贴到文件夹 %1").arg(target),
        [items, target] {
            // Goes through the clipboard in order and stops at the first refusal.
            Json skipped = Json::array();
            // Counts the items dealt with from the front of the list, skipped folders included,
            // because the completion uses it as the position of the first item left over.
            int done = 0;
            for (const StgClipEntry &c : items) {
                const bool folder = c.type == QLatin1String("folder");
                const bool cut = c.operation == QLatin1String("cut");
                // Folders can be moved but not copied. A copied folder is noted by name for the
                // user and passed over, without ending the run.
                if (folder && !cut) {
                    skipped.push_back(c.name.toStdString());
                    ++done;
                    continue;
                }
                Json answer;
                try {
                    answer = folder ? CFolders::move(c.id, target, false)
                                    : (cut ? CFiles::move(c.id, target, false) : CFiles::copy(c.id, target, false));
                } catch (const std::exception &error) {
                    // Caught here instead of being left to the task runner, so that the count and
                    // the skipped names survive; otherwise items already pasted would return to
                    // the clipboard.
                    reportServiceFailure(QStringLiteral("paste of %1: ").arg(c.id) + QString::fromUtf8(error.what()));
                    return Json{{"done", done}, {"skipped", skipped}, {"error", userFailureText(error).toStdString()}};
                }
                if (!CStgBase::succeeded(answer))
                    return Json{{"done", done},
                                {"skipped", skipped},
                                {"refused", refusal(QStringLiteral("paste of ") + c.id, answer).toStdString()}};
                ++done;
            }
            return Json{{"done", done}, {"skipped", skipped}};
        },
        [this, items, target](const StgJobResult &r) {
            // A job that failed as a whole has no count, and 0 keeps the full list. When
            // everything was dealt with, nothing is left and the clipboard ends empty, after
            // copying as well as after cutting.
            const int done = r.ok ? int(stgNumber(r.value, "done")) : 0;
            // What was not done stays on the clipboard.
            m_clipboard = items.mid(done);
            QStringList messages;
            if (r.ok) {
                for (const auto &s : r.value.value("skipped", Json::array()))
                    messages << QStringLiteral("文件夹“%1”不能复制").arg(QString::fromStdString(s.get<std::string>()));
            }
            if (!r.ok || r.value.contains("refused") || r.value.contains("error")) {
                // The count is also the index of the item that stopped the run. With a copied
                // file, a copied folder and a refused third item it is 2, so the third is named
                // and alone stays on the clipboard. qMin keeps the index inside the list.
                const StgClipEntry &stuck = items.at(qMin(done, items.size() - 1));
                const QString why =
                    !r.ok ? r.error : stgText(r.value, r.value.contains("refused") ? "refused" : "error");
                messages << QStringLiteral("粘贴“%1”失败：%2").arg(stuck.name, why);
            }
            Q_EMIT operationDone(QStringLiteral("粘贴"));
            if (!messages.isEmpty())
                Q_EMIT failed(messages.join(QLatin1Char('\n')));
            if (target == m_folderId)
                refresh();
        });
}

void StgBrowserModel::deleteSelection()
{
    if (m_selection.empty())
        return;
    // Emptied before the request, whether or not it succeeds, so that a later paste cannot refer
    // to an entry deleted here.
    m_clipboard.clear();
    const Json list = recycleList(m_selection);
    const QString what = quotedNames(m_selection);
    runOperation(QStringLiteral("删除"), [list, what] {
        // The call may return no answer at all, which does not count as a failure; only an answer
        // that is present and unsuccessful does.
        const std::optional<Json> answer = CRecycles::create(list);
        if (answer && !CStgBase::succeeded(*answer))
            return outcome({QStringLiteral("删除%1失败：%2").arg(what, refusal(QStringLiteral("recycle"), *answer))});
        return outcome({});
    });
}

void StgBrowserModel::recycleSelection(Recycle which)
{
    if (m_selection.empty())
        return;
    // The selection goes out as one request, so a refusal gives a single message naming all the
    // chosen entries.
    const Json list = recycleList(m_selection);
    const QString what = quotedNames(m_selection);
    const QString name = which == Recycle::Delete    ? QStringLiteral("删除")
                         : which == Recycle::Restore ? QStringLiteral("还原")
                                                     : QStringLiteral("永久删除");
    runOperation(name, [list, what, name, which] {
        // In terms of the recycle resource, deleting creates a recycle item, restoring updates it
        // and purging deletes it.
        const Json answer = which == Recycle::Delete    ? CDepartmentRecycles::create(list)
                            : which == Recycle::Restore ? CDepartmentRecycles::update(list)
                                                        : CDepartmentRecycles::delete_(list);
        if (!CStgBase::succeeded(answer))
            return outcome({QStringLiteral("%1%2失败：%3")
                                .arg(name, what, refusal(QStringLiteral("department recycle"), answer))});
        return outcome({});
    });
}

void StgBrowserModel::runOnEachSelected(const QString &name, const QString &consoleWhat,
                                        std::function<Json(const StgEntry &)> call)
{
    if (m_selection.empty())
        return;
    // The selection is copied into the job, as a new listing clears m_selection while the job may
    // still run.
    runOperation(name, [chosen = m_selection, name, consoleWhat, call] {
        QStringList failures;
        for (const StgEntry &e : chosen) {
            const Json answer = call(e);
            // A refusal is noted and the loop goes on, unlike in paste: if the second of three
            // entries is refused, the third is still sent and one failure is reported.
            if (!CStgBase::succeeded(answer))
                failures << QStringLiteral("%1“%2”失败：%3").arg(name, e.name, refusal(consoleWhat + e.id, answer));
        }
        return outcome(failures);
    });
}

void StgBrowserModel::starSelection()
{
    runOnEachSelected(QStringLiteral("加星"), QStringLiteral("star of "),
                      [](const StgEntry &e) { return CFavourites::add(e.id, e.typeText()); });
}

void StgBrowserModel::exitShareOfSelection()
{
    // No list of grants is passed, which makes the request leave the share instead of removing the
    // rights of listed users.
    runOnEachSelected(QStringLiteral("退出共享"), QStringLiteral("leaving the share of "),
                      [](const StgEntry &e) { return CShares::delete_(e.id, e.typeText()); });
}

void StgBrowserModel::rename(const StgEntry &entry, const QString &newName)
{
    // The entry is copied, since the reference may no longer be valid when the job runs. The new
    // name is sent as given; checking it with nameProblem is up to the caller.
    runOperation(QStringLiteral("重命名"), [e = entry, newName] {
        const Json answer = e.isFolder() ? CFolders::rename(e.id, newName) : CFiles::rename(e.id, newName);
        if (!CStgBase::succeeded(answer))
            return outcome({QStringLiteral("重命名“%1”失败：%2")
                                .arg(e.name, refusal(QStringLiteral("rename of ") + e.id, answer))});
        return outcome({});
    });
}

void StgBrowserModel::createFolder(const QString &name)
{
    // The parent is fixed at the call, so the folder is created there even if the user opens
    // another one before the job runs.
    runOperation(QStringLiteral("新建文件夹"), [parent = m_folderId, name] {
        const Json answer = CFolders::create(parent, name);
        if (!CStgBase::succeeded(answer))
            return outcome({QStringLiteral("新建文件夹“%1”失败：%2")
                                .arg(name, refusal(QStringLiteral("new folder in ") + parent, answer))});
        return outcome({});
    });
}

// -------------------------------------------------------------------- names

QString StgBrowserModel::renameExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives ".gz", while "readme" and ".profile" give nothing. Unlike get_file_type
    // this keeps the case, so "Photo.JPG" gives ".JPG".
    return dot > 0 ? name.mid(dot) : QString();
}

QString StgBrowserModel::nameProblem(const QString &name, const QString &subject)
{
    // Trimming serves this test alone: a name of blanks is refused, but " a " passes and keeps its
    // blanks. An empty return value means that no problem was found.
    if (name.trimmed().isEmpty())
        return QStringLiteral("%1的名称不可为空！").arg(subject);
    for (const QChar c : name) {
        // The control category covers tabs and line breaks, which trimming would not reveal
        // between two letters.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QStringLiteral("%1的名称不可包含“/”、“\\”或控制字符！").arg(subject);
    }
    return QString();
}

QString StgBrowserModel::quotedNames(const std::vector<StgEntry> &entries)
{
    QStringList out;
    for (const StgEntry &e : entries)
        out << QStringLiteral("“%1”").arg(e.name);
    // The entries a and b become “a”、“b” for use inside a message; an empty list gives an empty
    // text.
    return out.join(QStringLiteral("、"));
}
