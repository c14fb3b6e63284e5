#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class ContactAvatars;

// What every row item of the contacts trees, the member grid and the pickers
// keeps, so that clicks, menus, filtering and tests work for any row, shown
// or not.
namespace rowrole {
enum : int {
    IsRow = Qt::UserRole + 1, // the item stands for a thing (it gets a row widget)
    Id,
    Name,
    Avatar,
    Kind,
    Mark,   // administration mark "Y"/"N" (empty: none)
    UserId, // a friend's user id, where the row id is another id
    Filled, // children made (rows filled on first expansion)
};
}

// Gives the rows of an item view their widgets only while they are in view:
// rows scrolled or collapsed out of view lose theirs, so a view holds a few
// screens of widgets however many rows it has. Avatars of the rows in view
// are asked for in the background; queued fetches of rows gone are dropped.
class ViewportRows final : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(const QModelIndex &index)>;
    using PictureSetter = std::function<void(QWidget *row, const QModelIndex &index)>;

    // column: the column of trees that holds the row widget; tables use all columns.
    ViewportRows(QAbstractItemView *view, int column, Factory factory, ContactAvatars *avatars = nullptr,
                 PictureSetter setPicture = nullptr);

    // Makes and drops widgets for the current view (also done on every scroll,
    // expansion, resize and model change, coalesced through the event loop).
    void refresh();
    void schedule();

    [[nodiscard]] int shownCount() const { return m_shown.size(); }
    [[nodiscard]] QList<QWidget *> widgets() const;

Q_SIGNALS:
    void refreshed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QList<QModelIndex> visibleIndexes() const;
    void pictureArrived(const QString &key);
    void retire(const QModelIndex &index);

    QAbstractItemView *m_view;
    QObject *m_viewport = nullptr;
    int m_column;
    Factory m_factory;
    ContactAvatars *m_avatars;
    PictureSetter m_setPicture;
    QList<QPersistentModelIndex> m_shown;
    QTimer m_timer;
    // Rows that left the view wait here, hidden, for their deletion.
    QWidget m_retired;
};
