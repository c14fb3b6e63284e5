/*
 * Two menus over a list of names: a popup of push buttons that places and shows itself while being
 * constructed, and a combo box whose list opens in a frameless popup. Both load the same style
 * sheet and accept an empty action. The popup takes one action per entry, the combo box a single
 * one that receives the index.
 */
#include "qvcommonuimenu.h"

#include "lib/file/filehelp.h"

#include <QBoxLayout>
#include <QListView>
#include <QPushButton>

namespace {

const char *const kStyleSheet = "./resources/styleui.css";

} // namespace

QVCommonUIMenu00::QVCommonUIMenu00(std::optional<int> width, std::optional<int> height, std::optional<int> dx,
                                   std::optional<int> dy, QWidget *button, const QStringList &names,
                                   const QList<Action> &actions)
    : QWidget(button ? button->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("Menu00"));
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(readQss(QString::fromLatin1(kStyleSheet)));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    for (int i = 0; i < names.size(); ++i) {
        auto *entry = new QPushButton(names.at(i), this);
        entry->setObjectName(QStringLiteral("BtnChild"));
        // value() yields an empty function when there are fewer actions than names; such an entry
        // just hides the menu.
        const Action action = actions.value(i);
        connect(entry, &QPushButton::clicked, this, [this, action] {
            hide();
            if (action)
                action();
        });
        layout->addWidget(entry);
        m_entries.push_back(entry);
    }
    // The size asked for is the smallest: entries never end up clipped.
    for (QPushButton *entry : qAsConst(m_entries))
        entry->ensurePolished();
    // Each side takes the larger value: a hint of 120x96 with no size given becomes 120x150.
    setFixedSize(layout->sizeHint().expandedTo(QSize(width.value_or(80), height.value_or(150))));

    // The button's place in its parent, read in the button's own coordinates.
    QPoint at = button ? button->mapToGlobal(button->pos()) : QPoint();
    at += QPoint(dx.value_or(0), dy.value_or(0));
    move(at);
    show();
}

QVCommonUIMenu01::QVCommonUIMenu01(const QStringList &names, Action action, QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("Menu01"));
    setStyleSheet(readQss(QString::fromLatin1(kStyleSheet)));
    setView(new QListView(this));
    // Has to follow setView, so that view() is the new list and its window the popup that holds
    // it.
    view()->window()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    view()->window()->setAttribute(Qt::WA_TranslucentBackground);
    addItems(names);
    setCurrentIndex(0);
    // activated comes only from the user's choice: setCurrentIndex above runs no action, while
    // choosing the current entry again does.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [action](int index) {
        if (action)
            action(index);
    });
}
