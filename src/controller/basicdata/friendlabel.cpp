/*
 * Edits which friends and groups carry a label, and writes nothing until "完成" is pressed. The
 * constructor fills two tree sections from the current carriers, pickers and row menus then change
 * them, and submit compares the result with the carriers it started from. Each section is kept
 * twice, as tree items and as an id list in the same order, so both must change together. Friends
 * are listed by user id, although the friend picker reports friendship ids, and addPicked
 * translates between the two.
 */
#include "friendlabel.h"

#include "contactavatars.h"
#include "contactstree.h"
#include "contactsui.h"
#include "interface/cfriendinterface.h"
#include "interface/cgroupinterface.h"
#include "interface/cusersetinterface.h"
#include "uselect.h"
#include "view/iconbuttonname.h"
#include "view/qvcommonuigrplistview.h"
#include "view/qvcommonuimenu.h"
#include "view/windowplacement.h"
#include "viewportrows.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

// The subject's labels with the name added (never twice), written as its label setting.
std::optional<QString> labelSubject(bool isFriend, const QString &id, const QString &name)
{
    // Read afresh from the local data, because the setting is written as a whole list and the
    // subject's other labels have to be written back with it.
    QStringList labels;
    if (isFriend) {
        if (const auto found = CFriendInterface::get_native_friendByID(id, QStringLiteral("fuserid")))
            labels = found->value(QStringLiteral("label")).toStringList();
    } else if (const auto group = CGroupInterface::get_native_groupByID(id)) {
        labels = group->value(QStringLiteral("label")).toStringList();
    }
    // Removing before appending keeps the name unique but moves it to the end: "a", "b" with "a"
    // added becomes "b", "a".
    labels.removeAll(name);
    labels << name;
    return CUsersetInterface::update_userset(id, isFriend ? QStringLiteral("friend") : QStringLiteral("group"),
                                             {QVariantMap{{QStringLiteral("label"), labels}}});
}

} // namespace

// Without a label the editor creates a new one and starts with empty sections; with one it loads
// the carriers and submit later renames it. The value in m_label stays the old name throughout,
// since the rename needs both names.
FriendLabel::FriendLabel(const std::optional<QString> &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_name(new QLineEdit(this)), m_tree(new QTreeWidget(this)),
      m_avatars(new ContactAvatars(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("select_main"));
    setWindowTitle(label ? QStringLiteral("编辑好友标签") : QStringLiteral("新建好友标签"));
    resize(400, 600);
    contactsui::applyStyle(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(20, 0, 0, 0);
    auto *done = new QPushButton(QStringLiteral("完成"), this);
    done->setObjectName(QStringLiteral("submit"));
    layout->addWidget(done, 0, Qt::AlignRight);
    connect(done, &QPushButton::clicked, this, &FriendLabel::submit);
    m_name->setObjectName(QStringLiteral("show_input"));
    m_name->setFixedSize(350, 20);
    m_name->setPlaceholderText(QStringLiteral("标签名（不超过15个字）"));
    if (label)
        m_name->setText(*label);
    layout->addWidget(m_name);

    m_tree->setObjectName(QStringLiteral("MyTree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setColumnCount(2);
    m_tree->setColumnWidth(0, 310);
    m_tree->setColumnWidth(1, 55);
    m_tree->header()->setVisible(false);
    layout->addWidget(m_tree);
    auto *top = new QTreeWidgetItem;
    m_tree->addTopLevelItem(top);
    m_friendsItem = new QTreeWidgetItem(top);
    m_groupsItem = new QTreeWidgetItem(top);
    for (const auto &[item, text, isFriends] :
         {std::tuple{m_friendsItem, "好友", true}, std::tuple{m_groupsItem, "群组", false}}) {
        item->setData(0, rowrole::Name, QString::fromUtf8(text));
        auto *row = new QVCommonUIGrpListView_withADD(QString::fromUtf8(text), QVariant());
        nameIconButton(row->addButton(), QStringLiteral("添加") + QString::fromUtf8(text));
        m_tree->setItemWidget(item, 0, row);
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
        const bool section = isFriends;
        connect(row, &QVCommonUIGrpListView_withADD::addclicked, this, [this, section] { pick(section); });
    }
    m_tree->expandAll();
    // The untitled item that holds the two sections stays out of sight: shown,
    // it would be an empty line with a lone arrow above "好友".
    m_tree->setRootIndex(m_tree->model()->index(0, 0));

    if (label) {
        for (const QVariant &e : CUsersetInterface::get_native_friendOrGroupBylabel(*label)) {
            const QVariantMap entry = e.toMap();
            // Every type other than "label_f" is listed as a group.
            const bool isFriend = entry.value(QStringLiteral("type")).toString() == QLatin1String("label_f");
            addRow(isFriend, entry.value(QStringLiteral("id")).toString(),
                   entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("avatar")).toString());
        }
        // Snapshot of who carried the label when the editor opened. It must be taken after the
        // loop above and not change later, as submit uses it to tell newly added subjects from old
        // ones.
        m_carriedFriends = m_friends;
        m_carriedGroups = m_groups;
    }
    // The first callback builds a row's widget purely from the data stored in its item, and the
    // second one sets its picture. The cast in the second relies on being given a widget that the
    // first one made.
    m_rows = new ViewportRows(
        m_tree, 0,
        [this](const QModelIndex &index) {
            const QString id = index.data(rowrole::Id).toString();
            const bool isFriend = index.data(rowrole::Kind).toString() == QLatin1String("label_f");
            auto *row =
                new QVCommonUIGrpListView_withFunc(id, index.data(rowrole::Name).toString(),
                                                   index.data(rowrole::Avatar).toString(), QString(), false, true);
            connect(row, &QVCommonUIGrpListView_withFunc::funcclicked, this,
                    [this, id, isFriend](QVCommonUIGrpListView_withFunc *r) {
                        // At most one row menu is kept: the previous one is discarded before the
                        // next opens. The guarded pointer turns null if the menu was destroyed in
                        // the meantime.
                        if (m_menu)
                            m_menu->deleteLater();
                        m_menu =
                            new QVCommonUIMenu00(std::nullopt, 32, -240, 10, r->funcButton(), {QStringLiteral("删除")},
                                                 {[this, id, isFriend] { removeListed(isFriend, id); }});
                    });
            return row;
        },
        m_avatars,
        [this](QWidget *row, const QModelIndex &index) {
            static_cast<QVCommonUIGrpListView *>(row)->setAvatar(
                m_avatars->round(index.data(rowrole::Avatar).toString(), QString(), 33));
        });
}

// Appends the item and the id together, so that position n in the list is child n of the section.
// removeListed depends on this. Duplicates are not checked here; addPicked filters them
// beforehand.
void FriendLabel::addRow(bool friendsSection, const QString &id, const QString &name, const QString &avatar)
{
    QTreeWidgetItem *item = contactstree::rowItem(
        {id, name, avatar, friendsSection ? QStringLiteral("label_f") : QStringLiteral("label_g"), {}, {}});
    (friendsSection ? m_friendsItem : m_groupsItem)->addChild(item);
    (friendsSection ? m_friends : m_groups) << id;
}

uSelect *FriendLabel::pick(bool friendsSection)
{
    // Only one picker stays open, even when the other section's button is pressed.
    if (m_picker)
        m_picker->close();
    m_picker = new uSelect(std::nullopt, friendsSection, false, !friendsSection, std::nullopt);
    // The ids are read by the section asked for: a group id that equals some
    // friendship id is still a group.
    connect(m_picker, &uSelect::before_close_signal, this,
            [this, friendsSection](const QStringList &ids, const QString &) { addPicked(friendsSection, ids); });
    windowplacement::showCentredOn(m_picker, this);
    return m_picker;
}

// Adds the picked entries that can still be found locally and are not listed yet; the others are
// skipped silently. Nothing is stored until submit.
void FriendLabel::addPicked(bool friendsSection, const QStringList &ids)
{
    for (const QString &id : ids) {
        if (friendsSection) {
            // The picker gives friendship ids, but labels are stored per user id. Friendship "12"
            // of user "7" is therefore listed as "7", and picking "12" again finds "7" already
            // present and skips it.
            const auto found = CFriendInterface::get_native_friendByID(id, QStringLiteral("id"));
            if (!found)
                continue;
            const QString userId = found->value(QStringLiteral("fuserid")).toString();
            if (m_friends.contains(userId))
                continue;
            addRow(true, userId, found->value(QStringLiteral("username")).toString(),
                   found->value(QStringLiteral("avatar")).toString());
        } else {
            const auto group = CGroupInterface::get_native_groupByID(id);
            if (!group || m_groups.contains(id))
                continue;
            addRow(false, id, group->value(QStringLiteral("gname")).toString(),
                   group->value(QStringLiteral("gavatar")).toString());
        }
    }
    // Opens the sections so that the added rows are visible even if one had been collapsed.
    m_tree->expandAll();
}

void FriendLabel::removeListed(bool friendsSection, const QString &id)
{
    QStringList &list = friendsSection ? m_friends : m_groups;
    // The index found in the id list also selects the tree child, which works because addRow fills
    // both in the same order. An id no longer listed, for example from a menu used twice, changes
    // nothing.
    const int at = list.indexOf(id);
    if (at < 0)
        return;
    list.removeAt(at);
    // Deleting a tree item also detaches it from its parent, so the following children move up
    // just as the list entries do.
    delete (friendsSection ? m_friendsItem : m_groupsItem)->child(at);
}

// Checks the input, then writes in two steps: an existing label is first renamed for the listed
// subjects, then each newly added subject gets the name. Writing stops at the first failure, and
// what was written before it is not rolled back.
bool FriendLabel::submit()
{
    const QString name = m_name->text().trimmed();
    QString failure;
    // An empty selection is refused only for a new label; an existing one may be left without
    // carriers.
    if (name.isEmpty()) {
        failure = QStringLiteral("标签名不能为空");
    } else if (!m_label && m_friends.isEmpty() && m_groups.isEmpty()) {
        failure = QStringLiteral("请添加好友或群组");
    } else {
        // Starts as success so that a new label, which has nothing to rename, goes straight on to
        // the subjects below.
        std::optional<QString> result = QStringLiteral("success");
        if (m_label)
            result = CUsersetInterface::update_native_label(m_friends + m_groups, *m_label, name);
        // New subjects get the name (with a new label, all of them).
        const auto addTo = [&](bool isFriend, const QStringList &ids, const QStringList &carried) {
            for (const QString &id : ids) {
                if (!result || *result != QLatin1String("success"))
                    return;
                // If user "7" carried the label and "9" was added, only "9" is written here. For a
                // new label the carried lists are empty, so every subject is written.
                if (!carried.contains(id))
                    result = labelSubject(isFriend, id, name);
            }
        };
        addTo(true, m_friends, m_carriedFriends);
        addTo(false, m_groups, m_carriedGroups);
        if (!result || *result != QLatin1String("success"))
            failure = contactsui::withOutcome(m_label ? QStringLiteral("修改失败:{0}") : QStringLiteral("创建失败:{0}"),
                                              result);
    }
    if (!failure.isEmpty()) {
        contactsui::showToast(failure, this);
        Q_EMIT submitted(failure);
        return false;
    }
    // Listeners are told before close(), which schedules this window for deletion.
    Q_EMIT submitted(QString());
    close();
    return true;
}
