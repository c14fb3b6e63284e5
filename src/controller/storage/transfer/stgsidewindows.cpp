#include "controller/storage/transfer/stgsidewindows.h"

#include "controller/storage/interface/crecycles.h"
#include "controller/storage/interface/cmarks.h"
#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

using Json = nlohmann::ordered_json;

QTableWidget *makeTable(QWidget *parent, const QStringList &titles, const char *name)
{
    auto *table = new QTableWidget(0, int(titles.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

// A text cell; names come from the service and are never read as markup
// (table cells show plain text).
QTableWidgetItem *cell(const QString &text, bool checkable = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(checkable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (checkable)
        item->setCheckState(Qt::Unchecked);
    return item;
}

QString typeText(const QString &type)
{
    return type == QLatin1String("folder") ? QStringLiteral("文件夹") : QStringLiteral("文件");
}

// Rows of the items, the name checkable; `columns` gives the other cells.
void fillTable(QTableWidget *table, const Json &items, const std::function<QStringList(const Json &)> &columns)
{
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setRowCount(int(items.size()));
    int row = 0;
    for (const Json &item : items) {
        const QStringList texts = columns(item);
        table->setItem(row, 0, cell(texts.value(0), true));
        for (int c = 1; c < texts.size(); ++c)
            table->setItem(row, c, cell(texts.at(c)));
        ++row;
    }
}

QList<int> checkedRows(const QTableWidget *table)
{
    QList<int> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0) && table->item(r, 0)->checkState() == Qt::Checked)
            rows << r;
    }
    return rows;
}

void showFailure(QWidget *parent, const QString &what, const QString &error)
{
    reportServiceFailure(what + QStringLiteral(": ") + error);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), what + QStringLiteral("：") + error, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Json recordsOf(const Json &answer, const char *what)
{
    if (!isSuccess(answer))
        throw ServiceAnswerError(std::string(what) + " refused: " + answer.dump());
    return dataList(answer);
}

} // namespace

// --- recycle bin -----------------------------------------------------------

StgRecycleWindow::StgRecycleWindow(StgTransferQueue *, QWidget *parent)
    : QWidget(parent, Qt::Window), m_runner(new StgTaskRunner(this)),
      m_table(makeTable(this, {QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("删除时间")},
                        "StgRecycle_tw_items")),
      m_status(new QLabel(this)), m_restore(new QPushButton(QStringLiteral("还原"), this)),
      m_purge(new QPushButton(QStringLiteral("永久删除"), this))
{
    setObjectName(QStringLiteral("StgRecycleWindow"));
    setWindowTitle(QStringLiteral("回收站"));
    resize(520, 420);
    m_status->setObjectName(QStringLiteral("StgRecycle_lb_status"));
    m_status->setTextFormat(Qt::PlainText);
    m_restore->setObjectName(QStringLiteral("StgRecycle_pb_restore"));
    m_purge->setObjectName(QStringLiteral("StgRecycle_pb_purge"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_purge);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(m_restore, &QPushButton::clicked, this, &StgRecycleWindow::restoreChecked);
    connect(m_purge, &QPushButton::clicked, this, &StgRecycleWindow::purgeChecked);
    refresh();
}

void StgRecycleWindow::setBusy(bool busy)
{
    m_status->setText(busy ? QStringLiteral("正在处理…") : QString());
    m_restore->setEnabled(!busy);
    m_purge->setEnabled(!busy);
}

void StgRecycleWindow::refresh()
{
    const quint64 request = ++m_request;
    setBusy(true);
    m_runner->run<Json>([] { return recordsOf(CRecycles::query(), "recycle bin"); },
                        [this, request](Json items) {
                            if (request != m_request)
                                return;
                            m_items = items;
                            fillTable(m_table, m_items, [](const Json &item) {
                                const double when = memberTextOr(item, "recycletime").toDouble();
                                return QStringList{memberTextOr(item, "name"),
                                                   typeText(memberTextOr(item, "recycletype")),
                                                   when > 0 ? timestamp_to_strtime(qint64(std::floor(when))) : QString()};
                            });
                            setBusy(false);
                            if (m_items.empty())
                                m_status->setText(QStringLiteral("回收站是空的"));
                            Q_EMIT listed();
                        },
                        [this, request](const QString &error) {
                            if (request != m_request)
                                return;
                            setBusy(false);
                            showFailure(this, QStringLiteral("无法列出回收站"), error);
                            Q_EMIT listed();
                        });
}

Json StgRecycleWindow::checkedEntries() const
{
    Json entries = Json::array();
    for (int row : checkedRows(m_table)) {
        const Json &item = m_items.at(std::size_t(row));
        entries.push_back({{"recycleid", memberTextOr(item, "recycleid").toStdString()},
                           {"recycletype", memberTextOr(item, "recycletype").toStdString()}});
    }
    return entries;
}

void StgRecycleWindow::restoreChecked()
{
    const Json entries = checkedEntries();
    if (entries.empty())
        return;
    setBusy(true);
    m_runner->run<bool>(
        [entries] {
            const auto answer = CRecycles::update(entries);
            if (answer && !isSuccess(*answer))
                throw ServiceAnswerError("restore refused: " + answer->dump());
            return true;
        },
        [this](bool) {
            Q_EMIT restored();
            refresh();
        },
        [this](const QString &error) {
            setBusy(false);
            showFailure(this, QStringLiteral("还原失败"), error);
            refresh();
        });
}

void StgRecycleWindow::purgeChecked()
{
    const Json entries = checkedEntries();
    if (entries.empty())
        return;
    QMessageBox ask(QMessageBox::Question, QStringLiteral("提醒"),
                    QStringLiteral("永久删除选中的 %1 项？删除后无法恢复。").arg(entries.size()),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    setBusy(true);
    m_runner->run<bool>(
        [entries] {
            const auto answer = CRecycles::delete_(entries);
            if (answer && !isSuccess(*answer))
                throw ServiceAnswerError("purge refused: " + answer->dump());
            return true;
        },
        [this](bool) { refresh(); },
        [this](const QString &error) {
            setBusy(false);
            showFailure(this, QStringLiteral("永久删除失败"), error);
            refresh();
        });
}

// --- starred items -----------------------------------------------------------

StgStarredWindow::StgStarredWindow(StgTransferQueue *queue, QWidget *parent)
    : QWidget(parent, Qt::Window), m_queue(queue), m_runner(new StgTaskRunner(this)),
      m_table(makeTable(this, {QStringLiteral("名称"), QStringLiteral("类型")}, "StgStarred_tw_items")),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("StgStarredWindow"));
    setWindowTitle(QStringLiteral("星标文件"));
    resize(480, 400);
    m_status->setObjectName(QStringLiteral("StgStarred_lb_status"));
    m_status->setTextFormat(Qt::PlainText);
    auto *download = new QPushButton(QStringLiteral("下载"), this);
    download->setObjectName(QStringLiteral("StgStarred_pb_download"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(download);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(download, &QPushButton::clicked, this, &StgStarredWindow::downloadChecked);
    // Opening a starred file downloads it.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || std::size_t(row) >= m_items.size())
            return;
        const Json &item = m_items.at(std::size_t(row));
        m_queue->downloadEntries({StgTransferEntry{memberTextOr(item, "markid"), memberTextOr(item, "name"), 0,
                                                   memberTextOr(item, "marktype") == QLatin1String("folder")}},
                                 this);
    });
    refresh();
}

void StgStarredWindow::refresh()
{
    const quint64 request = ++m_request;
    m_status->setText(QStringLiteral("正在加载…"));
    m_runner->run<Json>([] { return recordsOf(CFavourites::query(), "starred items"); },
                        [this, request](Json items) {
                            if (request != m_request)
                                return;
                            m_items = items;
                            fillTable(m_table, m_items, [](const Json &item) {
                                return QStringList{memberTextOr(item, "name"), typeText(memberTextOr(item, "marktype"))};
                            });
                            m_status->setText(m_items.empty() ? QStringLiteral("没有星标文件") : QString());
                            Q_EMIT listed();
                        },
                        [this, request](const QString &error) {
                            if (request != m_request)
                                return;
                            m_status->clear();
                            showFailure(this, QStringLiteral("无法列出星标文件"), error);
                            Q_EMIT listed();
                        });
}

void StgStarredWindow::downloadChecked()
{
    QList<StgTransferEntry> entries;
    for (int row : checkedRows(m_table)) {
        const Json &item = m_items.at(std::size_t(row));
        entries.append(StgTransferEntry{memberTextOr(item, "markid"), memberTextOr(item, "name"), 0,
                                        memberTextOr(item, "marktype") == QLatin1String("folder")});
    }
    if (!entries.isEmpty())
        m_queue->downloadEntries(entries, this);
}

// --- downloads of this run ---------------------------------------------------

StgDownloadedWindow::StgDownloadedWindow(StgTransferQueue *queue, QWidget *parent)
    : QWidget(parent, Qt::Window), m_queue(queue),
      m_table(makeTable(this, {QStringLiteral("名称"), QStringLiteral("保存位置"), QStringLiteral("完成时间")},
                        "StgDownloaded_tw_items"))
{
    setObjectName(QStringLiteral("StgDownloadedWindow"));
    setWindowTitle(QStringLiteral("已下载"));
    resize(640, 400);
    auto *open = new QPushButton(QStringLiteral("打开所在文件夹"), this);
    open->setObjectName(QStringLiteral("StgDownloaded_pb_open_folder"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, [this] {
        const QString folder = selectedFolder();
        if (!folder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    connect(queue, &StgTransferQueue::fileDownloaded, this, &StgDownloadedWindow::refresh);
    refresh();
}

void StgDownloadedWindow::refresh()
{
    const QList<StgDownloadRecord> records = m_queue->finishedDownloads();
    m_table->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row) {
        const StgDownloadRecord &r = records.at(row);
        m_table->setItem(row, 0, cell(r.name));
        m_table->setItem(row, 1, cell(QDir::toNativeSeparators(r.localPath)));
        m_table->setItem(row, 2, cell(r.finishedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    if (m_table->currentRow() < 0 && !records.isEmpty())
        m_table->selectRow(int(records.size()) - 1);
}

QString StgDownloadedWindow::selectedFolder() const
{
    const int row = m_table->currentRow();
    const QList<StgDownloadRecord> records = m_queue->finishedDownloads();
    if (row < 0 || row >= records.size())
        return QString();
    return QFileInfo(records.at(row).localPath).absolutePath();
}
