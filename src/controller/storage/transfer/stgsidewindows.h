#pragma once

#include <QWidget>

#include <nlohmann/json.hpp>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class StgTaskRunner;
class StgTransferQueue;

// The sidebar's own windows: each a window of its own, not modal, so the
// browser's state stays as it was.

// "回收站": the recycle bin, with "还原" and "永久删除" (asked first).
class StgRecycleWindow final : public QWidget {
    Q_OBJECT
public:
    StgRecycleWindow(StgTransferQueue *queue, QWidget *parent = nullptr);
    void refresh();

Q_SIGNALS:
    // Items went back to the drive (the browser lists its folder again).
    void restored();
    void listed();

private:
    void restoreChecked();
    void purgeChecked();
    [[nodiscard]] nlohmann::ordered_json checkedEntries() const;
    void setBusy(bool busy);

    StgTaskRunner *m_runner;
    QTableWidget *m_table;
    QLabel *m_status;
    QPushButton *m_restore;
    QPushButton *m_purge;
    nlohmann::ordered_json m_items = nlohmann::ordered_json::array();
    quint64 m_request = 0;
};

// "星标文件": the starred items; open (a double click) or "下载" downloads.
class StgStarredWindow final : public QWidget {
    Q_OBJECT
public:
    StgStarredWindow(StgTransferQueue *queue, QWidget *parent = nullptr);
    void refresh();

Q_SIGNALS:
    void listed();

private:
    void downloadChecked();

    StgTransferQueue *m_queue;
    StgTaskRunner *m_runner;
    QTableWidget *m_table;
    QLabel *m_status;
    nlohmann::ordered_json m_items = nlohmann::ordered_json::array();
    quint64 m_request = 0;
};

// "已下载": this run's finished downloads with their paths, and
// "打开所在文件夹".
class StgDownloadedWindow final : public QWidget {
    Q_OBJECT
public:
    StgDownloadedWindow(StgTransferQueue *queue, QWidget *parent = nullptr);
    void refresh();
    // The folder "打开所在文件夹" opens for the selected row (empty: none).
    [[nodiscard]] QString selectedFolder() const;

private:
    StgTransferQueue *m_queue;
    QTableWidget *m_table;
};
