#include "contactstree.h"

#include "interface/cfriendinterface.h"
#include "interface/cgroupinterface.h"
#include "interface/corginterface.h"
#include "interface/corgmemberexternalinterface.h"
#include "interface/cusersetinterface.h"
#include "viewportrows.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidget>

namespace contactstree {

namespace {

const QString kFilledLater = QStringLiteral("later");

int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

QString text(const QVariantMap &map, const char *key) { return map.value(QLatin1String(key)).toString(); }

void fillLabelsSection(QTreeWidgetItem *section)
{
    QTreeWidgetItem *friendLabels = rowItem({{}, QStringLiteral("好友标签"), {}, QStringLiteral("label_friend"), {}, {}});
    section->addChild(friendLabels);
    for (const QString &label : CUsersetInterface::get_native_labels()) {
        QTreeWidgetItem *labelRow = rowItem({{}, label, {}, QStringLiteral("label_friend_list"), {}, {}});
        fillLater(labelRow);
        friendLabels->addChild(labelRow);
    }
    QTreeWidgetItem *meetLabels = rowItem({{}, QStringLiteral("会议标签"), {}, QStringLiteral("label_meet"), {}, {}});
    section->addChild(meetLabels);
    for (const QVariant &record : CUsersetInterface::get_native_labels4meet()) {
        const QVariantMap map = record.toMap();
        QTreeWidgetItem *labelRow = rowItem({{}, text(map, "stiny"), {}, QStringLiteral("labelmeet_sub_list"), {}, {}});
        meetLabels->addChild(labelRow);
        const QJsonArray people = QJsonDocument::fromJson(text(map, "sinfo").toUtf8()).array();
        for (const QJsonValue &person : people) {
            const QJsonObject p = person.toObject();
            const auto textOf = [&p](const char *key) {
                const QJsonValue v = p.value(QLatin1String(key));
                return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString();
            };
            labelRow->addChild(
                rowItem({textOf("userId"), textOf("name"), textOf("avatar"), QStringLiteral("label_m"), {}, {}}));
        }
    }
}

void fillLabel(QTreeWidgetItem *labelRow)
{
    QTreeWidgetItem *friends = rowItem({{}, QStringLiteral("好友"), {}, QStringLiteral("label_subfriend"), {}, {}});
    QTreeWidgetItem *groups = rowItem({{}, QStringLiteral("群组"), {}, QStringLiteral("label_subgroup"), {}, {}});
    labelRow->addChild(friends);
    labelRow->addChild(groups);
    for (const QVariant &entry : CUsersetInterface::get_native_friendOrGroupBylabel(labelRow->data(0, rowrole::Name).toString())) {
        const QVariantMap map = entry.toMap();
        const QString kind = text(map, "type");
        const Row row{text(map, "id"), text(map, "name"), text(map, "avatar"), kind, {},
                      kind == QLatin1String("label_f") ? text(map, "id") : QString()};
        (kind == QLatin1String("label_f") ? friends : groups)->addChild(rowItem(row));
    }
    friends->setExpanded(true);
    groups->setExpanded(true);
}

QTreeWidgetItem *nodeItem(const QVariantMap &node, bool enterprise)
{
    QTreeWidgetItem *item = rowItem({text(node, "id"), text(node, enterprise ? "orgshortname" : "orgname"),
                                     text(node, "orgavatar"), text(node, "orgtype"), text(node, "isadmin"), {}});
    fillLater(item);
    return item;
}

void fillEnterprises(QTreeWidgetItem *section)
{
    for (const QVariant &org : COrgInterface::get_native_orgs())
        section->addChild(nodeItem(org.toMap(), true));
}

void fillEnterprise(QTreeWidgetItem *enterprise)
{
    const QVariantMap subs = COrgInterface::get_native_subsByID(enterprise->data(0, rowrole::Id).toString());
    for (const QVariant &dept : subs.value(QStringLiteral("orgs")).toList())
        enterprise->addChild(nodeItem(dept.toMap(), false));
    QTreeWidgetItem *external = rowItem({QString::fromLatin1(kExternalId), QStringLiteral("外部联系人"), {},
                                         QStringLiteral("WWW"), QStringLiteral("Y"), {}});
    external->setData(0, rowrole::UserId, enterprise->data(0, rowrole::Id));
    fillLater(external);
    enterprise->addChild(external);
}

// A department (second level) lists its child nodes, then its members; a
// third-level node only its members.
void fillNode(QTreeWidgetItem *node, bool withChildren)
{
    const QVariantMap subs = COrgInterface::get_native_subsByID(node->data(0, rowrole::Id).toString());
    if (withChildren) {
        for (const QVariant &child : subs.value(QStringLiteral("orgs")).toList())
            node->addChild(nodeItem(child.toMap(), false));
    }
    addGrouped(node, subs.value(QStringLiteral("members")).toList(), "M", "musername", QString(), false);
}

void fillExternals(QTreeWidgetItem *external)
{
    const QString top = external->data(0, rowrole::UserId).toString();
    addGrouped(external, COrgMemberExternalInterface::get_native_sub_memberExternalsByID(top), "WWWM", "musername",
               QStringLiteral("Y"), false);
}

} // namespace

QTreeWidgetItem *rowItem(const Row &row)
{
    auto *item = new QTreeWidgetItem;
    item->setData(0, rowrole::IsRow, true);
    item->setData(0, rowrole::Id, row.id);
    item->setData(0, rowrole::Name, row.name);
    item->setData(0, rowrole::Avatar, row.avatar);
    item->setData(0, rowrole::Kind, row.kind);
    item->setData(0, rowrole::Mark, row.mark);
    item->setData(0, rowrole::UserId, row.userId);
    item->setSizeHint(0, QSize(0, kRowHeight));
    return item;
}

QTreeWidgetItem *textItem(const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, rowrole::Name, text);
    return item;
}

QTreeWidgetItem *topItem(const QString &text, qint64 count)
{
    QTreeWidgetItem *item = textItem(text);
    item->setText(1, QString::number(count));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setForeground(1, QColor(142, 142, 147));
    return item;
}

void fillLater(QTreeWidgetItem *item)
{
    item->setData(0, rowrole::Filled, kFilledLater);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void addGrouped(QTreeWidgetItem *parent, const QVariantList &groups, const char *kind, const char *nameKey,
                const QString &mark, bool expanded)
{
    QList<QTreeWidgetItem *> initials;
    for (const QVariant &group : groups) {
        const QVariantMap map = group.toMap();
        QTreeWidgetItem *initial = textItem(text(map, "groupname"));
        QList<QTreeWidgetItem *> rows;
        for (const QVariant &entry : map.value(QStringLiteral("groupvalue")).toList()) {
            const QVariantMap e = entry.toMap();
            rows << rowItem({text(e, "id"), text(e, nameKey), text(e, "avatar"), QString::fromLatin1(kind),
                             mark.isNull() ? text(e, "isadmin") : mark, text(e, "fuserid")});
        }
        initial->addChildren(rows);
        initials << initial;
    }
    parent->addChildren(initials);
    if (expanded) {
        for (QTreeWidgetItem *initial : initials)
            initial->setExpanded(true);
    }
}

void build(QTreeWidget *tree, bool friendsMode)
{
    QTreeWidgetItem *newFriends = topItem(QStringLiteral("新的朋友"), 0);
    QTreeWidgetItem *labels = topItem(QStringLiteral("标签"), CUsersetInterface::get_native_labels().size());
    fillLater(labels);
    QTreeWidgetItem *orgs = topItem(QStringLiteral("企业联系人"), COrgInterface::get_orgs_count());
    fillLater(orgs);
    QTreeWidgetItem *last = nullptr;
    if (friendsMode) {
        last = topItem(QStringLiteral("好友"), CFriendInterface::get_friends_count());
        tree->addTopLevelItems({newFriends, labels, orgs, last});
        addGrouped(last, CFriendInterface::get_native_friends(), "friend", "username", QString(), true);
    } else {
        last = topItem(QStringLiteral("群组"), CGroupInterface::get_groups_count());
        QList<QTreeWidgetItem *> rows;
        for (const QVariant &group : CGroupInterface::get_native_groups()) {
            const QVariantMap g = group.toMap();
            rows << rowItem({text(g, "id"), text(g, "gname"), text(g, "gavatar"), QStringLiteral("group"), {}, {}});
        }
        last->addChildren(rows);
        tree->addTopLevelItems({newFriends, labels, orgs, last});
    }
    last->setExpanded(true);
}

bool fill(QTreeWidgetItem *item)
{
    if (item->data(0, rowrole::Filled).toString() != kFilledLater)
        return false;
    item->setData(0, rowrole::Filled, QStringLiteral("done"));
    const QString kind = item->data(0, rowrole::Kind).toString();
    const int depth = depthOf(item);
    if (!item->data(0, rowrole::IsRow).toBool()) {
        if (item->text(0) == QStringLiteral("标签"))
            fillLabelsSection(item);
        else
            fillEnterprises(item);
    } else if (kind == QLatin1String("label_friend_list")) {
        fillLabel(item);
    } else if (kind == QLatin1String("WWW")) {
        fillExternals(item);
    } else if (depth == 1) {
        fillEnterprise(item);
    } else {
        fillNode(item, depth == 2);
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return true;
}

} // namespace contactstree
