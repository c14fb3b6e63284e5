// The people picker and the label editor.
#include "formfixture.h"

#include "controller/basicdata/friendlabel.h"
#include "controller/basicdata/uselect.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The iterator walks items at each depth, collapsed or hidden ones included, so a name listed
// under two headings counts twice. The comparison uses the name stored under the role, not the
// text on display.
int countRows(QTreeWidget *tree, const QString &name)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        n += (*it)->data(uSelect::kRowColumn, rowrole::Name).toString() == name;
    return n;
}

// Kinds are plain ASCII, while names hold Chinese text and must be read as UTF-8. Most callers use
// the result at once, so the name has to exist in the fixture's data.
QTreeWidgetItem *pickRow(uSelect &picker, const char *kind, const char *name)
{
    return findRow(picker.leftTree(), QString::fromLatin1(kind), QString::fromUtf8(name), uSelect::kRowColumn);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, so each one starts from its
// own fixture and leaves no labels, faults or log entries to the next.
class TestLabelPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactsFixture> m_fx;

private Q_SLOTS:
    void init()
    {
        // A failure here makes Qt Test skip the test function, so no test body runs without a
        // started fixture.
        QVERIFY(startFixture(m_fx));
    }

    void cleanup()
    {
        stopFixture(m_fx);
    }

    void pickerSectionsTicksAndResult()
    {
        // Created on the heap because accepting the picker ends in its deletion, which the last
        // check of this test waits for.
        auto *picker = new uSelect(QVariantList{QVariantMap{{"id", "77"}, {"username", "老客户"}, {"avatar", ""}}}, true,
                                   true, true, QStringLiteral("10003"));
        picker->show();
        QCOMPARE(picker->windowTitle(), QStringLiteral("选择人员"));
        QStringList sections;
        for (int i = 0; i < picker->leftTree()->topLevelItemCount(); ++i)
            sections << picker->leftTree()->topLevelItem(i)->text(0);
        QCOMPARE(sections, QStringList({"最近会话", "好友", "企业联系人", "群组"}));
        // A starred friend once, under its initial.
        QCOMPARE(countRows(picker->leftTree(), "芳姐"), 1);
        grabIfAsked(picker, "picker");

        QTreeWidgetItem *zhao = pickRow(*picker, "friend", "赵强");
        QTreeWidgetItem *group = pickRow(*picker, "group", "产品研发群");
        zhao->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        group->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        // The right tree keeps one heading at index 0, and each ticked row becomes a child of it.
        QTreeWidgetItem *chosen = picker->rightTree()->topLevelItem(0);
        QCOMPARE(chosen->text(0), QStringLiteral("已选择"));
        QCOMPARE(chosen->childCount(), 2);
        QVERIFY(chosen->isExpanded());
        // The right row's delete button unticks the left row.
        auto *del = picker->rightTree()->itemWidget(chosen->child(0), 0)->findChild<QPushButton *>("delete_righttree");
        // Child 0 is 赵强, because he was ticked first.
        del->click();
        QCOMPARE(zhao->checkState(uSelect::kCheckColumn), Qt::Unchecked);
        QCOMPARE(chosen->childCount(), 1);
        zhao->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        // The result follows the order of ticking, not the order of the left tree. 赵强 (10004) was
        // unticked and ticked again, so he now comes after the group.
        QCOMPARE(picker->ticked(), QStringList({groupId("产品研发群"), friendshipOf("10004")}));

        QSignalSpy closed(picker, &uSelect::before_close_signal);
        QPointer<uSelect> alive(picker);
        // The signal has to be emitted inside accept(), since the spy is read straight afterwards
        // without running the event loop.
        picker->accept();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().at(0).toStringList(), QStringList({groupId("产品研发群"), friendshipOf("10004")}));
        // The second argument hands back the last constructor argument, so a receiver can tell
        // which request the answer belongs to.
        QCOMPARE(closed.first().at(1).toString(), QStringLiteral("10003"));
        // Deletion may come later than accept(), so this runs the event loop until the QPointer
        // turns null.
        QTRY_VERIFY(!alive);
    }

    void pickerOpensReadyToTick()
    {
        uSelect picker(std::nullopt, true, true, true, std::nullopt);
        picker.show();
        // Positions and widths mean nothing before the first layout, so the measurements below
        // need an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.section("好友")->isExpanded());
        QVERIFY(picker.section("群组")->isExpanded());
        QVERIFY(!picker.section("企业联系人")->isExpanded()); // read when opened
        // A friend's row starts where the tree indents it (two levels), not
        // after an empty column.
        QTreeWidget *left = picker.leftTree();
        QTreeWidgetItem *zhao = pickRow(picker, "friend", "赵强");
        QWidget *row = rowWidget(left, zhao, picker.findChild<ViewportRows *>(), uSelect::kRowColumn);
        QVERIFY(row);
        // One indentation step is left as slack over the two levels. With an indentation of 20, x
        // may be at most 60.
        QVERIFY2(row->x() <= 3 * left->indentation(), qPrintable(QString::number(row->x())));
        // Ticking fills the right tree as well, so both trees have rows when their widths are
        // checked.
        for (const char *name : {"赵强", "Lucy", "陈静"})
            pickRow(picker, "friend", name)->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        QCoreApplication::processEvents();
        for (QTreeWidget *tree : {left, picker.rightTree()}) {
            QVERIFY(!tree->horizontalScrollBar()->isVisible());
            // The header's length is the sum of its column widths. If it exceeded the viewport,
            // the tree would need to scroll sideways.
            QVERIFY(tree->header()->length() <= tree->viewport()->width());
        }
    }

    void labelEditorShowsItsTwoSectionsFirst()
    {
        FriendLabel editor(QStringLiteral("同事"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // No empty line with a lone arrow above "好友".
        QCOMPARE(editor.tree()->visualItemRect(editor.friendsItem()).top(), 0);
        QVERIFY(editor.friendsItem()->isExpanded());
        // An item that is not laid out gives an empty rectangle with top 0, so a positive top also
        // shows that the second heading is visible.
        QVERIFY(editor.tree()->visualItemRect(editor.groupsItem()).top() > 0);
        auto *add = editor.tree()->itemWidget(editor.friendsItem(), 0)->findChild<QPushButton *>("plus_button");
        QCOMPARE(add->toolTip(), QStringLiteral("添加好友"));
        QCOMPARE(add->accessibleName(), QStringLiteral("添加好友"));
    }

    void tickUntickAndCancel()
    {
        auto *picker = new uSelect(std::nullopt, true, false, false, QStringLiteral("9"));
        QTreeWidgetItem *lucy = pickRow(*picker, "friend", "Lucy");
        lucy->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        lucy->setCheckState(uSelect::kCheckColumn, Qt::Unchecked);
        QCOMPARE(picker->rightTree()->topLevelItem(0)->childCount(), 0);
        QVERIFY(picker->ticked().isEmpty());
        // The row stays ticked on purpose: cancelling must report no ids even though something is
        // chosen, and must also drop the "9" given to the constructor.
        lucy->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        QSignalSpy closed(picker, &uSelect::before_close_signal);
        picker->cancel();
        QCOMPARE(closed.first().at(0).toStringList(), QStringList());
        QCOMPARE(closed.first().at(1).toString(), QString());
    }

    void filterShowsMatchesAndTheirHeadings()
    {
        uSelect picker(std::nullopt, true, true, true, std::nullopt);
        picker.searchEdit()->setText("赵强");
        // This goes through the edit's Return key, while the later steps call filter() directly.
        QTest::keyClick(picker.searchEdit(), Qt::Key_Return);
        QTreeWidgetItem *zhao = pickRow(picker, "friend", "赵强");
        QVERIFY(!zhao->isHidden());
        // isHidden() tells only about the item itself. A match under a hidden heading would still
        // be invisible, so both ancestors are checked too.
        QVERIFY(!zhao->parent()->isHidden());           // "Z"
        QVERIFY(!zhao->parent()->parent()->isHidden()); // "好友"
        QVERIFY(pickRow(picker, "friend", "Lucy")->isHidden());
        QVERIFY(picker.section("群组")->isHidden());
        // Departments are looked at too, though not expanded yet.
        picker.filter("前端组");
        QTreeWidgetItem *front = pickRow(picker, "D", "前端组");
        // The null check comes first because the department's row has to be present by the time
        // filter() returns.
        QVERIFY(front && !front->isHidden());
        QVERIFY(!picker.section("企业联系人")->isHidden());
        picker.filter(QString());
        QVERIFY(!pickRow(picker, "friend", "Lucy")->isHidden());
    }

    void newLabelRefusesBlankOrEmpty()
    {
        auto *editor = new FriendLabel(std::nullopt);
        QCOMPARE(editor->windowTitle(), QStringLiteral("新建好友标签"));
        QSignalSpy submitted(editor, &FriendLabel::submitted);
        // The name is checked before the entries: with both missing, only the name is complained
        // about.
        QVERIFY(!editor->submit());
        // takeFirst() empties the spy, so the next refusal is again its first entry.
        QCOMPARE(submitted.takeFirst().first().toString(), QStringLiteral("标签名不能为空"));
        editor->nameEdit()->setText("家人");
        QVERIFY(!editor->submit());
        QCOMPARE(submitted.takeFirst().first().toString(), QStringLiteral("请添加好友或群组"));
        // Both refusals must happen before anything is sent to the service.
        QVERIFY(m_fx->server.requestLog("/sso/v1/usersets").isEmpty());
    }

    void newLabelAddsTheNameToEachSubject()
    {
        auto *editor = new FriendLabel(std::nullopt);
        // The first argument of addPicked() selects the section, true for friends and false for
        // groups. Picks arrive as friendship ids, but friends() lists user ids.
        editor->nameEdit()->setText("家人");
        // 10004 carries 羽毛球; 周末羽毛球 carries nothing.
        editor->addPicked(true, {friendshipOf("10004")});
        editor->addPicked(false, {groupId("周末羽毛球")});
        // Ids read by the section asked for: a friendship id is no group and the reverse.
        editor->addPicked(false, {friendshipOf("10005")});
        editor->addPicked(true, {groupId("产品研发群")});
        QCOMPARE(editor->friends(), QStringList{"10004"});
        QCOMPARE(editor->groups(), QStringList{groupId("周末羽毛球")});
        QVERIFY(editor->submit());
        // The new name is appended, and the label the friend already had stays in front of it.
        QCOMPARE(labelsOf("friend", "10004"), QStringLiteral("[\"羽毛球\", \"家人\"]"));
        QCOMPARE(labelsOf("group", groupId("周末羽毛球")), QStringLiteral("[\"家人\"]"));
    }

    void renameKeepsListedAndLabelsAdded()
    {
        auto *editor = new FriendLabel(QStringLiteral("羽毛球"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("编辑好友标签"));
        QCOMPARE(editor->friends(), QStringList({"10003", "10004"}));
        editor->removeListed(true, "10004");
        QCOMPARE(editor->friendsItem()->childCount(), 1);
        editor->addPicked(true, {friendshipOf("10005")});
        editor->addPicked(true, {friendshipOf("10005")}); // never twice
        QCOMPARE(editor->friends(), QStringList({"10003", "10005"}));
        editor->nameEdit()->setText("球友");
        QVERIFY(editor->submit());
        // The new name takes the old one's place in the list, and the unrelated label 同事 is kept.
        QCOMPARE(labelsOf("friend", "10003"), QStringLiteral("[\"球友\", \"同事\"]"));
        // 羽毛球 was the only label of 10004, so removing it leaves no label value at all rather than
        // an empty list.
        QCOMPARE(labelsOf("friend", "10004"), QStringLiteral("absent"));
        QCOMPARE(labelsOf("friend", "10005"), QStringLiteral("[\"球友\"]"));
    }

    void failedWriteKeepsTheEditor()
    {
        auto *editor = new FriendLabel(QStringLiteral("同事"));
        editor->show();
        QPointer<FriendLabel> alive(editor);
        editor->nameEdit()->setText("老同事");
        DevServerFault refuse;
        refuse.result = 4;
        QVERIFY(m_fx->server.setFault("/sso/v1/usersets", refuse));
        QVERIFY(!editor->submit());
        QCOMPARE(toasts(), QStringList{"修改失败:服务拒绝了请求（结果码 4）"});
        // Lets queued events run, so that a close or deletion scheduled by submit() would show up
        // in the next check.
        QTest::qWait(0);
        QVERIFY(alive && alive->isVisible());
    }

    void rowMenuRemovesItsEntry()
    {
        FriendLabel editor(QStringLiteral("同事"));
        editor.show();
        QTreeWidgetItem *row = editor.friendsItem()->child(0);
        auto *rows = editor.findChild<ViewportRows *>();
        QWidget *w = rowWidget(editor.tree(), row, rows);
        QVERIFY(w);
        auto *func = w->findChild<QPushButton *>("funcBtn");
        func->click();
        QVCommonUIMenu00 *first = editor.lastMenu();
        func->click();
        // Each click builds a new menu, so an entry must be chosen from the latest one.
        QVERIFY(editor.lastMenu() != first);
        QCOMPARE(entryTexts(editor.lastMenu()), QStringList{"删除"});
        QVERIFY(chooseEntry(editor.lastMenu(), "删除"));
        // 同事 lists a single friend, so removing that entry must empty both the stored list and the
        // rows under the heading.
        QVERIFY(editor.friends().isEmpty());
        QCOMPARE(editor.friendsItem()->childCount(), 0);
    }
};

QTEST_MAIN(TestLabelPicker)
#include "tst_labelpicker.moc"
