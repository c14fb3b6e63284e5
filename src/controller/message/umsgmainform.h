#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QTreeWidget;
class UchatForm;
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
    // The id of the conversation in the right pane, empty while none is
    // (whether the messages tab itself is in view is the main window's to say).
    [[nodiscard]] QString shownConversation() const;

Q_SIGNALS:
    // Each message from a conversation's peer, as it is added to that
    // conversation's pane; the sender is the conversation's other party.
    void messageArrived(const QString &conversationId, const QString &senderName, const QString &text);
    // A conversation has been put in the right pane.
    void conversationShown(const QString &conversationId);

public Q_SLOTS:
    void ontree_clicked(QTreeWidgetItem *item, int column);

private:
    QWidget *buildLeftPane();
    QWidget *buildRightPane();
    void addConversation(QTreeWidgetItem *group, const QString &id, const QString &name, const QString &last,
                         const QString &time);
    void showPane(UchatForm *pane);

    QTreeWidget *m_tree = nullptr;
    QWidget *m_right = nullptr;
    QVBoxLayout *m_rightLayout = nullptr;
    QPointer<UchatForm> m_shown;
    // Every conversation opened so far, by id (children of the right pane).
    QHash<QString, QPointer<UchatForm>> m_panes;
};
