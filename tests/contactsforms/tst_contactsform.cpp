// The contacts tab's tree: both modes, counts, marks, parts filled on first
// expansion, row widgets only in view, the row menus and their actions.
#include "formfixture.h"

#include "boxanswerer.h"
#include "controller/basicdata/contactavatars.h"
#include "controller/basicdata/deletefriend.h"
#include "controller/basicdata/quitgroup.h"
#include "controller/basicdata/ugrpmainform.h"
#include "controller/basicdata/ugrpright.h"
#include "controller/basicdata/uselect.h"
#include "controller/basicdata/interface/cusersetinterface.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Exercises the contacts tab as a user would: it finds a tree row by kind and name, scrolls it
// into view, presses its function button and chooses an entry of the menu that opens. The effects
// are then read from toasts, dialogs, the local tables and the server's request log. Each test
// starts with a new form on a new database, in friend mode. Parts of the tree are filled only when
// expanded, and row widgets exist only near the view, so a test must open and scroll to a row
// before using it. topTexts() joins each top-level name and its count as "name=count".
QStringList topTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0) + "=" + tree->topLevelItem(i)->text(1);
    return out;
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *c = item->child(i);
        // Rows drawn by their own widget leave the item's text empty and keep the name in the
        // item's data, so that is the fallback.
        out << (c->text(0).isEmpty() ? c->data(0, rowrole::Name).toString() : c->text(0));
    }
    return out;
}

// Gives the requests that changed settings, in the order they were logged; an empty list shows
// that a cancelled action sent nothing.
QList<RequestLogEntry> settingWrites(DevServer &server)
{
    QList<RequestLogEntry> out;
    for (const RequestLogEntry &e : server.requestLog("/sso/v1/usersets")) {
        if (e.method != "GET")
            out << e;
    }
    return out;
}

} // namespace

class TestContactsForm : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactsFixture> m_fx;
    // Declared after the fixture, so it is destroyed before it even without the explicit reset in
    // cleanup().
    std::unique_ptr<UGrpMainForm> m_form;

    // Opens a row's menu by a real mouse click and returns the newest menu of the form.
    // rowWidget() first expands the parents and scrolls, because a row out of view has no widget
    // to press. Null means that the row has no widget or no function button; entryTexts() and
    // chooseEntry() both accept that null.
    QVCommonUIMenu00 *pressFunc(QTreeWidgetItem *item)
    {
        QWidget *row = rowWidget(m_form->tree(), item, m_form->rows());
        if (!row)
            return nullptr;
        auto *button = row->findChild<QPushButton *>(QStringLiteral("funcBtn"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return m_form->lastMenu();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startFixture(m_fx));
        m_form = std::make_unique<UGrpMainForm>();
        m_form->show();
        // Clicks and positions in the viewport need a window that is really on screen, so no test
        // starts before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        // The form goes while the service and the database it uses still exist; stopFixture() ends
        // those.
        m_form.reset();
        stopFixture(m_fx);
    }

    void bothModesWithCountsAndSections()
    {
        QTreeWidget *tree = m_form->tree();
        QCOMPARE(tree->objectName(), QStringLiteral("MyTree"));
        QCOMPARE(m_form->objectName(), QStringLiteral("qv_grpwidget"));
        QCOMPARE(topTexts(tree),
                 QStringList({"新的朋友=0", "标签=3", "企业联系人=1", "好友=12"}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!tree->topLevelItem(i)->isExpanded());
        QTreeWidgetItem *friends = tree->topLevelItem(3);
        QVERIFY(friends->isExpanded());
        const QStringList initials = childTexts(friends);
        QCOMPARE(initials.first(), QStringLiteral("#")); // 3号会议室
        // The starred section comes after all the initials, which is why the last child is taken
        // for it below.
        QCOMPARE(initials.last(), QStringLiteral("标星好友"));
        QVERIFY(initials.contains("C")); // 陈静 and 重庆办事处 (chong qing)
        QTreeWidgetItem *c = findText(tree, "C");
        QVERIFY(childTexts(c).contains("重庆办事处"));
        // A starred friend is listed under its initial and under "标星好友", by its remark.
        QCOMPARE(childTexts(friends->child(friends->childCount() - 1)), QStringList({"芳姐", "李明"}));
        // The remark 芳姐 (fang) decides the initial, so this friend is found under F.
        QVERIFY(childTexts(findText(tree, "F")).contains("芳姐"));
        // Building reads local tables only.
        for (const RequestLogEntry &e : m_fx->server.requestLog())
            QVERIFY2(e.path().startsWith("/stg/v1/avatars/"), e.target.constData());

        QTest::mouseClick(m_form->findChild<QRadioButton *>(QStringLiteral("BtnS_r")), Qt::LeftButton);
        QCOMPARE(m_form->mode(), UGrpMainForm::Mode::Groups);
        QCOMPARE(topTexts(m_form->tree()).last(), QStringLiteral("群组=2"));
        QCOMPARE(childTexts(m_form->tree()->topLevelItem(3)), QStringList({"产品研发群", "周末羽毛球"}));
        // Refresh goes back to friend mode, the switch as it was.
        QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("common_refresh_btn")), Qt::LeftButton);
        QCOMPARE(m_form->mode(), UGrpMainForm::Mode::Friends);
        QCOMPARE(topTexts(m_form->tree()).last(), QStringLiteral("好友=12"));
        grabIfAsked(m_form.get(), "contacts_friends");
    }

    void labelsAndOrganisationFilledOnExpansion()
    {
        QTreeWidget *tree = m_form->tree();
        QTreeWidgetItem *labels = tree->topLevelItem(1);
        // Nothing is built below this heading until it is opened, although its count of 3 is
        // already shown.
        QCOMPARE(labels->childCount(), 0);
        labels->setExpanded(true);
        QCOMPARE(childTexts(labels).join("|"), QStringLiteral("好友标签|会议标签"));
        QTreeWidgetItem *friendLabels = labels->child(0);
        // The list of labels is there without expanding 好友标签; only the people of a single label
        // wait for that label to be expanded.
        QCOMPARE(childTexts(friendLabels), QStringList({"同事", "羽毛球", "工作"}));
        QTreeWidgetItem *sport = friendLabels->child(1);
        QCOMPARE(sport->childCount(), 0);
        sport->setExpanded(true);
        QCOMPARE(childTexts(sport), QStringList({"好友", "群组"}));
        // The sections inside a label come already open, so their people can be seen after one
        // click.
        QVERIFY(sport->child(0)->isExpanded());
        QCOMPARE(childTexts(sport->child(0)), QStringList({"李明", "赵强"}));
        QCOMPARE(sport->child(0)->child(0)->data(0, rowrole::Kind).toString(), QStringLiteral("label_f"));
        // A row below a label carries the user id, while a row in the friend list carries the
        // friendship id. Actions that need a friendship have to translate it first.
        QCOMPARE(sport->child(0)->child(0)->data(0, rowrole::Id).toString(), QStringLiteral("10003"));
        QTreeWidgetItem *meeting = labels->child(1)->child(0);
        QCOMPARE(meeting->data(0, rowrole::Kind).toString(), QStringLiteral("labelmeet_sub_list"));
        // A meeting label's people are present without expanding it, unlike those of a friend
        // label.
        QCOMPARE(childTexts(meeting), QStringList({"王芳", "李明"}));

        QTreeWidgetItem *orgs = tree->topLevelItem(2);
        orgs->setExpanded(true);
        QTreeWidgetItem *enterprise = orgs->child(0);
        QCOMPARE(enterprise->data(0, rowrole::Name).toString(), QStringLiteral("澄汇科技"));
        // The mark tells whether the user may manage the row, and it decides which menu entries
        // the row offers.
        QCOMPARE(enterprise->data(0, rowrole::Mark).toString(), QStringLiteral("Y"));
        QCOMPARE(enterprise->childCount(), 0);
        enterprise->setExpanded(true);
        QCOMPARE(childTexts(enterprise), QStringList({"研发中心", "市场部", "行政部", "外部联系人"}));
        QTreeWidgetItem *rd = enterprise->child(0);
        QCOMPARE(rd->data(0, rowrole::Mark).toString(), QStringLiteral("Y")); // the user runs the enterprise
        rd->setExpanded(true);
        // The child node first (its members under it), then the department's own members by initial.
        QCOMPARE(childTexts(rd), QStringList({"前端组", "L"}));
        // Both names begin with L, so they share one initial.
        QCOMPARE(childTexts(rd->child(1)), QStringList({"李明", "刘洋"}));
        QTreeWidgetItem *front = rd->child(0);
        front->setExpanded(true);
        // The department's first child is an initial, so its member sits one level deeper.
        QCOMPARE(childTexts(front->child(0)), QStringList({"杨帆"}));
        // 李明 is also a friend and a labelled person in this tree; the kind "M" picks the row in
        // the organisation.
        QTreeWidgetItem *member = findRow(tree, "M", "李明");
        QCOMPARE(member->data(0, rowrole::Mark).toString(), QStringLiteral("N")); // 李明 runs 研发中心
        QTreeWidgetItem *external = enterprise->child(3);
        QCOMPARE(external->data(0, rowrole::Id).toString(), QStringLiteral("99999999"));
        // External contacts are filled on expansion too, so the search below would find nothing
        // without this step.
        external->setExpanded(true);
        QTreeWidgetItem *mike = findRow(tree, "WWWM", "Mike Chen");
        QVERIFY(mike);
        QCOMPARE(mike->data(0, rowrole::Mark).toString(), QStringLiteral("Y"));
    }

    void rowWidgetsOnlyInView()
    {
        QTreeWidget *tree = m_form->tree();
        m_form->rows()->refresh();
        int rows = 0;
        // Counts the items meant to have a row widget, wherever they are, for comparison with the
        // few that have one now.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows += (*it)->data(0, rowrole::IsRow).toBool();
        const int shown = m_form->rows()->shownCount();
        QVERIFY(shown > 0);
        // The widgets that are kept and the rows that are shown must agree, so no widget outlives
        // its row's time in view.
        QCOMPARE(m_form->rows()->widgets().size(), shown);
        // Rows above the view have no widget; the top friend's went when it scrolled away.
        QTreeWidgetItem *last = findRow(tree, "friend", "Lucy");
        QTreeWidgetItem *first = findRow(tree, "friend", "3号会议室");
        // Makes sure that the first row does get a widget; otherwise its absence after scrolling
        // would prove nothing.
        QVERIFY(rowWidget(tree, first, m_form->rows()));
        // At a height of 200 the list cannot fit, so scrolling to the bottom really moves the
        // first rows out.
        tree->resize(tree->width(), 200);
        QVERIFY(rowWidget(tree, findRow(tree, "friend", "芳姐"), m_form->rows()));
        tree->scrollToBottom();
        m_form->rows()->refresh();
        QVERIFY(!tree->itemWidget(first, 0));
        QVERIFY(m_form->rows()->shownCount() < rows);
        Q_UNUSED(last)
        // A row widget shows the name as written, never as markup.
        auto *row = qobject_cast<QVCommonUIGrpListView *>(rowWidget(tree, first, m_form->rows()));
        QVERIFY(row);
        // With plain text a name that contains tags is shown as typed.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("grouplistc"))->textFormat(), Qt::PlainText);
    }

    void rowsLeavingTheViewLeaveTheViewport()
    {
        // A burst of scrolling with no event-loop turn in between: the rows
        // that left the view must not stay on the viewport until their
        // deletion, where every scroll moves them and every paint weighs them.
        QTreeWidget *tree = m_form->tree();
        tree->resize(tree->width(), 150);
        QScrollBar *bar = tree->verticalScrollBar();
        // Without a scroll range the loop below would stop after one position and test nothing.
        QVERIFY(bar->maximum() > 0);
        int steps = 0;
        // Going back to 0 at the start of a later pass is a jump over the whole list, which
        // replaces many rows at once; the steps within a pass replace few.
        for (int pass = 0; pass < 3; ++pass) {
            // setValue() stops at the maximum, so the loop has no condition of its own. It ends by
            // the break, which comes after the comparison so that the bottom position is checked
            // too.
            for (bar->setValue(0);; bar->setValue(bar->value() + bar->singleStep())) {
                m_form->rows()->refresh();
                ++steps;
                // Row widgets are direct children of the viewport. One that only waits for its
                // deletion would still be found here and make the count too high; the labels and
                // buttons inside the rows are not counted.
                QCOMPARE(tree->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(),
                         m_form->rows()->shownCount());
                if (bar->value() >= bar->maximum())
                    break;
            }
        }
        // Three passes of two positions make 6, so more than 6 proves that at least one pass had a
        // position between top and bottom.
        QVERIFY(steps > 6);
        QVERIFY(m_form->rows()->shownCount() > 0);
    }

    void avatarsArriveInTheBackground()
    {
        DevServerFault slow;
        // The delay leaves time to see the letter badge before the picture replaces it.
        slow.delayMs = 300;
        QVERIFY(m_fx->server.setFault("/stg/v1/avatars/", slow));
        // The form made by init() began loading without the delay, so it is dropped. The log is
        // cleared after that and before the new form is built, which leaves only the new form's
        // requests to count.
        m_form.reset();
        QVERIFY(m_fx->server.clearLog());
        m_form = std::make_unique<UGrpMainForm>();
        m_form->show();
        QTreeWidgetItem *first = findRow(m_form->tree(), "friend", "3号会议室");
        auto *row = qobject_cast<QVCommonUIGrpListView *>(rowWidget(m_form->tree(), first, m_form->rows()));
        QVERIFY(row);
        // The letter badge at once, the picture when it came.
        QCOMPARE(row->header()->objectName(), QStringLiteral("header33"));
        // The header widget is asked for again on every try, since its name changes when the
        // picture arrives.
        QTRY_COMPARE(row->header()->objectName(), QStringLiteral("header_img"));
        // At most three avatar fetches may run at the same time.
        QVERIFY(m_form->avatars()->running() <= 3);
        // One fetch per avatar.
        QStringList targets;
        for (const RequestLogEntry &e : m_fx->server.requestLog("/stg/v1/avatars/"))
            targets << QString::fromLatin1(e.target);
        // removeDuplicates() returns how many entries it removed, so 0 means that no avatar was
        // requested twice, even though a starred friend has two rows.
        QCOMPARE(targets.removeDuplicates(), 0);
    }

    void menusByKindAndMark_data()
    {
        // The entries depend on the row's kind and, for some kinds, on its star or mark. They are
        // compared with their order, so a reordered menu fails as well.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("label heading") << "label_friend" << "好友标签" << QStringList{"新建好友标签"};
        QTest::newRow("label") << "label_friend_list" << "同事" << QStringList{"编辑好友标签", "删除标签"};
        QTest::newRow("starred friend") << "friend" << "芳姐"
                                        << QStringList{"发消息", "取消星标好友", "推荐给朋友", "删除好友"};
        QTest::newRow("friend") << "friend" << "赵强" << QStringList{"发消息", "标为星标好友", "推荐给朋友", "删除好友"};
        QTest::newRow("label's friend") << "label_f" << "李明"
                                        << QStringList{"发消息", "取消星标好友", "推荐给朋友", "删除好友"};
        QTest::newRow("meeting heading") << "label_meet" << "会议标签" << QStringList{"新建会议标签"};
        QTest::newRow("meeting label") << "labelmeet_sub_list" << "项目组"
                                       << QStringList{"即时会议", "预约会议", "编辑名称", "添加成员", "删除标签"};
        QTest::newRow("meeting person") << "label_m" << "王芳" << QStringList{"删除"};
        QTest::newRow("enterprise, admin") << "E" << "澄汇科技" << QStringList{"编辑部门"};
        // This row's mark is "N", so the menu offers viewing only, while the enterprise row with
        // "Y" offers editing.
        QTest::newRow("member, not admin") << "M" << "李明" << QStringList{"查看成员"};
        QTest::newRow("external node") << "WWW" << "外部联系人" << QStringList{"新增外部联系人"};
        QTest::newRow("external contact") << "WWWM" << "孙浩" << QStringList{"编辑外部成员", "删除外部成员"};
    }
    void menusByKindAndMark()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QTreeWidget *tree = m_form->tree();
        // Open every lazily filled part down to the row.
        for (int round = 0; round < 6 && !findRow(tree, kind, name); ++round) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                // ShowIndicator gives an item an expand arrow even without children, which is how
                // unfilled parts can be recognised. Expanding one may bring new ones below it, so
                // the outer loop repeats for up to six rounds and stops once the row is found.
                if (!(*it)->isExpanded() && (*it)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
                    (*it)->setExpanded(true);
            }
        }
        QTreeWidgetItem *item = findRow(tree, kind, name);
        // Stops here if the row was never reached, since pressFunc() needs a real item.
        QVERIFY(item);
        QVCommonUIMenu00 *menu = pressFunc(item);
        QCOMPARE(entryTexts(menu), entries);
        // A second press opens a second menu.
        QVCommonUIMenu00 *again = pressFunc(item);
        QVERIFY(again && again != menu);
        QCOMPARE(entryTexts(again), entries);
    }

    void starAndDeleteFromTheTree()
    {
        QTreeWidget *tree = m_form->tree();
        QVERIFY(chooseEntry(pressFunc(findRow(tree, "friend", "赵强")), "标为星标好友"));
        QCOMPARE(toasts(), QStringList{"标为星标好友成功"});
        // 10004 is 赵强; a set star is stored as "1".
        QCOMPARE(firstText(CUserSet::tableDef(), Cond::eq("stiny", "10004") && Cond::eq("ssmall", "userstar"), "sinfo"),
                 QStringLiteral("1"));
        closeToasts();

        // A label's friend row carries the user id; its menu acts on that friend.
        tree->topLevelItem(1)->setExpanded(true);
        QTreeWidgetItem *colleagues = findRow(tree, "label_friend_list", "同事");
        // Expanding the label creates its people's rows; before this the search for 李明 as
        // "label_f" would give null.
        colleagues->setExpanded(true);
        QTreeWidgetItem *li = findRow(tree, "label_f", "李明");
        QVERIFY(chooseEntry(pressFunc(li), "取消星标好友"));
        QCOMPARE(toasts(), QStringList{"取消星标好友成功"});
        closeToasts();
        // The same item is pressed again after the star was changed, so that change must leave
        // this branch of the tree in place.
        QVERIFY(chooseEntry(pressFunc(li), "删除好友"));
        auto *confirm = topLevel<deleteFriend>();
        QVERIFY(confirm);
        // The star changes above were requests as well; clearing the log makes the first PUT the
        // one sent by the deletion.
        m_fx->server.clearLog();
        confirm->findChild<QPushButton *>(QStringLiteral("Btn00"))->click();
        const auto puts = m_fx->log("PUT");
        // The list must not be empty before first() is called on it.
        QVERIFY(!puts.isEmpty());
        // The friendship id, never the user id 10003.
        QVERIFY2(puts.first().path().startsWith("/grp/v1/friends/"), puts.first().target.constData());
        QVERIFY(!puts.first().path().endsWith("/10003"));
        QCOMPARE(toasts(), QStringList{"删除成功"});
        // Success also means that the friend is gone from the local table, not only from the
        // server.
        QVERIFY(rowsOf(CFriendMain::tableDef(), Cond::eq("fuserid", "10003")).empty());
    }

    void deleteLabelAsksFirst()
    {
        QTreeWidget *tree = m_form->tree();
        tree->topLevelItem(1)->setExpanded(true);
        QTreeWidgetItem *label = findRow(tree, "label_friend_list", "羽毛球");
        {
            // The answerer stands ready before the entry is chosen. The inner scope ends it before
            // the second one, which answers Ok, is made.
            BoxAnswerer box(QMessageBox::Cancel);
            QVERIFY(chooseEntry(pressFunc(label), "删除标签"));
            QCOMPARE(box.seen().title, QStringLiteral("删除标签"));
            QCOMPARE(box.seen().text, QStringLiteral("确认删除所选标签吗？"));
            // Ok is the default button, although this first round answers Cancel.
            QCOMPARE(box.seen().defaultButton, QMessageBox::Ok);
        }
        // Cancel must send nothing; the second round then shows that the same row still works.
        QVERIFY(settingWrites(m_fx->server).isEmpty());
        BoxAnswerer box(QMessageBox::Ok);
        QVERIFY(chooseEntry(pressFunc(label), "删除标签"));
        QCOMPARE(toasts(), QStringList{"删除成功"});
        // 羽毛球 was this friend's only label, so deleting it leaves no label row behind.
        QCOMPARE(labelsOf("friend", "10004"), QStringLiteral("absent"));
    }

    void quitGroupReportsItsOutcome()
    {
        // Group rows exist only in group mode, so the switch comes before the search.
        QTest::mouseClick(m_form->findChild<QRadioButton *>(QStringLiteral("BtnS_r")), Qt::LeftButton);
        QTreeWidgetItem *group = findRow(m_form->tree(), "group", "周末羽毛球");
        QVERIFY(chooseEntry(pressFunc(group), "退出该群"));
        auto *confirm = topLevel<quitGroup>();
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("退出该群"));
        DevServerFault refuse;
        refuse.result = 3;
        // The refusal is set after the dialog is open, so it meets the request sent by the confirm
        // button.
        QVERIFY(m_fx->server.setFault("/grp/v1/groupmembers", refuse));
        confirm->findChild<QPushButton *>(QStringLiteral("Btn00"))->click();
        QCOMPARE(toasts(), QStringList{"群出群聊失败:服务拒绝了请求（结果码 3）"});
        closeToasts();
        // The refused attempt leaves the group's row in the tree, so the same item can be pressed
        // again once the fault is lifted.
        QVERIFY(m_fx->server.clearFaults());

        QVERIFY(chooseEntry(pressFunc(group), "退出该群"));
        topLevel<quitGroup>()->findChild<QPushButton *>(QStringLiteral("Btn00"))->click();
        QCOMPARE(toasts(), QStringList{"退出群聊成功"});
        // After leaving, the group itself disappears from the local table.
        QVERIFY(rowsOf(CGroupMain::tableDef(), Cond::eq("gname", "周末羽毛球")).empty());
    }

    void createGroupNamesItAfterTheFirstThree()
    {
        QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("common_add_btn")), Qt::LeftButton);
        QCOMPARE(entryTexts(m_form->lastMenu()), QStringList({"添加好友", "新建群组"}));
        QVERIFY(chooseEntry(m_form->lastMenu(), "新建群组"));
        auto *picker = topLevel<uSelect>();
        QVERIFY(picker);
        // The picker shows a single heading on its left side, unlike the four of the contacts
        // tree.
        QCOMPARE(picker->leftTree()->topLevelItemCount(), 1);
        // The row's data and its check box are in different columns, so the row is looked up in
        // one and ticked in the other.
        for (const char *name : {"赵强", "Lucy", "陈静", "刘洋"})
            findRow(picker->leftTree(), "friend", QString::fromUtf8(name), uSelect::kRowColumn)
                ->setCheckState(uSelect::kCheckColumn, Qt::Checked);
        m_fx->server.clearLog();
        picker->accept();
        const auto posts = m_fx->log("POST");
        QVERIFY(!posts.isEmpty());
        const QJsonObject body = posts.first().jsonBody();
        // Four people are ticked, but the name uses the first three, each followed by a space, so
        // it ends in a space and 刘洋 is left out.
        QCOMPARE(body.value("gname").toString(), QStringLiteral("赵强 Lucy 陈静 "));
        QVERIFY(toasts().isEmpty());
    }

    void paneReplacedWhileResultsArePending()
    {
        DevServerFault slow;
        // Both answers take 400 ms, so the first pane is replaced while its user record and avatar
        // are still on their way.
        slow.delayMs = 400;
        QVERIFY(m_fx->server.setFault("/sso/v1/users/", slow));
        QVERIFY(m_fx->server.setFault("/stg/v1/avatars/", slow));
        QTreeWidget *tree = m_form->tree();
        m_form->showRow(findRow(tree, "friend", "芳姐"));
        // The guarded pointer becomes null when the pane is deleted, which is what the test waits
        // for below.
        QPointer<UGrpRight> first = qobject_cast<UGrpRight *>(m_form->rightContent());
        QVERIFY(first);
        // The card's delete dialog stays open while the pane is replaced.
        QPointer<deleteFriend> dialog = UGrpRight::deleteFriendOf(first->id(), first);
        m_form->showRow(findRow(tree, "friend", "赵强"));
        // The old pane must really be deleted here, not just hidden, so that late answers find
        // their receiver gone.
        QTRY_VERIFY(!first);
        auto *second = qobject_cast<UGrpRight *>(m_form->rightContent());
        QVERIFY(second);
        // The replacement still gets its own record, although the first pane's request was pending
        // when it opened.
        QTRY_VERIFY(second->userRecordShown());
        // The dialog was opened for the first pane but must outlive it and still complete the
        // deletion.
        dialog->findChild<QPushButton *>(QStringLiteral("Btn00"))->click();
        QCOMPARE(toasts(), QStringList{"删除成功"});
    }

    // A heading row's name sits level with the tree's expand arrow, which is
    // drawn in the middle of the row; a person's row keeps its avatar at the top.
    void headingNamesAreLevelWithTheirArrows()
    {
        QTreeWidget *tree = m_form->tree();
        findText(tree, QStringLiteral("标签"))->setExpanded(true);
        QTreeWidgetItem *heading = findRow(tree, "label_friend", "好友标签");
        QVERIFY(heading);
        QWidget *row = rowWidget(tree, heading, m_form->rows());
        QVERIFY(row);
        // Lets pending layout work finish, so the positions measured below are the final ones.
        QApplication::processEvents();
        auto *name = row->findChild<QLabel *>(QStringLiteral("grouplistc"));
        QVERIFY(name);
        const int middle = tree->visualItemRect(heading).center().y();
        // visualItemRect() gives viewport coordinates, so the label's centre is mapped to the
        // viewport before the two heights are compared.
        const int nameMiddle = name->mapTo(tree->viewport(), name->rect().center()).y();
        // Up to two pixels of difference either way are accepted.
        QVERIFY2(qAbs(nameMiddle - middle) <= 2, qPrintable(QStringLiteral("%1 vs %2").arg(nameMiddle).arg(middle)));
    }

    // A friend's details do not stay beside the groups, nor the other way round.
    void switchingModesEmptiesTheRightPane()
    {
        m_form->showRow(findRow(m_form->tree(), "friend", "芳姐"));
        // Guards the old pane, so that its removal from the form and its later deletion can be
        // checked separately.
        QPointer<QWidget> details = m_form->rightContent();
        QVERIFY(qobject_cast<UGrpRight *>(details));
        m_form->findChild<QAbstractButton *>(QStringLiteral("BtnS_r"))->click();
        // The pane is replaced during the click itself, so no waiting is needed here; only the
        // deletion of the old one comes later.
        QVERIFY(!qobject_cast<UGrpRight *>(m_form->rightContent()));
        // The right side must still hold a widget that is not hidden, so the form does not end up
        // with a gap there.
        QVERIFY(m_form->rightContent()->isVisibleTo(m_form.get()));
        QTRY_VERIFY(!details);
        m_form->showRow(findRow(m_form->tree(), "group", "产品研发群"));
        QVERIFY(qobject_cast<UGrpRight *>(m_form->rightContent()));
        // The other direction is checked from a group's details, back to friend mode.
        m_form->findChild<QAbstractButton *>(QStringLiteral("BtnS_l"))->click();
        QVERIFY(!qobject_cast<UGrpRight *>(m_form->rightContent()));
    }
};

QTEST_MAIN(TestContactsForm)
#include "tst_contactsform.moc"
