#include "controller/storage/transfer/stgtransferwindow.h"

#include "controller/storage/transfer/stgbatchpanel.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/ustgconst.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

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
    m_list->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    connect(queue, &StgTransferQueue::batchChanged, this, &StgTransferWindow::refreshBatch);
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
    for (const auto &b : m_queue->batches()) {
        if (b.id == batchId) {
            p->showState(b);
            break;
        }
    }
}
