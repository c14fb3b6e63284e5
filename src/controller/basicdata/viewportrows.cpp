/*
 * Keeps real widgets only on the rows of an item view that can be seen. Scrolling, expanding,
 * resizing and model changes all restart one zero-interval timer; its timeout works out the
 * indexes in view, takes the widgets off rows that left and builds widgets for rows that came in.
 * Pictures take a second path: a refresh requests those not yet there, and the loaded signal later
 * hands each to the rows with its key. Both paths share the list of persistent indexes that hold a
 * widget.
 */
#include "viewportrows.h"

#include "contactavatars.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTreeView>

// The model must be set on the view beforehand: its signals are connected once here, so a model
// set later would go unnoticed. The view becomes the parent and so ends this object with itself.
ViewportRows::ViewportRows(QAbstractItemView *view, int column, Factory factory, ContactAvatars *avatars,
                           PictureSetter setPicture)
    : QObject(view), m_view(view), m_column(column), m_factory(std::move(factory)), m_avatars(avatars),
      m_setPicture(std::move(setPicture))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ViewportRows::refresh);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ViewportRows::schedule);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ViewportRows::schedule);
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        connect(tree, &QTreeView::expanded, this, &ViewportRows::schedule);
        connect(tree, &QTreeView::collapsed, this, &ViewportRows::schedule);
    }
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ViewportRows::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ViewportRows::schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ViewportRows::schedule);
    connect(model, &QAbstractItemModel::modelReset, this, &ViewportRows::schedule);
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);
    if (m_avatars)
        connect(m_avatars, &ContactAvatars::loaded, this, &ViewportRows::pictureArrived);
    schedule();
}

// Starting a running timer restarts it, so ten insertions in one go lead to a single refresh once
// control is back in the event loop.
void ViewportRows::schedule() { m_timer.start(); }

bool ViewportRows::eventFilter(QObject *watched, QEvent *event)
{
    // Not m_view->viewport(): while the view is being destroyed its viewport
    // still sends events, and the view is no longer a scroll area then.
    if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        schedule();
    return QObject::eventFilter(watched, event);
}

QList<QModelIndex> ViewportRows::visibleIndexes() const
{
    QList<QModelIndex> out;
    const int height = m_view->viewport()->height();
    if (auto *tree = qobject_cast<QTreeView *>(m_view)) {
        // The walk starts at the top left corner and goes down one displayed item at a time, so
        // its cost follows the height of the view and not the number of rows. Children of
        // collapsed items are passed over, and an empty tree gives an invalid index at once.
        QModelIndex index = tree->indexAt(QPoint(1, 1));
        while (index.isValid()) {
            const QRect rect = tree->visualRect(index);
            if (rect.top() >= height)
                break;
            out << index.sibling(index.row(), m_column);
            index = tree->indexBelow(index);
        }
    } else if (auto *table = qobject_cast<QTableView *>(m_view)) {
        const QAbstractItemModel *model = table->model();
        const int first = table->rowAt(0);
        if (first < 0)
            return out;
        // rowAt() gives -1 where the rows end above the bottom edge. With 5 rows of 40 pixels in a
        // viewport 300 high, rowAt(299) is -1 and last becomes 4.
        int last = table->rowAt(height - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                out << model->index(row, column);
        }
    }
    return out;
}

void ViewportRows::refresh()
{
    // A direct call does the work of a refresh still waiting, so that one is cancelled.
    m_timer.stop();
    const QList<QModelIndex> visible = visibleIndexes();
    QSet<QPersistentModelIndex> wanted;
    for (const QModelIndex &index : visible) {
        if (index.data(rowrole::IsRow).toBool())
            wanted.insert(QPersistentModelIndex(index));
    }
    // Rows that left the view give their widgets back.
    QList<QPersistentModelIndex> kept;
    // An index whose row was removed from the model has become invalid and just falls out of the
    // list; there is no index left to take a widget from.
    for (const QPersistentModelIndex &index : qAsConst(m_shown)) {
        if (index.isValid() && wanted.contains(index))
            kept << index;
        else if (index.isValid())
            retire(index);
    }
    m_shown = kept;
    // Keys are gathered for rows that already have a widget too, since keepOnly() below would
    // otherwise drop their queued fetches.
    QSet<QString> keys;
    for (const QModelIndex &index : visible) {
        if (!index.data(rowrole::IsRow).toBool())
            continue;
        const QString avatar = index.data(rowrole::Avatar).toString();
        const QString kind = index.data(rowrole::Kind).toString();
        if (!avatar.isEmpty())
            keys.insert(ContactAvatars::keyOf(avatar, kind));
        if (m_view->indexWidget(index))
            continue;
        QWidget *row = m_factory(index);
        if (!row)
            continue;
        m_view->setIndexWidget(index, row);
        m_shown << QPersistentModelIndex(index);
        // A picture already there is set at once; a missing one is requested and comes through
        // pictureArrived(), which finds the row because it is in m_shown by now.
        if (m_avatars && !avatar.isEmpty()) {
            if (!m_avatars->has(avatar, kind))
                m_avatars->request(avatar, kind);
            else if (m_setPicture)
                m_setPicture(row, index);
        }
    }
    if (m_avatars)
        m_avatars->keepOnly(keys);
    Q_EMIT refreshed();
}

void ViewportRows::retire(const QModelIndex &index)
{
    // The widget is looked up first, because the view forgets it when the index widget is set to
    // nullptr.
    QWidget *row = m_view->indexWidget(index);
    // The view only schedules the deletion; meanwhile the row would stay a
    // shown child of the viewport, moved on every scroll and weighed on every
    // paint. A few thousand of them pile up in one burst of scrolling.
    m_view->setIndexWidget(index, nullptr);
    // A new parent that is never shown hides the row and takes it out of the viewport. A row still
    // waiting when this object ends is deleted with m_retired.
    if (row)
        row->setParent(&m_retired);
}

QList<QWidget *> ViewportRows::widgets() const
{
    QList<QWidget *> out;
    for (const QPersistentModelIndex &index : m_shown) {
        if (QWidget *w = index.isValid() ? m_view->indexWidget(index) : nullptr)
            out << w;
    }
    return out;
}

void ViewportRows::pictureArrived(const QString &key)
{
    if (!m_setPicture)
        return;
    // The key is worked out from the data each row has now: two rows with the same avatar and kind
    // are both updated, and a row whose avatar changed meanwhile is passed over.
    for (const QPersistentModelIndex &index : qAsConst(m_shown)) {
        if (!index.isValid())
            continue;
        if (ContactAvatars::keyOf(index.data(rowrole::Avatar).toString(), index.data(rowrole::Kind).toString()) != key)
            continue;
        if (QWidget *row = m_view->indexWidget(index))
            m_setPicture(row, index);
    }
}
