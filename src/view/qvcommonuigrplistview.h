#pragma once

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// An entry of the contacts trees: header (child entries only) and the name.
class QVCommonUIGrpListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChildHeight = 50;

    QVCommonUIGrpListView(const QString &id, const QString &name, const QString &avatarId,
                          const QString &type = QString(), bool isAdmin = false, bool isChild = false,
                          QWidget *parent = nullptr);

    [[nodiscard]] QString id() const { return m_id; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QString avatarId() const { return m_avatarId; }
    [[nodiscard]] QString type() const { return m_type; }
    [[nodiscard]] bool isAdmin() const { return m_isAdmin; }
    [[nodiscard]] bool isChild() const { return m_isChild; }
    [[nodiscard]] QLabel *header() const { return m_header; }

    // Rows start with the letter badge; the round picture (33 pixels) replaces
    // it once the caller has it. Rows never fetch pictures themselves, so a
    // tree of thousands of rows does not wait on the network.
    void setAvatar(const QPixmap &roundPicture);

protected:
    // Rows that always carry a header build it here.
    QVCommonUIGrpListView(const QString &id, const QString &name, const QString &avatarId, const QString &type,
                          bool isAdmin, bool isChild, bool withHeader, QWidget *parent);
    [[nodiscard]] QHBoxLayout *rowLayout() const { return m_row; }

private:
    QString m_id;
    QString m_name;
    QString m_avatarId;
    QString m_type;
    bool m_isAdmin;
    bool m_isChild;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_header = nullptr;
};

// A tree entry with a function button at the right end.
class QVCommonUIGrpListView_withFunc final : public QVCommonUIGrpListView {
    Q_OBJECT
public:
    QVCommonUIGrpListView_withFunc(const QString &id, const QString &name, const QString &avatarId,
                                   const QString &type = QString(), bool isAdmin = false, bool isChild = false,
                                   QWidget *parent = nullptr);
    [[nodiscard]] QPushButton *funcButton() const { return m_button; }

Q_SIGNALS:
    void funcclicked(QVCommonUIGrpListView_withFunc *row);

private:
    QPushButton *m_button;
};

// A chosen person with a button that removes it again.
class QVCommonUIGrpListView_withDEL final : public QVCommonUIGrpListView {
    Q_OBJECT
public:
    QVCommonUIGrpListView_withDEL(const QString &id, const QString &name, const QString &avatarId,
                                  const QVariant &line, QWidget *parent = nullptr);
    [[nodiscard]] QVariant line() const { return m_line; }
    [[nodiscard]] QPushButton *deleteButton() const { return m_button; }

Q_SIGNALS:
    void delclicked(QVCommonUIGrpListView_withDEL *row);

private:
    QVariant m_line;
    QPushButton *m_button;
};

// A name with a button that adds it.
class QVCommonUIGrpListView_withADD final : public QWidget {
    Q_OBJECT
public:
    QVCommonUIGrpListView_withADD(const QString &name, const QVariant &line, QWidget *parent = nullptr);
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QVariant line() const { return m_line; }
    [[nodiscard]] QPushButton *addButton() const { return m_button; }

Q_SIGNALS:
    void addclicked(QVCommonUIGrpListView_withADD *row);

private:
    QString m_name;
    QVariant m_line;
    QPushButton *m_button;
};
