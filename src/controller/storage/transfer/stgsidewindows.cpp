/*
 * Builds three side windows of the drive: the recycle bin, the starred items and the finished
 * downloads. The first two share a base that fetches records on a worker, keeps them in m_items
 * and draws them as rows in the same order, so that a row number leads back to its record. A
 * refusal by the service is thrown on the worker and comes back as a sentence shown in a box. The
 * downloads window makes no service call and reads the transfer queue instead.
 */
#include "controller/storage/transfer/stgsidewindows.h"

#include "controller/storage/interface/cmarks.h"
#include "controller/storage/interface/crecycles.h"
#include "controller/storage/interface/cstgbase.h"
#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/ustgconst.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"
#include "view/windowplacement.h"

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

namespace
{

using Json = nlohmann::ordered_json;

// Makes an empty, read-only table in which whole rows are selected, one at a time. Choosing
// several entries is done with the check boxes, not with the selection.
QTableWidget *makeTable(QWidget *parent, const QStringList &titles, const char *name)
{
    auto *table = new QTableWidget(0, int(titles.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The name takes what the other columns leave; they are sized to their
    // texts after each fill, with room on both sides (fitTable).
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call for all columns, which would otherwise set the first one back to
    // Interactive.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setTextElideMode(Qt::ElideRight);
    return table;
}

// Columns after the name as wide as their widest text or title plus a margin,
// so that "文件" or a time never touches the cell's border.
void fitTable(QTableWidget *table)
{
    constexpr int kMargin = 24;
    constexpr int kWidest = 260; // a long local folder is shortened, not the names squeezed out
    // Starts at 1 because the name column stretches by itself. A column 80 wide becomes 104; one
    // of 250 would be 274 and is cut to 260.
    for (int c = 1; c < table->columnCount(); ++c) {
        table->resizeColumnToContents(c);
        table->setColumnWidth(c, qMin(table->columnWidth(c) + kMargin, kWidest));
    }
}

// A text cell; names come from the service and are never read as markup
// (table cells show plain text).
QTableWidgetItem *cell(const QString &text, bool checkable = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(checkable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Set only for checkable cells, because an item that has a check state is drawn with a box,
    // whatever its flags say.
    if (checkable)
        item->setCheckState(Qt::Unchecked);
    return item;
}

QString typeText(const QString &type)
{
    // Whatever is not exactly "folder", an empty type included, is shown as a file.
    return type == QLatin1String("folder") ? QStringLiteral("文件夹") : QStringLiteral("文件");
}

// Rows of the items, the name checkable; `columns` gives the other cells.
void fillTable(QTableWidget *table, const Json &items, const std::function<QStringList(const Json &)> &columns)
{
    // With sorting on, a row could move as soon as a cell is set, and the following cells would
    // land in the wrong row.
    table->setSortingEnabled(false);
    // Dropping all rows first also drops the old check marks, which belonged to the previous
    // records.
    table->setRowCount(0);
    table->setRowCount(int(items.size()));
    int row = 0;
    for (const Json &item : items) {
        const QStringList texts = columns(item);
        // value(0) gives an empty text when the list is empty, where at(0) would not be allowed.
        QTableWidgetItem *name = cell(texts.value(0), true);
        name->setToolTip(texts.value(0));
        table->setItem(row, 0, name);
        for (int c = 1; c < texts.size(); ++c)
            table->setItem(row, c, cell(texts.at(c)));
        ++row;
    }
    fitTable(table);
}

// `error` is the sentence for the user; the console line was written when it failed.
void showFailure(QWidget *parent, const QString &what, const QString &error)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), what + QStringLiteral("：") + error, QMessageBox::Ok,
                    parent);
    // Plain text, so that nothing in the message is taken for markup.
    box.setTextFormat(Qt::PlainText);
    windowplacement::execCentredOn(&box, parent);
}

// Runs on the worker as part of a fetch: the exception it throws for a refusal becomes the failure
// callback of refresh.
Json recordsOf(const Json &answer, const char *what)
{
    if (!isSuccess(answer))
        throw CStgBase::answerError(QString::fromLatin1(what), answer);
    return dataList(answer);
}

} // namespace

// --- the common list --------------------------------------------------------

StgItemListWindow::StgItemListWindow(const Columns &columns, std::function<Json()> fetch,
                                     std::function<QStringList(const Json &)> row, QWidget *parent)
    : QWidget(parent, Qt::Window), m_runner(new StgTaskRunner(this)),
      m_table(makeTable(this, columns.headers, columns.tableName)), m_status(new QLabel(this)), m_columns(columns),
      m_fetch(std::move(fetch)), m_row(std::move(row)), m_buttons(new QHBoxLayout)
{
    setWindowTitle(columns.title);
    setWindowIcon(stgWindowIcon());
    resize(520, 420);
    // The prefix comes from the table's name: "StgRecycle_tw_items" gives "StgRecycle_lb_status".
    m_status->setObjectName(QString::fromLatin1(columns.tableName).section(QLatin1Char('_'), 0, 0) +
                            QStringLiteral("_lb_status"));
    m_status->setTextFormat(Qt::PlainText);
    m_buttons->addWidget(m_status, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(m_buttons);
}

void StgItemListWindow::setBusy(bool busy)
{
    // Leaving the busy state empties the status line, so a text meant to stay must be set after
    // this call.
    m_status->setText(busy ? QStringLiteral("正在加载…") : QString());
    // Searches the children at each call, so buttons added by the derived windows are covered too.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(!busy);
}

void StgItemListWindow::refresh()
{
    // Numbers the request. If refresh is called twice, the answer to request 1 finds m_request at
    // 2 and is dropped, so an older list cannot replace a newer one.
    const quint64 request = ++m_request;
    setBusy(true);
    m_runner->run<Json>(
        m_fetch,
        [this, request](Json items) {
            if (request != m_request)
                return;
            m_items = items;
            fillTable(m_table, m_items, m_row);
            setBusy(false);
            // Comes after setBusy(false), which would wipe the text.
            if (m_items.empty())
                m_status->setText(m_columns.emptyText);
            Q_EMIT listed();
        },
        [this, request](const QString &error) {
            if (request != m_request)
                return;
            // The old rows and m_items stay as they were; listed is sent after a failure too, so
            // it means the attempt has ended.
            setBusy(false);
            showFailure(this, m_columns.failureText, error);
            Q_EMIT listed();
        },
        QString::fromLatin1(m_columns.tableName));
}

QList<int> StgItemListWindow::checkedRows() const
{
    QList<int> rows;
    // Row r stands for m_items[r], so both lengths bound the loop. The rows come out in ascending
    // order.
    for (int r = 0; r < m_table->rowCount() && std::size_t(r) < m_items.size(); ++r) {
        if (m_table->item(r, 0) && m_table->item(r, 0)->checkState() == Qt::Checked)
            rows << r;
    }
    return rows;
}

// --- recycle bin -----------------------------------------------------------

StgRecycleWindow::StgRecycleWindow(StgTransferQueue *, QWidget *parent)
    : StgItemListWindow(
          {QStringLiteral("回收站"),
           {QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("删除时间")},
           "StgRecycle_tw_items",
           QStringLiteral("回收站是空的"),
           QStringLiteral("无法列出回收站")},
          [] { return recordsOf(CRecycles::query(), "recycle bin"); },
          [](const Json &item) {
              // A missing or unreadable time becomes 0 and leaves the cell empty; a fraction is
              // cut, so 1700000000.9 is shown as 1700000000.
              const double when = memberTextOr(item, "recycletime").toDouble();
              return QStringList{memberTextOr(item, "name"), typeText(memberTextOr(item, "recycletype")),
                                 when > 0 ? timestamp_to_strtime(qint64(std::floor(when))) : QString()};
          },
          parent),
      m_restore(new QPushButton(QStringLiteral("还原"), this)),
      m_purge(new QPushButton(QStringLiteral("永久删除"), this))
{
    setObjectName(QStringLiteral("StgRecycleWindow"));
    m_restore->setObjectName(QStringLiteral("StgRecycle_pb_restore"));
    m_purge->setObjectName(QStringLiteral("StgRecycle_pb_purge"));
    buttonRow()->addWidget(m_restore);
    buttonRow()->addWidget(m_purge);
    connect(m_restore, &QPushButton::clicked, this,
            [this] { sendChecked(&CRecycles::update, QStringLiteral("还原失败"), true); });
    connect(m_purge, &QPushButton::clicked, this, [this] {
        // Nothing checked: return before asking about 0 entries.
        if (checkedRows().isEmpty())
            return;
        QMessageBox ask(QMessageBox::Question, QStringLiteral("提醒"),
                        QStringLiteral("永久删除选中的 %1 项？删除后无法恢复。").arg(checkedRows().size()),
                        QMessageBox::Yes | QMessageBox::No, this);
        // Enter alone must not purge, since that cannot be undone.
        ask.setDefaultButton(QMessageBox::No);
        if (windowplacement::execCentredOn(&ask, this) == QMessageBox::Yes)
            sendChecked(&CRecycles::delete_, QStringLiteral("永久删除失败"), false);
    });
    // Last, because the refresh disables the buttons it finds and they must exist by then.
    refresh();
}

// Sends all checked entries in one call, for restoring as well as for purging. They are gathered
// here and copied into the job, so the worker does not touch m_items or the table.
void StgRecycleWindow::sendChecked(std::function<std::optional<Json>(const Json &)> op, const QString &failure,
                                   bool restoring)
{
    Json entries = Json::array();
    for (int row : checkedRows()) {
        const Json &item = m_items.at(std::size_t(row));
        entries.push_back({{"recycleid", memberTextOr(item, "recycleid").toStdString()},
                           {"recycletype", memberTextOr(item, "recycletype").toStdString()}});
    }
    if (entries.empty())
        return;
    setBusy(true);
    m_runner->run<bool>(
        [op, entries] {
            const auto answer = op(entries);
            // An empty optional counts as success; only an answer that reports a refusal is
            // thrown.
            if (answer && !isSuccess(*answer))
                throw CStgBase::answerError(QStringLiteral("recycle bin change"), *answer);
            return true;
        },
        [this, restoring](bool) {
            // Only restoring puts something back into the drive's folders, so a purge sends no
            // signal.
            if (restoring)
                Q_EMIT restored();
            refresh();
        },
        [this, failure](const QString &error) {
            setBusy(false);
            showFailure(this, failure, error);
            // Fetched again after a failure too, so the rows show what the service now holds.
            refresh();
        },
        QStringLiteral("recycle bin change"));
}

// --- starred items -----------------------------------------------------------

StgStarredWindow::StgStarredWindow(StgTransferQueue *queue, QWidget *parent)
    : StgItemListWindow(
          {QStringLiteral("星标文件"),
           {QStringLiteral("名称"), QStringLiteral("类型")},
           "StgStarred_tw_items",
           QStringLiteral("没有星标文件"),
           QStringLiteral("无法列出星标文件")},
          [] { return recordsOf(CFavourites::query(), "starred items"); },
          [](const Json &item) {
              return QStringList{memberTextOr(item, "name"), typeText(memberTextOr(item, "marktype"))};
          },
          parent),
      m_queue(queue)
{
    setObjectName(QStringLiteral("StgStarredWindow"));
    auto *download = new QPushButton(QStringLiteral("下载"), this);
    download->setObjectName(QStringLiteral("StgStarred_pb_download"));
    buttonRow()->addWidget(download);
    // `this->` is needed: the local button is also called download and hides the method.
    connect(download, &QPushButton::clicked, this, [this] { this->download(checkedRows()); });
    // Opening a starred item downloads it.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Double-clicking takes this one row and ignores the check marks. The table stays usable
        // during a refresh, hence the range check.
        if (row >= 0 && std::size_t(row) < m_items.size())
            this->download({row});
    });
    refresh();
}

void StgStarredWindow::download(const QList<int> &rows)
{
    QList<StgTransferEntry> entries;
    for (int row : rows) {
        const Json &item = m_items.at(std::size_t(row));
        // No size is taken from a starred record, so 0 is passed. The rows must be valid indexes
        // of m_items, as at() throws for others.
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
    setWindowIcon(stgWindowIcon());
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
    // Keeps an open window up to date while downloads go on finishing.
    connect(queue, &StgTransferQueue::fileDownloaded, this, &StgDownloadedWindow::refresh);
    refresh();
}

void StgDownloadedWindow::refresh()
{
    const QList<StgDownloadRecord> records = m_queue->finishedDownloads();
    // Unlike fillTable, this resizes without clearing first, so the user's current row can survive
    // an update.
    m_table->setRowCount(int(records.size()));
    for (int row = 0; row < records.size(); ++row) {
        const StgDownloadRecord &r = records.at(row);
        QTableWidgetItem *name = cell(r.name);
        name->setToolTip(r.name);
        m_table->setItem(row, 0, name);
        QTableWidgetItem *where = cell(QDir::toNativeSeparators(r.localPath));
        where->setToolTip(where->text());
        m_table->setItem(row, 1, where);
        m_table->setItem(row, 2, cell(r.finishedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    fitTable(m_table);
    // Picks the last record only when no row is current, which gives the folder button something
    // to open without moving the user's choice.
    if (m_table->currentRow() < 0 && !records.isEmpty())
        m_table->selectRow(int(records.size()) - 1);
}

QString StgDownloadedWindow::selectedFolder() const
{
    const int row = m_table->currentRow();
    // Rows were filled in the order of this list, so the row number is its index; a row outside it
    // gives an empty text and the button does nothing.
    const QList<StgDownloadRecord> records = m_queue->finishedDownloads();
    if (row < 0 || row >= records.size())
        return QString();
    // The folder holding the file: "D:/a/b.txt" gives "D:/a".
    return QFileInfo(records.at(row).localPath).absolutePath();
}
