#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;
class QVBoxLayout;
class QVMeetIfo;

// The account picker "选择会议帐户": one card per billing account the user may
// charge; only an enterprise account can be chosen. Top-level window, deletes
// itself when closed.
class CFindAccid final : public QWidget {
    Q_OBJECT

public:
    explicit CFindAccid(QWidget *parent = nullptr);

    [[nodiscard]] QString chosenId() const { return m_accid; }
    [[nodiscard]] QString chosenName() const { return m_accname; }
    [[nodiscard]] QList<QVMeetIfo *> cards() const { return m_cards; }

Q_SIGNALS:
    // Sent by "确定" only, with ("", "") when no account is chosen;
    // cancelling or closing sends nothing.
    void accountChosen(const QString &accid, const QString &accname);

private:
    void loadAccounts();
    void onCardClicked(QVMeetIfo *card);

    QVBoxLayout *m_list = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<QVMeetIfo *> m_cards;
    QString m_accid;
    QString m_accname;
    bool m_defaultChosen = false;
};
