/*
 * Builds a fixed-size picker window: a tree of candidates with check boxes on the left, the ticked
 * ones listed on the right, and a search field above. The check state in the left tree drives the
 * rest. A tick or untick reaches toggled, which keeps the ordered list m_ticked and the map
 * m_rightOf in step with the right-hand rows. Enterprise nodes are read from COrgInterface one
 * level at a time, on expansion or before a search. Both buttons end in finish, which reports the
 * ids through before_close_signal once and closes the window.
 */
#include "uselect.h"

#include "contactavatars.h"
#include "contactstree.h"
#include "contactsui.h"
#include "interface/cfriendinterface.h"
#include "interface/cgroupinterface.h"
#include "interface/corginterface.h"
#include "view/qvcommonuigrplistview.h"
#include "viewportrows.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

constexpr int kCheckColumn = uSelect::kCheckColumn;
constexpr int kRowColumn = uSelect::kRowColumn;
// Both the heading's text and the key it is found by: the constructor leaves this section
// collapsed by comparing against it, and filter looks the section up with it.
const QString kOrgSection = QStringLiteral("企业联系人");

// The caller owns the returned item until it joins a tree. Until then it belongs to no view, so
// setting the check state here emits no itemChanged. The explicit Unchecked is needed because an
// item without a check state shows no box.
QTreeWidgetItem *pickRow(const QString &id, const QString &name, const QString &avatar, const QString &kind)
{
    QTreeWidgetItem *item = contactstree::rowItem({id, name, avatar, kind, {}, {}});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(kCheckColumn, Qt::Unchecked);
    return item;
}

// Headings and rows alike keep their name in the first column.
QString nameOf(const QTreeWidgetItem *item)
{
    return item->data(0, rowrole::Name).toString();
}

// A tree as wide as its pane: the first column takes what the fixed last one
// leaves, so nothing scrolls sideways.
void fitColumns(QTreeWidget *tree, int lastColumnWidth)
{
    // The tree must already have two columns, since section 1 is addressed below. The last
    // section's stretching has to be off, or the header would widen it past lastColumnWidth.
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, lastColumnWidth);
}

} // namespace

// An absent recent leaves that section out, while an empty list still gives its heading. An absent
// postID becomes an empty string.
uSelect::uSelect(const std::optional<QVariantList> &recent, bool friends, bool orgs, bool groups,
                 const std::optional<QString> &postID, QWidget *parent)
    : QWidget(parent), m_left(new QTreeWidget), m_right(new QTreeWidget), m_search(new QLineEdit(this)),
      m_avatars(new ContactAvatars(this)), m_postID(postID.value_or(QString()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("select_main"));
    setWindowTitle(QStringLiteral("选择人员"));
    setFixedSize(800, 600);
    contactsui::applyStyle(this);

    auto *layout = new QHBoxLayout(this);
    auto *leftPane = new QWidget(this);
    leftPane->setObjectName(QStringLiteral("MEleft"));
    leftPane->setFixedWidth(400);
    auto *leftLayout = new QVBoxLayout(leftPane);
    // The top margin of 60 keeps the tree below the search field, which floats over the pane and
    // ends at 16 + 30 = 46.
    leftLayout->setContentsMargins(16, 60, 1, 0);
    auto *rightPane = new QWidget(this);
    rightPane->setObjectName(QStringLiteral("MEright"));
    auto *rightLayout = new QVBoxLayout(rightPane);
    rightLayout->setContentsMargins(16, 60, 0, 100);
    rightLayout->setAlignment(Qt::AlignCenter);
    layout->addWidget(leftPane, 9);
    layout->addWidget(rightPane, 16);

    m_search->setObjectName(QStringLiteral("search_edit"));
    m_search->setGeometry(11, 16, 150, 30);
    m_search->setMaxLength(20);
    m_search->setPlaceholderText(QStringLiteral("搜索人名/群/企业"));
    // The field was created before the panes and would lie beneath them; it sits in no layout, so
    // its stacking matters.
    m_search->raise();
    connect(m_search, &QLineEdit::returnPressed, this, [this] { filter(m_search->text()); });

    m_left->setParent(leftPane);
    m_left->setObjectName(QStringLiteral("MyTree"));
    m_left->setFrameShape(QFrame::NoFrame);
    m_left->setColumnCount(2);
    m_left->setColumnWidth(0, 310);
    m_left->header()->setVisible(false);
    // The pane is 400 wide with margins of 16 and 1, so the frameless tree gets 383. The fixed 55
    // leaves 328 for the first column, less any room a vertical scroll bar takes.
    fitColumns(m_left, 55);
    leftLayout->addWidget(m_left);

    QList<QTreeWidgetItem *> sections;
    if (recent) {
        auto *section = contactstree::textItem(QStringLiteral("最近会话"));
        for (const QVariant &r : *recent) {
            const QVariantMap map = r.toMap();
            section->addChild(pickRow(map.value(QStringLiteral("id")).toString(),
                                      map.value(QStringLiteral("username")).toString(),
                                      map.value(QStringLiteral("avatar")).toString(), QStringLiteral("recent")));
        }
        sections << section;
    }
    // Kept aside because setExpanded has an effect only once an item is in the tree, which happens
    // further down.
    QList<QTreeWidgetItem *> initials;
    if (friends) {
        auto *section = contactstree::textItem(QStringLiteral("好友"));
        for (const QVariant &g : CFriendInterface::get_native_friends()) {
            const QVariantMap group = g.toMap();
            if (group.value(QStringLiteral("groupname")).toString() == QStringLiteral("标星好友"))
                continue;
            auto *initial = contactstree::textItem(group.value(QStringLiteral("groupname")).toString());
            QList<QTreeWidgetItem *> rows;
            for (const QVariant &e : group.value(QStringLiteral("groupvalue")).toList()) {
                const QVariantMap entry = e.toMap();
                rows << pickRow(entry.value(QStringLiteral("id")).toString(),
                                entry.value(QStringLiteral("username")).toString(),
                                entry.value(QStringLiteral("avatar")).toString(), QStringLiteral("friend"));
            }
            initial->addChildren(rows);
            section->addChild(initial);
            initials << initial;
        }
        sections << section;
    }
    if (orgs) {
        auto *section = contactstree::textItem(kOrgSection);
        for (const QVariant &o : COrgInterface::get_native_orgs()) {
            const QVariantMap org = o.toMap();
            QTreeWidgetItem *row = pickRow(org.value(QStringLiteral("id")).toString(),
                                           org.value(QStringLiteral("orgshortname")).toString(),
                                           org.value(QStringLiteral("orgavatar")).toString(), QStringLiteral("E"));
            // Only marked here; the departments are read by fillOrgs, so opening the window costs
            // one query for the enterprises however many there are.
            contactstree::fillLater(row);
            section->addChild(row);
        }
        sections << section;
    }
    if (groups) {
        auto *section = contactstree::textItem(QStringLiteral("群组"));
        QList<QTreeWidgetItem *> rows;
        for (const QVariant &g : CGroupInterface::get_native_groups()) {
            const QVariantMap group = g.toMap();
            rows << pickRow(group.value(QStringLiteral("id")).toString(),
                            group.value(QStringLiteral("gname")).toString(),
                            group.value(QStringLiteral("gavatar")).toString(), QStringLiteral("group"));
        }
        section->addChildren(rows);
        sections << section;
    }
    m_left->addTopLevelItems(sections);
    // The lists open ready to tick; the enterprises are read when opened.
    for (QTreeWidgetItem *section : sections)
        section->setExpanded(section->text(0) != kOrgSection);
    for (QTreeWidgetItem *initial : initials)
        initial->setExpanded(true);
    // Connected after the initial expanding, so setting up the tree does not run fillOrgs.
    connect(m_left, &QTreeWidget::itemExpanded, this, &uSelect::fillOrgs);
    connect(m_left, &QTreeWidget::itemChanged, this, &uSelect::toggled);
    m_rows = new ViewportRows(
        m_left, kRowColumn,
        [](const QModelIndex &index) {
            return new QVCommonUIGrpListView(index.data(rowrole::Id).toString(), index.data(rowrole::Name).toString(),
                                             index.data(rowrole::Avatar).toString(), QString(), false, true);
        },
        m_avatars,
        [this](QWidget *row, const QModelIndex &index) {
            // The cast relies on the factory above making this very type; change the two together.
            static_cast<QVCommonUIGrpListView *>(row)->setAvatar(
                m_avatars->round(index.data(rowrole::Avatar).toString(), QString(), 33));
        });

    m_right->setParent(rightPane);
    m_right->setFrameShape(QFrame::NoFrame);
    m_right->setColumnCount(2);
    m_right->setColumnWidth(0, 340);
    m_right->header()->setVisible(false);
    fitColumns(m_right, 25);
    m_chosen = contactstree::textItem(QStringLiteral("已选择"));
    m_right->addTopLevelItem(m_chosen);
    rightLayout->addWidget(m_right);

    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("Btn01"));
    // The buttons lie outside the layouts. The right pane's bottom margin of 100 ends its tree at
    // 500 or higher, clear of their top edge at 535.
    cancelButton->setGeometry(470, 535, 120, 36);
    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("Btn00"));
    okButton->setGeometry(602, 535, 120, 36);
    connect(cancelButton, &QPushButton::clicked, this, &uSelect::cancel);
    connect(okButton, &QPushButton::clicked, this, &uSelect::accept);
}

// Compares the headings' visible text and gives nullptr when the section was not asked for, so
// callers must check.
QTreeWidgetItem *uSelect::section(const QString &name) const
{
    for (int i = 0; i < m_left->topLevelItemCount(); ++i) {
        if (m_left->topLevelItem(i)->text(0) == name)
            return m_left->topLevelItem(i);
    }
    return nullptr;
}

// Safe to call on any item and more than once: only a node still marked "later" is read. The mark
// changes before the read, so a node that came back empty is not queried again.
void uSelect::fillOrgs(QTreeWidgetItem *item)
{
    if (item->data(0, rowrole::Filled).toString() != QLatin1String("later"))
        return;
    item->setData(0, rowrole::Filled, QStringLiteral("done"));
    // Counts the ancestors. An enterprise has one, its section, so depth is 1 and its departments
    // are marked for later filling. A department has two, so depth is 2 and its children stay
    // leaves.
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    const QVariantMap subs = COrgInterface::get_native_subsByID(item->data(kRowColumn, rowrole::Id).toString());
    for (const QVariant &n : subs.value(QStringLiteral("orgs")).toList()) {
        const QVariantMap node = n.toMap();
        QTreeWidgetItem *row = pickRow(
            node.value(QStringLiteral("id")).toString(), node.value(QStringLiteral("orgname")).toString(),
            node.value(QStringLiteral("orgavatar")).toString(), node.value(QStringLiteral("orgtype")).toString());
        // Three levels: enterprises, departments, their child nodes.
        if (depth < 2)
            contactstree::fillLater(row);
        item->addChild(row);
    }
    // Without children there is nothing to open, so the expand arrow goes.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// itemChanged fires for every change of an item's data, so other columns and headings are turned
// away first. The m_rightOf lookups then make a repeated report of the same state do nothing.
// Ticking a node leaves its children alone.
void uSelect::toggled(QTreeWidgetItem *item, int column)
{
    if (column != kCheckColumn || !item->data(kRowColumn, rowrole::IsRow).toBool())
        return;
    const bool checked = item->checkState(kCheckColumn) == Qt::Checked;
    if (checked && !m_rightOf.contains(item)) {
        m_ticked << item;
        auto *right = new QTreeWidgetItem;
        // The item must be in the tree before setItemWidget, which needs a valid index for it.
        m_chosen->addChild(right);
        auto *row = new QVCommonUIGrpListView_withDEL(item->data(kRowColumn, rowrole::Id).toString(),
                                                      item->data(kRowColumn, rowrole::Name).toString(),
                                                      item->data(kRowColumn, rowrole::Avatar).toString(), QVariant());
        const QString avatar = item->data(kRowColumn, rowrole::Avatar).toString();
        if (m_avatars->has(avatar))
            row->setAvatar(m_avatars->round(avatar, QString(), 33));
        m_right->setItemWidget(right, 0, row);
        right->setSizeHint(0, QSize(0, contactstree::kRowHeight));
        m_rightOf.insert(item, right);
        connect(row, &QVCommonUIGrpListView_withDEL::delclicked, this, [this, item] { untick(item); });
        m_right->expandAll();
    } else if (!checked && m_rightOf.contains(item)) {
        m_ticked.removeOne(item);
        // Deleting the item also takes it out of the right tree; take has already dropped the map
        // entry, so no dangling pointer stays behind.
        delete m_rightOf.take(item);
    }
}

void uSelect::untick(QTreeWidgetItem *item)
{
    // Changing the check box is enough: the resulting itemChanged brings toggled, which removes
    // the right-hand row.
    item->setCheckState(kCheckColumn, Qt::Unchecked);
}

// The ids come in the order of ticking, not in tree order.
QStringList uSelect::ticked() const
{
    QStringList ids;
    for (const QTreeWidgetItem *item : m_ticked)
        ids << item->data(kRowColumn, rowrole::Id).toString();
    return ids;
}

// Matching is case-sensitive and by substring; an empty text shows everything again. Ticks are
// untouched, so hidden rows stay chosen.
void uSelect::filter(const QString &text)
{
    // Enterprise nodes are filled on expansion; a search looks at all three levels.
    if (!text.isEmpty()) {
        if (QTreeWidgetItem *orgs = section(kOrgSection)) {
            for (int i = 0; i < orgs->childCount(); ++i) {
                QTreeWidgetItem *enterprise = orgs->child(i);
                fillOrgs(enterprise);
                // Filling an enterprise first creates the departments this loop walks.
                for (int j = 0; j < enterprise->childCount(); ++j)
                    fillOrgs(enterprise->child(j));
            }
        }
    }
    // The iterator visits a parent before its children, so a heading hidden for not matching is
    // shown again by a matching descendant. The deepest row, a department's child, has three
    // ancestors, within the limit of four. A matching heading does not reveal its own non-matching
    // rows.
    QTreeWidgetItemIterator it(m_left);
    while (*it) {
        QTreeWidgetItem *item = *it;
        if (text.isEmpty() || nameOf(item).contains(text)) {
            item->setHidden(false);
            QTreeWidgetItem *up = item->parent();
            for (int level = 0; up && level < 4; ++level, up = up->parent())
                up->setHidden(false);
        } else {
            item->setHidden(true);
        }
        ++it;
    }
    m_rows->schedule();
}

void uSelect::finish(const QStringList &ids, const QString &postID)
{
    if (m_done)
        return;
    // Set before the signal, so a slot that leads back here cannot report a second time.
    m_done = true;
    Q_EMIT before_close_signal(ids, postID);
    m_ticked.clear();
    m_rightOf.clear();
    // WA_DeleteOnClose makes this the end of the window, so nothing may rely on it afterwards.
    close();
}

void uSelect::accept()
{
    finish(ticked(), m_postID);
}

void uSelect::cancel()
{
    // Receivers get an empty list here, just as when confirming with nothing ticked; only a
    // non-empty postID tells the two apart.
    finish({}, QString());
}
