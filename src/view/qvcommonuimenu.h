#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

// A pop-up menu of push buttons "BtnChild" placed by a button. It shows itself
// when made; choosing an entry runs its action and hides the menu. The size
// given is the smallest: the menu grows to show every entry whole.
class QVCommonUIMenu00 final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // Width and height (the smallest size) default to 80 and 150, the offsets to 0.
    QVCommonUIMenu00(std::optional<int> width, std::optional<int> height, std::optional<int> dx,
                     std::optional<int> dy, QWidget *button, const QStringList &names, const QList<Action> &actions);

    [[nodiscard]] QList<QPushButton *> entries() const { return m_entries; }

private:
    QList<QPushButton *> m_entries;
};

// A combo box "Menu01" with the entry names; choosing an entry calls the
// action with its index.
class QVCommonUIMenu01 final : public QComboBox {
    Q_OBJECT
public:
    using Action = std::function<void(int)>;

    QVCommonUIMenu01(const QStringList &names, Action action, QWidget *parent = nullptr);
};
