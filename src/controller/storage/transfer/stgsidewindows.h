#pragma once

#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class StgTaskRunner;
class StgTransferQueue;

// The sidebar's own windows: each a window of its own, not modal, so the
// browser's state stays as it was.

// A window listing drive items that the service gives as one list, each row
// checkable; the list is asked on a worker.
class StgItemListWindow : public QWidget
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    void refresh();

Q_SIGNALS:
    // A listing arrived (or failed) and the table shows it.
    void listed();

protected:
    struct Columns {
        QString title;
        QStringList headers;
        const char *tableName;
        QString emptyText;   // shown when the list is empty
        QString failureText; // heads the box when the list cannot be had
    };
    // `fetch` runs on a worker and returns the records; `row` gives each
    // row's texts, the first one checkable.
    StgItemListWindow(const Columns &columns, std::function<Json()> fetch, std::function<QStringList(const Json &)> row,
                      QWidget *parent);
    [[nodiscard]] QList<int> checkedRows() const;
    [[nodiscard]] QHBoxLayout *buttonRow() const { return m_buttons; }
    void setBusy(bool busy);

    StgTaskRunner *m_runner;
    QTableWidget *m_table;
    QLabel *m_status;
    Json m_items = Json::array();

private:
    Columns m_columns;
    std::function<Json()> m_fetch;
    std::function<QStringList(const Json &)> m_row;
    QHBoxLayout *m_buttons;
    quint64 m_request = 0;
};

// "回收站": the recycle bin, with "还原" and "永久删除" (asked first).
class StgRecycleWindow final : public StgItemListWindow
{
    Q_OBJECT
public:
    explicit StgRecycleWindow(StgTransferQueue *queue, QWidget *parent = nullptr);

Q_SIGNALS:
    // Items went back to the drive (the browser lists its folder again).
    void restored();

private:
    // Sends the checked entries with `op`; a refusal or failure is shown
    // under `failure`. The bin is listed again either way.
    void sendChecked(std::function<std::optional<Json>(const Json &)> op, const QString &failure, bool restoring);

    QPushButton *m_restore;
    QPushButton *m_purge;
};

// "星标文件": the starred items; open (a double click) or "下载" downloads.
class StgStarredWindow final : public StgItemListWindow
{
    Q_OBJECT
public:
    explicit StgStarredWindow(StgTransferQueue *queue, QWidget *parent = nullptr);

private:
    void download(const QList<int> &rows);

    StgTransferQueue *m_queue;
};

// "已下载": this run's finished downloads with their paths, and
// "打开所在文件夹".
class StgDownloadedWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit StgDownloadedWindow(StgTransferQueue *queue, QWidget *parent = nullptr);
    void refresh();
    // The folder "打开所在文件夹" opens for the selected row (empty: none).
    [[nodiscard]] QString selectedFolder() const;

private:
    StgTransferQueue *m_queue;
    QTableWidget *m_table;
};
