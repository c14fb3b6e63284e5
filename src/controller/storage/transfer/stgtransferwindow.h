#pragma once

#include <QHash>
#include <QWidget>

class QVBoxLayout;
class StgTransferQueue;
class StgBatchPanel;

// "文件传输": one panel per batch with the file in progress, its phase, the
// bytes done of the file and of the batch, "取消", and at the end each file's
// outcome. Not modal; closing only hides it.
class StgTransferWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit StgTransferWindow(StgTransferQueue *queue, QWidget *parent = nullptr);

    // Gives the queue its window: made on first use, shown whenever files are
    // queued, and deleted with the queue. Attaching twice changes nothing.
    static void attachTo(StgTransferQueue *queue);
    // The window of an attached queue (made now if need be); null otherwise.
    [[nodiscard]] static StgTransferWindow *of(StgTransferQueue *queue);
    // Shows and raises it, beside the window the user works in.
    static void showFor(StgTransferQueue *queue);

    void refreshBatch(int batchId);
    [[nodiscard]] StgBatchPanel *panel(int batchId) const { return m_panels.value(batchId); }

private:
    StgTransferQueue *m_queue;
    QVBoxLayout *m_list;
    QHash<int, StgBatchPanel *> m_panels;
};
