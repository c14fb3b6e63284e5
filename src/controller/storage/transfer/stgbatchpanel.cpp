/*
 * Draws one transfer batch as a framed panel with its title, current file, phase, byte counts,
 * progress bar and list of outcomes. showState is given a whole state each time and rewrites the
 * labels and the bar from it, while the outcome list only grows. The cancel button merely sends
 * the batch id out; the panel changes when the next state arrives.
 */
#include "controller/storage/transfer/stgbatchpanel.h"

#include "controller/storage/transfer/stgtransferqueue.h"
#include "lib/file/filehelp.h"
#include "view/storage/stgelided.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace
{

QLabel *plainLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString bytesText(qint64 done, qint64 total)
{
    return QStringLiteral("%1 / %2").arg(str_file_size_help(done), str_file_size_help(total));
}

// Every byte of the current upload is sent but the service has not answered yet.
bool awaitingService(const StgBatchState &state)
{
    // An empty upload has fileTotal 0 and would meet done >= total at once, so it is left out and
    // reads "上传中".
    return state.uploads && state.phase == StgBatchState::Transfer && state.fileTotal > 0 &&
           state.fileDone >= state.fileTotal;
}

QString phaseText(const StgBatchState &state)
{
    switch (state.phase) {
    case StgBatchState::Waiting:
        return QStringLiteral("等待中");
    case StgBatchState::Digest:
        return QStringLiteral("计算校验码");
    case StgBatchState::Transfer:
        if (awaitingService(state))
            return QStringLiteral("等待服务确认");
        return state.uploads ? QStringLiteral("上传中") : QStringLiteral("下载中");
    case StgBatchState::Finished:
        return state.cancelled ? QStringLiteral("已取消") : QStringLiteral("已结束");
    }
    // Reached only for a phase value outside the cases above.
    return QString();
}

} // namespace

StgBatchPanel::StgBatchPanel(int batchId, QWidget *parent)
    : QFrame(parent), m_batchId(batchId), m_title(plainLabel("StgTransfer_lb_title", this)),
      m_file(plainLabel("StgTransfer_lb_file", this)), m_phase(plainLabel("StgTransfer_lb_phase", this)),
      m_fileBytes(plainLabel("StgTransfer_lb_file_bytes", this)),
      m_batchBytes(plainLabel("StgTransfer_lb_batch_bytes", this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)), m_outcomes(new QListWidget(this))
{
    // The batch id in the object name tells the panels apart; the names of the child widgets are
    // the same in every panel.
    setObjectName(QStringLiteral("StgTransfer_batch_%1").arg(batchId));
    setFrameShape(QFrame::StyledPanel);
    m_cancel->setObjectName(QStringLiteral("StgTransfer_pb_cancel"));
    m_bar->setObjectName(QStringLiteral("StgTransfer_pb_progress"));
    m_outcomes->setObjectName(QStringLiteral("StgTransfer_lw_outcomes"));
    m_outcomes->setMaximumHeight(90);
    // Steps of a thousandth, the scale showState computes the bar's value in.
    m_bar->setRange(0, 1000);
    // With Ignored, the label's text has no say in the layout's width; the label takes what the
    // grid gives it.
    m_file->setSizePolicy(QSizePolicy::Ignored, m_file->sizePolicy().verticalPolicy());
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_cancel, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件："), this), 1, 0);
    grid->addWidget(m_file, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("阶段："), this), 2, 0);
    grid->addWidget(m_phase, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("本文件："), this), 3, 0);
    grid->addWidget(m_fileBytes, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("本批："), this), 4, 0);
    grid->addWidget(m_batchBytes, 4, 1, 1, 2);
    grid->addWidget(m_bar, 5, 0, 1, 3);
    grid->addWidget(m_outcomes, 6, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelRequested(m_batchId); });
}

void StgBatchPanel::showState(const StgBatchState &state)
{
    m_title->setText(QStringLiteral("%1 %2 个文件（已处理 %3 个）")
                         .arg(state.uploads ? QStringLiteral("上传") : QStringLiteral("下载"))
                         .arg(state.filesTotal)
                         .arg(state.filesDone));
    // A finished batch has no current file, so the file name and its bytes become "-" and
    // cancelling is switched off.
    const bool finished = state.phase == StgBatchState::Finished;
    // A long name must not widen the window: it is shortened to the room the
    // panel gives it, whole in the tooltip.
    stgelided::setText(m_file, finished ? QStringLiteral("-") : state.currentFile,
                       m_file->isVisible() ? m_file->contentsRect().width() : 360);
    m_phase->setText(phaseText(state));
    m_fileBytes->setText(finished ? QStringLiteral("-") : bytesText(state.fileDone, state.fileTotal));
    m_batchBytes->setText(bytesText(state.batchDone, state.batchTotal));
    // Full only once the batch has ended: bytes all sent while the service has
    // still to confirm the last file are not done yet.
    const int value = state.batchTotal > 0 ? int(state.batchDone * 1000 / state.batchTotal) : (finished ? 1000 : 0);
    // 512 of 2048 bytes gives 250. With all bytes sent the value is 1000, but it is held at 999
    // until the phase is Finished. A batch cancelled halfway stays at 500, and one without any
    // bytes jumps from 0 to 1000 at its end.
    m_bar->setValue(finished ? value : qMin(value, 999));
    m_cancel->setEnabled(!finished);
    // Adds only what is new: with 2 rows shown and 4 outcomes, indexes 2 and 3 are appended. This
    // needs outcomes that are only ever added at the end, as rows already shown are not written
    // again.
    while (m_outcomes->count() < state.outcomes.size())
        m_outcomes->addItem(state.outcomes.at(m_outcomes->count()).text());
}
