#include "umsgmainform.h"

#include "controller/message/interface/msgfolders.h"
#include "controller/message/uchatform.h"
#include "view/qvcommonuilistview.h"
#include "view/qvcommonuimainwindow.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayoutItem>
#include <QTreeWidget>

namespace {

QTreeWidgetItem *groupEntry(QTreeWidget *tree, const QString &title, const QString &count)
{
    auto *entry = new QTreeWidgetItem(tree, QStringList{title, count});
    entry->setForeground(1, QColor(142, 142, 147));
    entry->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return entry;
}

} // namespace

UmsgMainForm::UmsgMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    resize(1000, 647);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildLeftPane(), 9);
    layout->addWidget(buildRightPane(), 16);
    msgfolders::checkpath();
}

QWidget *UmsgMainForm::buildLeftPane()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("MEleft"));
    left->setFixedWidth(360);
    auto *layout = new QVBoxLayout(left);
    layout->setContentsMargins(20, 20, 1, 0);
    layout->setAlignment(Qt::AlignTop);

    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("ME_tree"));
    m_tree->setIndentation(8);
    m_tree->setColumnCount(3);
    m_tree->setColumnWidth(0, 100);
    m_tree->setColumnWidth(1, 170);
    m_tree->setColumnWidth(2, 65);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);

    QTreeWidgetItem *pinned = groupEntry(m_tree, QStringLiteral("置顶"), QStringLiteral("0"));
    QTreeWidgetItem *recent = groupEntry(m_tree, QStringLiteral("最近消息"), QStringLiteral("8"));
    // Conversations are not stored yet: the tree shows fixed examples.
    addConversation(pinned, QStringLiteral("1001"), QStringLiteral("李娜"), QStringLiteral("明天的会议改到十点"),
                    QStringLiteral("09:12"));
    addConversation(pinned, QStringLiteral("1002"), QStringLiteral("项目组"), QStringLiteral("周报已上传到云盘"),
                    QStringLiteral("08:40"));
    addConversation(recent, QStringLiteral("1003"), QStringLiteral("王强"), QStringLiteral("好的，收到"),
                    QStringLiteral("昨天"));
    recent->setExpanded(true);

    connect(m_tree, &QTreeWidget::itemClicked, this, &UmsgMainForm::ontree_clicked);
    return left;
}

void UmsgMainForm::addConversation(QTreeWidgetItem *group, const QString &id, const QString &name,
                                   const QString &last, const QString &time)
{
    auto *entry = new QTreeWidgetItem(group);
    entry->setFirstColumnSpanned(true);
    auto *row = new QVCommonUIListView(id, name, last, time, QString(), m_tree);
    entry->setSizeHint(0, row->sizeHint());
    m_tree->setItemWidget(entry, 0, row);
}

QWidget *UmsgMainForm::buildRightPane()
{
    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("MEright"));
    m_rightLayout = new QVBoxLayout(m_right);
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setAlignment(Qt::AlignCenter);
    // The empty pane is the catalogue's; the catalogue itself goes away.
    QVCommonUIMainWindow catalogue;
    QGroupBox *empty = catalogue.rightdefault();
    empty->setParent(m_right);
    m_rightLayout->addWidget(empty);
    return m_right;
}

void UmsgMainForm::ontree_clicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item || !item->text(0).isEmpty())
        return;
    auto *row = qobject_cast<QVCommonUIListView *>(m_tree->itemWidget(item, 0));
    if (!row)
        return;
    auto *chat = new UchatForm(row->id(), row->name());
    m_shown = row->id();
    connect(chat, &UchatForm::received, this,
            [this, id = row->id(), name = row->name()](const QString &text) { Q_EMIT messageArrived(id, name, text); });
    showPane(chat);
}

QString UmsgMainForm::shownConversation() const
{
    return m_shown;
}

void UmsgMainForm::showPane(QWidget *pane)
{
    while (QLayoutItem *old = m_rightLayout->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    pane->setParent(m_right);
    m_rightLayout->addWidget(pane);
    pane->show();
}
