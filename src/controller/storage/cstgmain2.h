#pragma once

// The drive tab "云盘": the browser laid out as a left pane (tool bar and the
// view in use) and a right pane (placeholder, viewer or file pane). The state
// lives in the browser model; the form draws it through the two views, opens
// the menus and the dialogs, and hands the user's choices to the model.

#include "controller/storage/stgbrowsermenus.h"
#include "controller/storage/stgbrowsermodel.h"

#include <QWidget>

#include <memory>

class CStgViewer;
class CTableViewer;
class CThumViewer;
class QGridLayout;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVCommonUIMenu00;
class StgDrivePort;
class StgFilePane;

class CStgMain2 final : public QWidget
{
    Q_OBJECT
public:
    explicit CStgMain2(QWidget *parent = nullptr);
    ~CStgMain2() override;

    [[nodiscard]] StgBrowserModel *browserModel() const { return m_model; }

    // --- the parts, for the main window and tests
    [[nodiscard]] QToolButton *backButton() const { return m_back; }
    [[nodiscard]] QToolButton *forwardButton() const { return m_forward; }
    [[nodiscard]] QToolButton *listButton() const { return m_list; }
    [[nodiscard]] QToolButton *thumButton() const { return m_thum; }
    [[nodiscard]] QWidget *placeholder() const { return m_placeholder; }
    [[nodiscard]] CStgViewer *currentView() const { return m_currentView; }
    [[nodiscard]] CTableViewer *listView() const { return m_listView; }
    [[nodiscard]] CThumViewer *thumView() const { return m_thumView; }
    [[nodiscard]] QScrollArea *thumArea() const { return m_thumArea; }
    [[nodiscard]] QMenu *shownMenu() const { return m_menus->shownMenu(); }
    [[nodiscard]] QVCommonUIMenu00 *sidebarMenu() const { return m_menus->sidebarMenu(); }
    [[nodiscard]] QVCommonUIMenu00 *addMenu() const { return m_menus->addMenu(); }
    [[nodiscard]] StgFilePane *filePane() const { return m_filePane; }
    [[nodiscard]] StgDrivePort *port() const { return m_port.get(); }

    // The style of a tool-bar picture button: stem "back", "forward",
    // "viewtypelist" or "viewtypepic"; withDisabled adds the disabled picture.
    [[nodiscard]] static QString toolButtonStyle(const QString &stem, bool withDisabled);

    // --- what the user asks for (tool bar, menus, views)
    void refresh_data() { m_model->refresh(); }
    void navigat_back() { m_model->goBack(); }
    void navigat_forward() { m_model->goForward(); }
    void change_view_list();
    void change_view_thum();
    void open_folder_file() { m_model->openCurrent(); }
    // Every menu opens at the mouse cursor, wherever the view was clicked.
    void show_context_menu(const QPoint &pos = {})
    {
        Q_UNUSED(pos)
        m_menus->showContextMenu();
    }
    void show_sidebar_menu() { m_menus->showSidebarMenu(); }
    void show_add_menu() { m_menus->showAddMenu(); }
    void change_mode_to_starfile();
    void change_mode_to_downloaded();
    void change_mode_to_transport();
    void change_mode_to_recycle();
    void copy_folder_file() { m_model->copySelection(); }
    void cut_folder_file() { m_model->cutSelection(); }
    void paste_folder_file() { m_model->paste(); }
    void delete_folder_file() { m_model->deleteSelection(); }
    void delete_department_file() { m_model->recycleSelection(StgBrowserModel::Recycle::Delete); }
    void reduction_department_recycle_file() { m_model->recycleSelection(StgBrowserModel::Recycle::Restore); }
    void delete_forever_department_recycle_file();
    void star_folder_file() { m_model->starSelection(); }
    void exit_share() { m_model->exitShareOfSelection(); }
    void rename_folder_file();
    void create_new_folders();
    void upload_file();
    void download_folder_file();
    void attribute_folder_file();

    // Ends transfers and waits for every worker; called when the main window closes.
    void shutdown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildLeft();
    QWidget *buildRight();
    void carryOut(StgBrowserMenus::Action action);
    void showListed();
    void showFailure(const QString &text);
    // A batch of uploads into the folder ended.
    void uploadsFinished(const QString &folderId);
    void updateHistoryButtons();
    // Shows a file the model opened: pictures and documents in the viewer, an
    // archive in its pane while it downloads, anything else in its pane.
    void showFile(const StgEntry &entry);
    void showFilePane(const StgEntry &entry);
    void showPictures(const QString &fileId);
    void showDocument(const QString &fileId);
    void downloadEntries(const std::vector<StgEntry> &entries);

    StgBrowserModel *m_model;
    StgBrowserMenus *m_menus;
    std::unique_ptr<StgDrivePort> m_port;
    QGridLayout *m_leftLayout = nullptr;
    QHBoxLayout *m_rightLayout = nullptr;
    QWidget *m_rightPane = nullptr;
    QWidget *m_placeholder = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_list = nullptr;
    QToolButton *m_thum = nullptr;
    CStgViewer *m_currentView = nullptr;
    CTableViewer *m_listView = nullptr;
    CThumViewer *m_thumView = nullptr;
    QScrollArea *m_thumArea = nullptr;
    StgFilePane *m_filePane = nullptr;
    bool m_shutDown = false;
};
