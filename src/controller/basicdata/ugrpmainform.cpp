/*
 * Builds the two-sided contacts pane and turns clicks in it into details, menus and dialogs.
 * buildTree replaces the whole tree for a mode, and contactstree puts each row's data into its
 * items, from which makeRow, showRow and openRowMenu all read. A click on a row goes through
 * showRow to showRight, which swaps the content of the right pane; a row's function button goes
 * through openRowMenu to showMenu. The menu entries then open dialogs held in guarded pointers, or
 * call the static actions of UGrpRight. The constructor must create both side layouts before the
 * first buildTree, which uses them.
 */
#include "ugrpmainform.h"

#include "addfriend.h"
#include "contactavatars.h"
#include "contactstree.h"
#include "contactsui.h"
#include "friendlabel.h"
#include "interface/cfriendinterface.h"
#include "interface/cgroupinterface.h"
#include "interface/cusersetinterface.h"
#include "quitgroup.h"
#include "ugrpright.h"
#include "uselect.h"
#include "view/iconbuttonname.h"
#include "view/qvcommonuigrplistview.h"
#include "view/qvcommonuimainwindow.h"
#include "view/qvcommonuimenu.h"
#include "view/qvdialogs.h"
#include "view/windowplacement.h"
#include "viewportrows.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace
{

// Row kinds for which makeRow passes `header` as false. The set is a function-local static, so it
// is built on the first call and shared by the later ones.
const QSet<QString> &withoutAvatar()
{
    static const QSet<QString> kinds{QStringLiteral("label_friend"),    QStringLiteral("label_friend_list"),
                                     QStringLiteral("label_subfriend"), QStringLiteral("label_subgroup"),
                                     QStringLiteral("label_meet"),      QStringLiteral("labelmeet_sub_list")};
    return kinds;
}

// Both kinds are in withoutAvatar() too. makeRow returns early for them, so they get neither an
// avatar nor a function button, and openRowMenu is not reached from them.
bool isPlainRow(const QString &kind)
{
    return kind == QLatin1String("label_subfriend") || kind == QLatin1String("label_subgroup");
}

} // namespace

// The widths follow from the 1000-pixel window: the stretches 9 and 16 give the left side 9/25,
// which is its fixed 360, and leave 640 for the right side, the width a UGrpRight asks for.
UGrpMainForm::UGrpMainForm(QWidget *parent)
    : QWidget(parent), m_common(new QVCommonUIMainWindow(this)), m_avatars(new ContactAvatars(this))
{
    // m_common serves as a store of ready-made widgets. It stays hidden itself, while its buttons
    // and its placeholder are moved into this form.
    m_common->hide();
    setObjectName(QStringLiteral("qv_grpwidget"));
    resize(1000, 647);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("MEleft"));
    left->setFixedWidth(360);
    m_leftLayout = new QVBoxLayout(left);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setContentsMargins(20, 20, 1, 0);
    m_leftLayout->setAlignment(Qt::AlignTop);
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("MEright"));
    m_rightLayout = new QVBoxLayout(right);
    m_rightLayout->setSpacing(0);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 9);
    layout->addWidget(right, 16);

    // The bar goes in first because buildTree appends the tree to the same layout, and each
    // rebuild appends again; the tree thus stays below the bar.
    buildTopBar(m_leftLayout);
    buildTree(Mode::Friends);
}

UGrpMainForm::~UGrpMainForm() = default;

void UGrpMainForm::buildTopBar(QVBoxLayout *left)
{
    auto *bar = new QHBoxLayout;
    bar->setAlignment(Qt::AlignCenter);
    QPushButton *menu = m_common->common_left_menu_btn();
    QGroupBox *box = m_common->GBox();
    QPushButton *refresh = m_common->common_refresh_btn();
    QPushButton *add = m_common->common_add_btn();
    for (QWidget *w : {static_cast<QWidget *>(menu), static_cast<QWidget *>(box), static_cast<QWidget *>(refresh),
                       static_cast<QWidget *>(add)}) {
        // Taken out of the hidden m_common, under which the widgets could not be seen. Changing
        // the parent hides a widget, hence the show() below.
        w->setParent(this);
        bar->addWidget(w);
        w->show();
    }
    left->addLayout(bar);
    // The three tool buttons show a picture only.
    nameIconButton(menu, QStringLiteral("菜单"));
    nameIconButton(refresh, QStringLiteral("刷新"));
    nameIconButton(add, QStringLiteral("添加"));
    m_common->BtnS_l()->setText(QStringLiteral("好友"));
    m_common->BtnS_r()->setText(QStringLiteral("群组"));
    m_common->BtnS_l()->setChecked(true);

    connect(menu, &QPushButton::clicked, this, [this, menu] {
        showMenu(menu, 0, 0, {QStringLiteral("我的收藏"), QStringLiteral("调查通知")},
                 {[this] { openAddFriend(); }, [this] { openAddFriend(); }});
    });
    // `clicked` comes only from the user, so setting the checked button in code builds no tree. It
    // also comes when the chosen button is pressed again, which reads that tree anew.
    connect(m_common->BtnS_l(), &QRadioButton::clicked, this, [this] { buildTree(Mode::Friends); });
    connect(m_common->BtnS_r(), &QRadioButton::clicked, this, [this] { buildTree(Mode::Groups); });
    connect(refresh, &QPushButton::clicked, this, [this] { buildTree(Mode::Friends); });
    connect(add, &QPushButton::clicked, this, [this, add] {
        showMenu(add, -320, 0, {QStringLiteral("添加好友"), QStringLiteral("新建群组")},
                 {[this] { openAddFriend(); }, [this] { createGroup(); }});
    });
}

// Throws the old tree away and builds a new one, so expanded branches, the selection and the
// details on the right are all lost. Any pointer to the old tree or its items is stale afterwards.
void UGrpMainForm::buildTree(Mode mode)
{
    m_mode = mode;
    // The old tree leaves the layout and is hidden at once, so that it does not show beside the
    // new one; its deletion waits for the event loop.
    if (m_tree) {
        m_leftLayout->removeWidget(m_tree);
        m_tree->hide();
        m_tree->deleteLater();
    }
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("MyTree"));
    m_tree->setIndentation(10);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setColumnCount(2);
    m_tree->setColumnWidth(0, 200);
    m_tree->setColumnWidth(1, 120);
    m_tree->header()->setVisible(false);
    m_leftLayout->addWidget(m_tree);
    contactstree::build(m_tree, mode == Mode::Friends);
    // ViewportRows gets two callbacks: one makes the widget for an index, the other puts the round
    // 33-pixel avatar on a row. makeRow therefore sets no picture, only the avatar's name. The
    // cast skips widgets that are no QVCommonUIGrpListView.
    m_rows = new ViewportRows(
        m_tree, 0, [this](const QModelIndex &index) { return makeRow(index); }, m_avatars,
        [this](QWidget *row, const QModelIndex &index) {
            if (auto *r = qobject_cast<QVCommonUIGrpListView *>(row))
                r->setAvatar(
                    m_avatars->round(index.data(rowrole::Avatar).toString(), index.data(rowrole::Kind).toString(), 33));
        });
    // Connected after the build, so branches that contactstree::build might open itself would not
    // pass through fillOnExpand.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &UGrpMainForm::fillOnExpand);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showRow(item); });
    // A new tree has no row chosen: the details of the last one (perhaps of
    // the other mode) go.
    showRight(m_common->rightdefault());
}

void UGrpMainForm::fillOnExpand(QTreeWidgetItem *item)
{
    // Row widgets are scheduled only when fill() returns true; otherwise the expansion leaves
    // m_rows alone.
    if (contactstree::fill(item))
        m_rows->schedule();
}

// Makes the widget of one row from the data in its index. The widget copies nothing back: the
// click handler finds the item again and openRowMenu reads the data from there.
QWidget *UGrpMainForm::makeRow(const QModelIndex &index)
{
    const QString id = index.data(rowrole::Id).toString();
    const QString name = index.data(rowrole::Name).toString();
    const QString kind = index.data(rowrole::Kind).toString();
    const QString avatar = index.data(rowrole::Avatar).toString();
    const bool admin = index.data(rowrole::Mark).toString() == QLatin1String("Y");
    const bool header = !withoutAvatar().contains(kind);
    if (isPlainRow(kind))
        return new QVCommonUIGrpListView(id, name, QString(), kind, admin, false);
    auto *row = new QVCommonUIGrpListView_withFunc(id, name, avatar, kind, admin, header);
    // A plain QModelIndex may not be kept across model changes. The persistent one follows its row
    // and turns invalid when the row goes, which the handler checks first.
    const QPersistentModelIndex at(index);
    connect(row, &QVCommonUIGrpListView_withFunc::funcclicked, this, [this, at](QVCommonUIGrpListView_withFunc *r) {
        if (!at.isValid())
            return;
        // The row's item: walk from the top by the index's path.
        QList<int> path;
        // The path runs from the top-level row down. For the third child of the second top-level
        // row the loop meets 2, then 1, and prepending gives {1, 2}: topLevelItem(1), then
        // child(2). A valid index gives at least one entry, so takeFirst() has something to take.
        for (QModelIndex i = at; i.isValid(); i = i.parent())
            path.prepend(i.row());
        QTreeWidgetItem *item = m_tree->topLevelItem(path.takeFirst());
        for (int row : path)
            item = item ? item->child(row) : nullptr;
        if (item)
            openRowMenu(item, r->funcButton());
    });
    return row;
}

void UGrpMainForm::showRow(QTreeWidgetItem *item)
{
    // Items without the IsRow mark have no details; a click on them leaves the right pane as it
    // is.
    if (!item || !item->data(0, rowrole::IsRow).toBool())
        return;
    // Created without a parent; showRight gives it one and later deletes it. It shares this form's
    // avatars, so each pane need not create its own.
    showRight(new UGrpRight(item->data(0, rowrole::Id).toString(), item->data(0, rowrole::Kind).toString(), m_avatars));
}

// Takes over `content` and owns it until the next call. m_rightContent is either the placeholder,
// which is used again and again, or a detail pane, which lives for one showing.
void UGrpMainForm::showRight(QWidget *content)
{
    QWidget *placeholder = m_common->rightdefault();
    // Without this, showing the placeholder twice in a row would first move it back to m_common
    // for nothing; buildTree does this whenever no row was chosen.
    if (content == m_rightContent)
        return;
    if (QWidget *previous = m_rightContent) {
        m_rightLayout->removeWidget(previous);
        previous->hide();
        // The placeholder is kept for the next time; a detail pane goes.
        if (previous == placeholder)
            previous->setParent(m_common);
        else
            previous->deleteLater();
    }
    m_rightContent = content;
    content->setParent(m_rightLayout->parentWidget());
    // The placeholder fills the pane; details sit at its top.
    if (content == placeholder)
        m_rightLayout->addWidget(content);
    else
        m_rightLayout->addWidget(content, 0, Qt::AlignTop);
    content->show();
}

// `names` and `actions` run in parallel: entry i calls action i. The height is 30 pixels an entry
// plus 2, so two entries give 62.
void UGrpMainForm::showMenu(QWidget *button, int dx, int dy, const QStringList &names,
                            const QList<std::function<void()>> &actions)
{
    // m_menu is guarded, so a menu that has already been deleted reads as null here and is not
    // deleted twice.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QVCommonUIMenu00(std::nullopt, 30 * names.size() + 2, dx, dy, button, names, actions);
}

// Collects the entries for the row's kind and opens them beside the button. The actions run after
// this method has returned, so they capture ids and names by value, never the item, which a
// rebuild may have deleted by then.
void UGrpMainForm::openRowMenu(QTreeWidgetItem *item, QWidget *button)
{
    const QString kind = item->data(0, rowrole::Kind).toString();
    const QString mark = item->data(0, rowrole::Mark).toString();
    const QString id = item->data(0, rowrole::Id).toString();
    const QString name = item->data(0, rowrole::Name).toString();
    const auto other = [this] { openAddFriend(); };
    QStringList names;
    QList<std::function<void()>> actions;
    // Adds a caption and its action together, which keeps the two lists the same length. It holds
    // references to locals and must not be stored.
    const auto entry = [&names, &actions](const char *text, std::function<void()> action) {
        names << QString::fromUtf8(text);
        actions << std::move(action);
    };
    const bool admin = mark == QLatin1String("Y");
    if (kind == QLatin1String("label_friend")) {
        entry("新建好友标签", [this] { openLabelEditor(QString()); });
    } else if (kind == QLatin1String("label_friend_list")) {
        entry("编辑好友标签", [this, name] { openLabelEditor(name); });
        entry("删除标签", [this, name] { deleteLabel(name); });
    } else if (kind == QLatin1String("friend") || kind == QLatin1String("label_f")) {
        // A label's friend row carries the user id; a friend row the friendship id.
        std::optional<QVariantMap> details;
        if (kind == QLatin1String("friend")) {
            details = CFriendInterface::get_native_friendByID(id, QStringLiteral("id"));
        } else if (const auto byUser = CFriendInterface::get_native_friendByID(id, QStringLiteral("fuserid"))) {
            details = CFriendInterface::get_native_friendByID(byUser->value(QStringLiteral("id")).toString(),
                                                              QStringLiteral("id"));
        }
        if (!details)
            return;
        // Both ids are needed: star and recommendation work with the user id, deletion with the
        // friendship id.
        const QString friendshipId = details->value(QStringLiteral("id")).toString();
        const QString userId = details->value(QStringLiteral("fuserid")).toString();
        const bool starred = details->value(QStringLiteral("userstar")).toString() == QLatin1String("1");
        entry("发消息", other);
        if (starred)
            entry("取消星标好友", [this, userId] { UGrpRight::userStar(userId, 0, this); });
        else
            entry("标为星标好友", [this, userId] { UGrpRight::userStar(userId, 1, this); });
        entry("推荐给朋友", [this, userId] { m_picker = UGrpRight::recommondTo(userId, this); });
        entry("删除好友", [this, friendshipId] { UGrpRight::deleteFriendOf(friendshipId, this); });
    } else if (kind == QLatin1String("group") || kind == QLatin1String("label_g")) {
        entry("发消息", other);
        entry("退出该群", [this, id] { quitGroupOf(id); });
    } else if (kind == QLatin1String("label_meet")) {
        entry("新建会议标签", other);
    } else if (kind == QLatin1String("labelmeet_sub_list")) {
        for (const char *text : {"即时会议", "预约会议", "编辑名称", "添加成员", "删除标签"})
            entry(text, other);
    } else if (kind == QLatin1String("label_m")) {
        entry("删除", other);
    } else if (kind == QLatin1String("N")) {
        if (admin)
            entry("移动人员", other);
    } else if (kind == QLatin1String("E") || kind == QLatin1String("D")) {
        entry(admin ? "编辑部门" : "查看部门", other);
    } else if (kind == QLatin1String("WWW")) {
        if (admin)
            entry("新增外部联系人", other);
    } else if (kind == QLatin1String("M")) {
        if (admin) {
            entry("编辑成员", other);
            entry("删除成员", other);
        } else {
            entry("查看成员", other);
        }
    } else if (kind == QLatin1String("WWWM")) {
        if (admin) {
            entry("编辑外部成员", other);
            entry("删除外部成员", other);
        }
    }
    // Reached with no entries for a kind not listed above, and for the kinds N, WWW and WWWM when
    // the mark is not "Y".
    if (names.isEmpty())
        return;
    showMenu(button, -240, 10, names, actions);
}

void UGrpMainForm::openAddFriend()
{
    if (m_addFriend)
        m_addFriend->close();
    m_addFriend = new addFriend;
    windowplacement::showCentredOn(m_addFriend, this);
}

void UGrpMainForm::openLabelEditor(const QString &label)
{
    // At most one label editor is kept; an open one is closed before the next. An empty label
    // turns into nullopt, which the entry for a new label uses, while the edit entry passes the
    // row's name.
    if (m_labelEditor)
        m_labelEditor->close();
    m_labelEditor = new FriendLabel(label.isEmpty() ? std::nullopt : std::optional<QString>(label));
    windowplacement::showCentredOn(m_labelEditor, this);
}

void UGrpMainForm::deleteLabel(const QString &label)
{
    if (qvdialogs::askOkCancel(this, QStringLiteral("删除标签"), QStringLiteral("确认删除所选标签吗？")) !=
        QMessageBox::Ok)
        return;
    // A missing answer counts as a failure, just like any text other than "success".
    const auto result = CUsersetInterface::delete_native_label(label);
    contactsui::showToast(
        result && *result == QLatin1String("success") ? QStringLiteral("删除成功") : QStringLiteral("删除失败"), this);
}

void UGrpMainForm::quitGroupOf(const QString &groupId)
{
    if (m_quitGroup)
        m_quitGroup->close();
    m_quitGroup = new quitGroup(groupId);
    QPointer<UGrpMainForm> self(this);
    // The dialog itself is the context object, so the connection lasts as long as the dialog. The
    // form may go earlier; the guarded pointer then reads null instead of dangling.
    connect(m_quitGroup, &quitGroup::before_close_signal, m_quitGroup, [self](const QString &result) {
        contactsui::showToast(result == QLatin1String("success")
                                  ? QStringLiteral("退出群聊成功")
                                  : contactsui::withOutcome(QStringLiteral("群出群聊失败:{0}"), result),
                              self);
    });
    windowplacement::showCentredOn(m_quitGroup, this);
}

// Lets the user pick friends and creates a group of them when the picker closes. m_picker is
// shared with the recommendation entry of a friend row, so a picker opened there is closed here
// first.
void UGrpMainForm::createGroup()
{
    if (m_picker)
        m_picker->close();
    m_picker = new uSelect(std::nullopt, true, false, false, std::nullopt);
    QPointer<UGrpMainForm> self(this);
    connect(m_picker, &uSelect::before_close_signal, m_picker, [self](const QStringList &ids, const QString &) {
        if (ids.isEmpty())
            return;
        QVariantList members;
        QStringList names;
        // The picker hands over friendship ids, while the group needs user ids, so each friend is
        // looked up. Ids without a stored friend are left out, and if none remains no group is
        // created.
        for (const QString &id : ids) {
            const auto found = CFriendInterface::get_native_friendByID(id, QStringLiteral("id"));
            if (!found)
                continue;
            members << QVariantMap{{QStringLiteral("userid"), found->value(QStringLiteral("fuserid")).toString()}};
            // The group name is made of the first three names found, each followed by a space: of
            // five friends A to E all five become members and the name is "A B C ".
            if (names.size() < 3)
                names << found->value(QStringLiteral("username")).toString() + QLatin1Char(' ');
        }
        if (members.isEmpty())
            return;
        const auto result = CGroupInterface::create_group(names.join(QString()), QString(), members);
        // No answer at all is a failure too.
        if (!result || *result == QLatin1String("error"))
            contactsui::showToast(QStringLiteral("创建失败"), self);
    });
    windowplacement::showCentredOn(m_picker, this);
}
