#pragma once

// The drive browser's state and behaviour: the shown folder and its entries,
// the history, the two views, opening entries, the context menus and the
// operations on files and folders. Every service call runs on a worker
// (StgTaskRunner); the shown folder, the history and the buttons change only when
// a listing has arrived, and answers for a folder no longer asked for are
// dropped.

#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/ustgconst.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CStgViewer;
class CTableViewer;
class CThumViewer;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVCommonUIMenu00;
class StgCacheWriter;
class StgDrivePort;
class StgFilePane;

// One clipboard entry.
struct StgClipEntry {
    QString id;
    QString type;      // "file" or "folder"
    QString operation; // "copy" or "cut"
    QString name;      // for the messages
};

class CStgModelBase : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit CStgModelBase(QWidget *parent = nullptr);
    ~CStgModelBase() override;

    // --- state, read by the views and by tests
    [[nodiscard]] const QString &currentFolderId() const { return str_current_folderid; }
    [[nodiscard]] const Json &currentFolder() const { return dic_current_folder; }
    [[nodiscard]] const std::vector<StgEntry> &entries() const { return lst_current_ff; }
    [[nodiscard]] QStringList lst_current_tableview_headers() const { return m_headers; }
    [[nodiscard]] const QStringList &history() const { return lst_folder_history; }
    [[nodiscard]] int historyPos() const { return int_folder_history_pos; }
    [[nodiscard]] const QList<StgClipEntry> &clipboard() const { return lst_copy_cut_buffer; }
    [[nodiscard]] CStgViewer *currentView() const { return current_view; }
    [[nodiscard]] CTableViewer *listView() const { return stg_fStgMain_data_view; }
    [[nodiscard]] CThumViewer *thumView() const { return stg_fStgMain_thum_view; }
    [[nodiscard]] QMenu *shownMenu() const { return m_shownMenu; }
    [[nodiscard]] StgFilePane *filePane() const { return m_filePane; }
    [[nodiscard]] bool busy() const { return m_tasks->pending() > 0; }
    // The kind of the shown folder: the last listing's, else the cache's (as
    // it was when that listing arrived), else 0.
    [[nodiscard]] int currentFolderKind() const;
    [[nodiscard]] StgDrivePort *port() const { return m_port.get(); }
    [[nodiscard]] QVCommonUIMenu00 *sidebarMenu() const { return m_sidebarMenu; }
    [[nodiscard]] QVCommonUIMenu00 *addMenu() const { return m_addMenu; }
    [[nodiscard]] QScrollArea *thumArea() const { return m_thumArea; }

    // --- listing and history
    void refresh_data();
    // Shows a listing that arrived for the folder: entries, cache write, redraw.
    void showListing(const QString &folderId, Json listing);
    void refresh_view();
    void add_folder_history(const QString &str_id);
    void navigat_back();
    void navigat_forward();
    void change_view_list();
    void change_view_thum();
    void open_folder_file();
    // Called by a view on a double click after it has set its current entry.
    void openDoubleClicked();
    [[nodiscard]] std::vector<StgEntry> get_file_list_by_type(const QStringList &lst_file_type) const;
    void view_pic(const QString &str_pic_file_id);
    void view_file(const QString &str_file_id);

    // --- tool-bar menus and sidebar modes
    void show_sidebar_menu();
    void show_add_menu();
    void change_mode_to_starfile();
    void change_mode_to_downloaded();
    void change_mode_to_transport();
    void change_mode_to_recycle();
    void change_mode_to_storage() {}
    void change_mode_to_share() {}
    void change_mode_to_recent() {}

    // --- context menus and operations
    void show_context_menu(const QPoint &pos);
    void copy_folder_file();
    void cut_folder_file();
    void paste_folder_file();
    void delete_folder_file();
    void delete_department_file();
    void reduction_department_recycle_file();
    void delete_forever_department_recycle_file();
    void star_folder_file();
    void exit_share();
    void rename_folder_file();
    void create_new_folders();
    void upload_file();
    void download_folder_file();
    void attribute_folder_file();
    void share_folder_file() {}
    void moveto_folder_file() {}
    void resend_file() {}

    // Ends transfers and waits for every worker; called when the main window closes.
    void shutdown();
    // Blocks until the listings shown so far are written to the local cache.
    void waitForCache();

    // The extension of a file name for renaming: from its last dot on ("" when
    // the only dot is the first character or there is none).
    [[nodiscard]] static QString renameExtension(const QString &name);
    // Why a new name cannot be used ("" when it can); `subject` names what is named.
    [[nodiscard]] static QString nameProblem(const QString &name, const QString &subject);

Q_SIGNALS:
    // A listing arrived and is shown.
    void listed(const QString &folderId);
    // A listing or an operation failed; the user was told.
    void failed(const QString &what);
    // An operation ended (its listing, if any, follows).
    void operationDone(const QString &name);

protected:
    // Filled by the form that lays the browser out.
    QGridLayout *m_leftLayout = nullptr;
    QHBoxLayout *m_rightLayout = nullptr;
    QWidget *m_rightPane = nullptr;
    QWidget *m_placeholder = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QPushButton *m_sidebarButton = nullptr;
    QPushButton *m_addButton = nullptr;
    std::function<void()> evt_double_clicked;

    void updateHistoryButtons();
    void closeEvent(QCloseEvent *event) override;
    // The sidebar and add menus, once their buttons exist.
    void buildToolMenus();

private:
    void buildMenus();
    // Lists the folder on a worker; `arrived` runs first when it is shown.
    void listFolder(const QString &folderId, std::function<void()> arrived = {});
    void showFailure(const QString &text);
    void showMenu(QMenu *menu);
    [[nodiscard]] std::vector<StgEntry> selection() const;
    [[nodiscard]] std::optional<StgEntry> currentEntry() const;
    // Runs `work` on a worker and lists the shown folder again afterwards;
    // `work` returns {"failed": [texts]} naming what the service refused.
    void runOperation(const QString &name, std::function<Json()> work, bool relist = true);
    void runRecycle(const QString &name, int which);
    void showFilePane(const StgEntry &entry);
    void hidePlaceholder();
    void downloadEntries(const std::vector<StgEntry> &entries);
    void askName(const QString &title, const QString &label, const QString &prefill, const QString &subject,
                 std::function<void(const QString &)> accepted);

    QString str_current_folderid;
    Json dic_current_folder;
    std::vector<StgEntry> lst_current_ff;
    QStringList m_headers;
    QStringList lst_folder_history{QString()};
    int int_folder_history_pos = 0;
    QList<StgClipEntry> lst_copy_cut_buffer;
    CStgViewer *current_view = nullptr;
    CTableViewer *stg_fStgMain_data_view = nullptr;
    CThumViewer *stg_fStgMain_thum_view = nullptr;

    QMenu *mnu_department_files = nullptr;
    QMenu *mnu_department_recycle_files = nullptr;
    QMenu *mnu_meetting_folders = nullptr;
    QMenu *mnu_meetting_files = nullptr;
    QMenu *mnu_share_read_files = nullptr;
    QMenu *mnu_share_write_files = nullptr;
    QPointer<QMenu> m_generalMenu;
    std::function<QMenu *()> m_makeGeneralMenu;
    QPointer<QMenu> m_shownMenu;
    StgFilePane *m_filePane = nullptr;
    QScrollArea *m_thumArea = nullptr;
    QVCommonUIMenu00 *m_sidebarMenu = nullptr;
    QVCommonUIMenu00 *m_addMenu = nullptr;
    quint64 m_openSerial = 0;

    StgTaskRunner *m_tasks;
    std::unique_ptr<StgCacheWriter> m_cache;
    std::unique_ptr<StgDrivePort> m_port;
    quint64 m_listSerial = 0;
    int m_cachedKind = 0; // the cache's kind of the shown folder, when its listing gave none
    bool m_shutDown = false;
};
