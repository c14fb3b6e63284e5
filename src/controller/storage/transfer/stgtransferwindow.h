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
    void refreshBatch(int batchId);
    [[nodiscard]] StgBatchPanel *panel(int batchId) const { return m_panels.value(batchId); }

private:
    StgTransferQueue *m_queue;
    QVBoxLayout *m_list;
    QHash<int, StgBatchPanel *> m_panels;
};
