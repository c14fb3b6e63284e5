#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <optional>

class ContactAvatars;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class ViewportRows;

// The people picker: friends, enterprise nodes, groups or recent contacts in
// one tree, each row with a check box; the ticked rows gather under "已选择".
// Rows get their widgets only while in view, so thousands of friends open at once.
class uSelect final : public QWidget
{
    Q_OBJECT
public:
    // Rows and their widgets sit in the first column (indented by the tree
    // like any item), their check boxes in the second.
    static constexpr int kRowColumn = 0;
    static constexpr int kCheckColumn = 1;

    uSelect(const std::optional<QVariantList> &recent, bool friends, bool orgs, bool groups,
            const std::optional<QString> &postID, QWidget *parent = nullptr);

    [[nodiscard]] QTreeWidget *leftTree() const { return m_left; }
    [[nodiscard]] QTreeWidget *rightTree() const { return m_right; }
    [[nodiscard]] QLineEdit *searchEdit() const { return m_search; }
    // The ticked ids, in ticking order.
    [[nodiscard]] QStringList ticked() const;
    // The section ("最近会话", "好友", "企业联系人", "群组") of the top-level items.
    [[nodiscard]] QTreeWidgetItem *section(const QString &name) const;

    void filter(const QString &text);
    // "确定" / "取消", as the buttons do.
    void accept();
    void cancel();

Q_SIGNALS:
    void before_close_signal(const QStringList &ids, const QString &postID);

private:
    void toggled(QTreeWidgetItem *item, int column);
    void untick(QTreeWidgetItem *item);
    void finish(const QStringList &ids, const QString &postID);
    void fillOrgs(QTreeWidgetItem *item);

    QTreeWidget *m_left;
    QTreeWidget *m_right;
    QTreeWidgetItem *m_chosen;
    QLineEdit *m_search;
    ContactAvatars *m_avatars;
    ViewportRows *m_rows = nullptr;
    QString m_postID;
    QList<QTreeWidgetItem *> m_ticked;
    QHash<QTreeWidgetItem *, QTreeWidgetItem *> m_rightOf;
    bool m_done = false;
};
