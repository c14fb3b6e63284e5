#pragma once

// What the contacts window tests share: the demo account synchronised into a
// fresh user database (tests/basicdata), finding rows of the trees, pressing
// their function buttons, and the toasts shown.

#include "contactsfixture.h"
#include "screenshot.h"
#include "toplevelwindows.h"

#include "controller/basicdata/viewportrows.h"
#include "view/messagebox.h"
#include "view/qvcommonuigrplistview.h"
#include "view/qvcommonuimenu.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

// A fresh fixture for each test function; the windows a test left open close
// before its service and database go.
inline bool startFixture(std::unique_ptr<ContactsFixture> &fx)
{
    fx = std::make_unique<ContactsFixture>();
    return fx->setUp();
}

inline void stopFixture(std::unique_ptr<ContactsFixture> &fx)
{
    closeTopLevelWindows();
    fx.reset();
}

// The first item of the tree whose row has that kind and name (any column's data).
inline QTreeWidgetItem *findRow(QTreeWidget *tree, const QString &kind, const QString &name, int column = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(column, rowrole::Kind).toString() == kind
            && (*it)->data(column, rowrole::Name).toString() == name)
            return *it;
    }
    return nullptr;
}

inline QTreeWidgetItem *findText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text)
            return *it;
    }
    return nullptr;
}

// Brings the row into view and gives back its row widget.
inline QWidget *rowWidget(QTreeWidget *tree, QTreeWidgetItem *item, ViewportRows *rows, int column = 0)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
    rows->refresh();
    return tree->itemWidget(item, column);
}

// The entry texts of a menu.
inline QStringList entryTexts(const QVCommonUIMenu00 *menu)
{
    QStringList out;
    if (!menu)
        return out;
    for (const QPushButton *b : menu->entries())
        out << b->text();
    return out;
}

inline bool chooseEntry(QVCommonUIMenu00 *menu, const QString &text)
{
    if (!menu)
        return false;
    for (QPushButton *b : menu->entries()) {
        if (b->text() == text) {
            b->click();
            return true;
        }
    }
    return false;
}

// Every toast text now shown, oldest first.
inline QStringList toasts()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<MessageBox *>(w); t && t->isVisible())
            out << t->text();
    }
    return out;
}

inline void closeToasts()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<MessageBox *>(w))
            t->close();
    }
}

// The friendship id of the stored friend with that user id, and a group's id by name.
inline QString friendshipOf(const QString &fuserid)
{
    return firstText(CFriendMain::tableDef(), Cond::eq("fuserid", fuserid), "id");
}

inline QString groupId(const QString &name) { return firstText(CGroupMain::tableDef(), Cond::eq("gname", name), "id"); }
