#include "chatmessagelist.h"

#include "view/qvcommonuiqlistview.h"

#include <QResizeEvent>
#include <QScrollBar>

ChatMessageList::ChatMessageList(int maxRows, QWidget *parent) : QListWidget(parent), m_maxRows(maxRows)
{
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ChatMessageList::appendRow(QVCommonUIQListView *row)
{
    auto *item = new QListWidgetItem(this);
    row->set_item(item);
    const int w = viewport()->width();
    item->setSizeHint(QSize(w, row->contentSizeFor(w).height()));
    setItemWidget(item, row);
    while (count() > m_maxRows)
        delete takeItem(0);
}

QVCommonUIQListView *ChatMessageList::rowAt(int index) const
{
    return qobject_cast<QVCommonUIQListView *>(itemWidget(item(index)));
}

bool ChatMessageList::atBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void ChatMessageList::resizeEvent(QResizeEvent *event)
{
    const bool wasAtBottom = atBottom();
    QListWidget::resizeEvent(event);
    fitRowsToWidth();
    if (wasAtBottom)
        scrollToBottom();
}

void ChatMessageList::fitRowsToWidth()
{
    // When the vertical scroll bar comes or goes the visible width changes:
    // rows follow it, so no row is wider than what can be seen.
    const int w = viewport()->width();
    if (w == m_rowWidth)
        return;
    m_rowWidth = w;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *it = item(i);
        if (QVCommonUIQListView *row = rowAt(i))
            it->setSizeHint(QSize(w, row->contentSizeFor(w).height()));
    }
    // New sizes alone do not move the rows nor shrink the scrolled width.
    scheduleDelayedItemsLayout();
}
