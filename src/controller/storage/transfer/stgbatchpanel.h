/*
 * Declares the panel that shows one transfer batch: its owner feeds it through showState, and a
 * wish to cancel comes back as a signal carrying the batch id.
 */
#pragma once

#include <QFrame>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
struct StgBatchState;

// One batch in the window "文件传输".
class StgBatchPanel final : public QFrame
{
    Q_OBJECT
public:
    StgBatchPanel(int batchId, QWidget *parent = nullptr);
    void showState(const StgBatchState &state);

Q_SIGNALS:
    void cancelRequested(int batchId);

private:
    int m_batchId;
    QLabel *m_title;
    QLabel *m_file;
    QLabel *m_phase;
    QLabel *m_fileBytes;
    QLabel *m_batchBytes;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QListWidget *m_outcomes;
};
