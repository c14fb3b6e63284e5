/*
 * Shows file transfers in a window tied to the life of a transfer queue. A keeper object, added to
 * the queue as a named child, makes the window on first use and destroys it together with the
 * queue; the static functions find that keeper again by its name. When the queue signals a changed
 * batch, the window finds or creates the panel of that batch and hands it the batch's current
 * state. Cancel requests go the other way, from a panel straight to the queue.
 */
#include "controller/storage/transfer/stgtransferwindow.h"

#include "controller/storage/transfer/stgbatchpanel.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/ustgconst.h"
#include "view/windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Lives as a child of the queue: holds the queue's window and deletes it
// when the queue goes.
class WindowKeeper final : public QObject {
public:
    explicit WindowKeeper(StgTransferQueue *queue) : QObject(queue), m_queue(queue)
    {
        setObjectName(QStringLiteral("StgTransferWindowKeeper"));
        connect(queue, &StgTransferQueue::transfersAdded, this, [this] { show(); });
    }
    // The keeper makes the window without a parent, so no widget deletes it. The QPointer is null
    // if the window was never made or is already gone, and deleting null does nothing.
    ~WindowKeeper() override { delete m_window; }

    StgTransferWindow *window()
    {
        if (!m_window)
            m_window = new StgTransferWindow(m_queue);
        return m_window;
    }

    void show()
    {
        StgTransferWindow *w = window();
        // Opened beside the window the user works in, like the other windows.
        if (!w->isVisible())
            windowplacement::showCentredOn(w, QApplication::activeWindow());
        w->show();
        w->raise();
    }

    static WindowKeeper *of(StgTransferQueue *queue)
    {
        // The keeper has no Q_OBJECT, so findChild() can't search for its type: the name finds it
        // and the cast confirms it.
        return dynamic_cast<WindowKeeper *>(
            queue->findChild<QObject *>(QStringLiteral("StgTransferWindowKeeper"), Qt::FindDirectChildrenOnly));
    }

private:
    StgTransferQueue *m_queue;
    QPointer<StgTransferWindow> m_window;
};

} // namespace

void StgTransferWindow::attachTo(StgTransferQueue *queue)
{
    if (queue && !WindowKeeper::of(queue))
        new WindowKeeper(queue);
}

StgTransferWindow *StgTransferWindow::of(StgTransferQueue *queue)
{
    WindowKeeper *keeper = queue ? WindowKeeper::of(queue) : nullptr;
    return keeper ? keeper->window() : nullptr;
}

void StgTransferWindow::showFor(StgTransferQueue *queue)
{
    if (WindowKeeper *keeper = queue ? WindowKeeper::of(queue) : nullptr)
        keeper->show();
}

StgTransferWindow::StgTransferWindow(StgTransferQueue *queue, QWidget *parent)
    : QWidget(parent, Qt::Window), m_queue(queue)
{
    setObjectName(QStringLiteral("StgTransferWindow"));
    setWindowTitle(QStringLiteral("文件传输"));
    setWindowIcon(stgWindowIcon());
    resize(520, 420);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    m_list = new QVBoxLayout(inner);
    // Panels go in at index 0, so the stretch stays last and keeps them packed at the top.
    m_list->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    connect(queue, &StgTransferQueue::batchChanged, this, &StgTransferWindow::refreshBatch);
    // Batches queued before the window existed sent their signals unseen; their panels are made
    // here.
    for (const auto &b : queue->batches())
        refreshBatch(b.id);
}

void StgTransferWindow::refreshBatch(int batchId)
{
    StgBatchPanel *p = m_panels.value(batchId);
    if (!p) {
        p = new StgBatchPanel(batchId, this);
        connect(p, &StgBatchPanel::cancelRequested, m_queue, &StgTransferQueue::cancelBatch);
        // The newest batch on top.
        m_list->insertWidget(0, p);
        m_panels.insert(batchId, p);
    }
    // A batch the queue no longer lists keeps the state its panel showed last.
    for (const auto &b : m_queue->batches()) {
        if (b.id == batchId) {
            p->showState(b);
            break;
        }
    }
}
