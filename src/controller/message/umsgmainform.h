#pragma once

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The messages tab: the conversation tree on the left, the open conversation
// (or the empty pane) on the right.
class UmsgMainForm final : public QWidget {
    Q_OBJECT
public:
    explicit UmsgMainForm(QWidget *parent = nullptr);

    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    [[nodiscard]] QWidget *rightPane() const { return m_right; }
    // The id of the conversation open in the right pane ("" for none).
    [[nodiscard]] QString shownConversation() const;

Q_SIGNALS:
    void messageArrived(const QString &conversationId, const QString &senderName, const QString &text);

public Q_SLOTS:
    void ontree_clicked(QTreeWidgetItem *item, int column);

private:
    QWidget *buildLeftPane();
    QWidget *buildRightPane();
    void addConversation(QTreeWidgetItem *group, const QString &id, const QString &name, const QString &last,
                         const QString &time);
    void showPane(QWidget *pane);

    QTreeWidget *m_tree = nullptr;
    QWidget *m_right = nullptr;
    QVBoxLayout *m_rightLayout = nullptr;
    QString m_shown;
};
