#pragma once

// The drive browser's state without a widget: the shown folder, its kind and
// entries, the history, the current entry and the selection, the clipboard,
// and the operations on them. Every service call runs on a worker
// (StgTaskRunner); the shown folder and the history change only when a listing
// has arrived, and answers for a folder no longer asked for are dropped.
//
// The views and menus read from it and send it what the user wants; it tells
// them through signals. It never shows anything: a failure is a signal with the
// text a user may read.

#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/ustgconst.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StgCacheWriter;

// One clipboard entry.
struct StgClipEntry {
    QString id;
    QString type;      // "file" or "folder"
    QString operation; // "copy" or "cut"
    QString name;      // for the messages
};

class StgBrowserModel final : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // What the department recycle bin does with the selection.
    enum class Recycle { Delete, Restore, Purge };

    explicit StgBrowserModel(QObject *parent = nullptr);
    ~StgBrowserModel() override;

    // --- state
    [[nodiscard]] const QString &currentFolderId() const { return m_folderId; }
    [[nodiscard]] const Json &currentFolder() const { return m_folder; }
    [[nodiscard]] const std::vector<StgEntry> &entries() const { return m_entries; }
    // The list view's column titles.
    [[nodiscard]] const QStringList &tableHeaders() const { return m_headers; }
    [[nodiscard]] const QStringList &history() const { return m_history; }
    [[nodiscard]] int historyPos() const { return m_historyPos; }
    [[nodiscard]] bool canGoBack() const { return m_historyPos > 0; }
    [[nodiscard]] bool canGoForward() const { return m_historyPos < m_history.size() - 1; }
    [[nodiscard]] const QList<StgClipEntry> &clipboard() const { return m_clipboard; }
    // The entry last right-clicked or double-clicked.
    [[nodiscard]] const std::optional<StgEntry> &currentEntry() const { return m_current; }
    // The entries the user checked (list) or chose (thumbnails).
    [[nodiscard]] const std::vector<StgEntry> &selection() const { return m_selection; }
    [[nodiscard]] bool busy() const { return m_tasks->pending() > 0; }
    // The kind of the shown folder: the last listing's, else the cache's (as
    // it was when that listing arrived), else 0.
    [[nodiscard]] int currentFolderKind() const;
    // The files of the shown folder whose extension is in the list.
    [[nodiscard]] std::vector<StgEntry> filesOfType(const QStringList &extensions) const;
    // The name the local cache holds for a folder ("" when it holds none).
    [[nodiscard]] QString cachedFolderName(const QString &folderId) const;
    // The pool the browser's windows share for their service calls.
    [[nodiscard]] StgTaskRunner *tasks() const { return m_tasks; }

    // --- what the user chose
    void setCurrentEntry(const std::optional<StgEntry> &entry) { m_current = entry; }
    void setSelection(std::vector<StgEntry> entries) { m_selection = std::move(entries); }

    // --- listing and history
    void refresh();
    void goBack();
    void goForward();
    // Opens the current entry: a folder is listed (and enters the history
    // once it is there); a file is handed on through fileOpened.
    void openCurrent();
    // Shows a listing that arrived for the folder: entries, cache write, signal.
    void showListing(const QString &folderId, Json listing);

    // --- operations on the selection (or the current entry, for a rename)
    void copySelection();
    void cutSelection();
    void paste();
    void deleteSelection();
    void recycleSelection(Recycle what);
    void starSelection();
    void exitShareOfSelection();
    // Renames the entry; `newName` is whole (extension included).
    void rename(const StgEntry &entry, const QString &newName);
    void createFolder(const QString &name);

    // Ends the workers and writes what the cache still holds; called when the browser closes.
    void shutdown();
    // Blocks until the listings shown so far are written to the local cache.
    void waitForCache();

    // The extension of a file name for renaming: from its last dot on ("" when
    // the only dot is the first character or there is none).
    [[nodiscard]] static QString renameExtension(const QString &name);
    // Why a new name cannot be used ("" when it can); `subject` names what is named.
    [[nodiscard]] static QString nameProblem(const QString &name, const QString &subject);
    // The entries' names for a message: “a”、“b”.
    [[nodiscard]] static QString quotedNames(const std::vector<StgEntry> &entries);

Q_SIGNALS:
    // A listing arrived and is shown (the history may have moved with it).
    void listed(const QString &folderId);
    // A listing or an operation failed; `text` is what the user is told.
    void failed(const QString &text);
    // An operation ended (its listing, if any, follows).
    void operationDone(const QString &name);
    // A file was opened; the form decides how it is shown.
    void fileOpened(const StgEntry &entry);
    // Calls are running (the window shows that it waits) or all have answered.
    void busyChanged(bool busy);

private:
    // Lists the folder on a worker; `arrived` runs first when it is shown.
    void listFolder(const QString &folderId, std::function<void()> arrived = {});
    void enterHistory(const QString &folderId);
    // Runs `work` on a worker and lists the shown folder again afterwards;
    // `work` returns {"failed": [texts]} naming what the service refused.
    void runOperation(const QString &name, std::function<Json()> work);
    // One request per selected entry; each refusal is named in the failure.
    void runOnEachSelected(const QString &name, const QString &consoleWhat, std::function<Json(const StgEntry &)> call);

    QString m_folderId;
    Json m_folder;
    std::vector<StgEntry> m_entries;
    QStringList m_headers;
    QStringList m_history{QString()};
    int m_historyPos = 0;
    QList<StgClipEntry> m_clipboard;
    std::optional<StgEntry> m_current;
    std::vector<StgEntry> m_selection;

    StgTaskRunner *m_tasks;
    std::unique_ptr<StgCacheWriter> m_cache;
    quint64 m_listSerial = 0;
    int m_cachedKind = 0; // the cache's kind of the shown folder, when its listing gave none
    bool m_shutDown = false;
};
