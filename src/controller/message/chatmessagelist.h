#pragma once

#include <QListWidget>

class QVCommonUIQListView;

// The message rows of a chat pane. Rows always span the list's visible width
// (no sideways scrolling), the list scrolls by pixels so that the newest row
// can end exactly at the bottom edge, and only the newest rows are kept.
class ChatMessageList final : public QListWidget {
    Q_OBJECT
public:
    explicit ChatMessageList(int maxRows, QWidget *parent = nullptr);

    // Adds the row at the end (the list takes it) and drops the oldest beyond the limit.
    void appendRow(QVCommonUIQListView *row);
    [[nodiscard]] QVCommonUIQListView *rowAt(int index) const;
    // Whether the newest row's bottom is in view.
    [[nodiscard]] bool atBottom() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitRowsToWidth();

    int m_maxRows;
    int m_rowWidth = -1;
};
