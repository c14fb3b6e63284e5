#include "meetinglistwindow.h"

#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "lib/joinlink.h"
#include "lib/jsonwriter.h"
#include "lib/serviceconv.h"
#include "view/rightpaneplaceholder.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meetinglist {

namespace {

constexpr int kPaneIndent = 26;

QLabel *namedLabel(const QString &text, const QString &objectName, const QString &style)
{
    auto *l = new QLabel(text);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    l->setStyleSheet(style);
    return l;
}

} // namespace

QString invitationText(const QString &raw)
{
    QString text = raw;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

QString dateItemText(const QString &date)
{
    return date == QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) ? QStringLiteral("今天") : date;
}

QVListView::QVListView(std::shared_ptr<Record> record, const QString &timeText, QWidget *parent)
    : QWidget(parent), m_record(std::move(record))
{
    auto *v = new QVBoxLayout(this);
    v->setAlignment(Qt::AlignTop);
    v->addWidget(namedLabel(memberTextOr(*m_record, "theme"), {},
                            QStringLiteral("font-family:'微软雅黑';font-size:16px;font-weight:bold;")));
    m_time = namedLabel(timeText, QStringLiteral("root"), QStringLiteral("font-size:16px;color:gray;"));
    v->addWidget(m_time);
    v->addWidget(namedLabel(QStringLiteral("会议id：") + memberTextOr(*m_record, "confid"), {},
                            QStringLiteral("font-size:16px;color:gray;")));
}

QVMeetIfo::QVMeetIfo(const QString &labelStyle, QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(kPaneIndent, 10, 0, 0);
    v->setAlignment(Qt::AlignTop);
    m_start = namedLabel({}, QStringLiteral("Label_rtime"), labelStyle);
    m_meetId = namedLabel({}, QStringLiteral("Label_meetid"), labelStyle);
    m_call = namedLabel({}, QStringLiteral("Label_call"), labelStyle);
    m_call->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_call->setWordWrap(true);
    v->addWidget(m_start);
    v->addWidget(m_meetId);
    v->addWidget(m_call);
}

void QVMeetIfo::setStartLine(const QString &text) { m_start->setText(text); }

void QVMeetIfo::setInvitation(const QString &text) { m_call->setText(text); }

QString QVMeetIfo::invitation() const { return m_call->text(); }

} // namespace meetinglist

using namespace meetinglist;

CMeetingListWindow::CMeetingListWindow(const Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    meetingboxes::makeTopLevel(this);
    resize(1000, 700);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(look.title);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(15);
    setFont(f);
    meetingboxes::paintWhite(this);
    buildUi();
}

void CMeetingListWindow::buildUi()
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // Left: heading and the date tree.
    auto *leftArea = new QScrollArea;
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setWidgetResizable(true);
    leftArea->setMaximumWidth(360);
    auto *left = new QWidget;
    if (m_look.myleftContent) {
        left->setObjectName(QStringLiteral("Myleft"));
        left->setStyleSheet(QString::fromUtf8(fMeetInterface::Myleft));
    }
    auto *lv = new QVBoxLayout(left);
    lv->setAlignment(Qt::AlignTop);
    auto *heading = new QLabel(m_look.heading);
    heading->setObjectName(QStringLiteral("list_heading"));
    if (m_look.scheduleHeading) {
        lv->addSpacing(70);
        heading->setAlignment(Qt::AlignHCenter);
        lv->addWidget(heading);
    } else {
        heading->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;"));
        auto *hh = new QHBoxLayout;
        hh->addSpacing(70);
        hh->addWidget(heading);
        hh->addStretch();
        lv->addLayout(hh);
    }
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("ME_tree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setIndentation(8);
    m_tree->setColumnCount(1);
    m_tree->setColumnWidth(0, 100);
    m_tree->setHeaderHidden(true);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget{outline:0px;border:none;}"
                                         "QTreeWidget::item:hover{background:transparent;}"
                                         "QTreeWidget::item:selected{color:black;background:#e1f6ff;}"));
    lv->addWidget(m_tree);
    leftArea->setWidget(left);
    h->addWidget(leftArea);

    // Right: the detail pane.
    m_rightArea = new QScrollArea;
    m_rightArea->setFrameShape(QFrame::NoFrame);
    m_rightArea->setWidgetResizable(true);
    auto *right = new QWidget;
    right->setObjectName(QStringLiteral("list_pane"));
    auto *rv = new QVBoxLayout(right);
    rv->setAlignment(Qt::AlignTop);
    rv->setContentsMargins(kPaneIndent, 0, 0, 0);
    rv->addSpacing(64);

    m_paneTitle = namedLabel(QStringLiteral("会议标题"), QStringLiteral("pane_title"), m_look.paneTitleStyle);
    m_startButton = new QPushButton(QStringLiteral("开始"));
    m_startButton->setFixedSize(60, 24);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_paneTitle);
    titleRow->addStretch();
    titleRow->addWidget(m_startButton);
    titleRow->addSpacing(42);
    rv->addLayout(titleRow);

    const QString greyed = m_look.paneTextStyle + QStringLiteral("color:gray;");
    m_paneTime = namedLabel({}, QStringLiteral("pane_time"), greyed);
    m_paneId = namedLabel({}, QStringLiteral("pane_id"), greyed);
    rv->addWidget(m_paneTime);
    rv->addWidget(m_paneId);

    const QString rowButton =
        QStringLiteral("QPushButton{background-color:#FFFFFF;border:1px solid gray;border-radius:8px;}");
    m_copyButton = new QPushButton(QStringLiteral("复制邀请信息"));
    m_copyButton->setFixedSize(100, 24);
    m_editButton = new QPushButton(QStringLiteral("编辑"));
    m_editButton->setFixedSize(60, 24);
    m_deleteButton = new QPushButton(QStringLiteral("删除"));
    m_deleteButton->setFixedSize(60, 24);
    m_roomButton = new QPushButton(QStringLiteral("从会议室加入"));
    m_roomButton->setFixedSize(100, 24);
    m_roomButton->hide();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_copyButton, m_editButton, m_deleteButton, m_roomButton}) {
        b->setStyleSheet(rowButton);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    rv->addLayout(buttons);

    m_toggle = new QPushButton(QIcon(QStringLiteral("resources/icon/folder-active6_4.png")),
                               QStringLiteral("会议邀请信息"));
    m_toggle->setObjectName(QStringLiteral("pane_toggle"));
    m_toggle->setFixedSize(120, 24);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;}"));
    rv->addWidget(m_toggle);

    m_panel = new QVMeetIfo(m_look.panelStyle);
    m_panel->hide();
    rv->addWidget(m_panel);

    // Until a meeting is chosen the area says what it is for instead of
    // standing empty. It keeps its place while the pane is hidden, so the
    // list stays at the left edge instead of floating in the middle and
    // jumping aside when a row is clicked.
    auto *area = new QWidget;
    auto *av = new QVBoxLayout(area);
    av->setContentsMargins(0, 0, 0, 0);
    av->setSpacing(0);
    m_placeholder = new RightPanePlaceholder(QStringLiteral("选择左侧的会议查看详情"), area);
    av->addWidget(m_placeholder);
    av->addWidget(right);
    m_rightArea->setWidget(area);
    m_pane = right;
    right->hide();
    h->addWidget(m_rightArea, 1);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onItemClicked(item); });
    connect(m_toggle, &QPushButton::clicked, this, &CMeetingListWindow::togglePanel);
    connect(m_copyButton, &QPushButton::clicked, this, &CMeetingListWindow::copyInvitation);
}

QTreeWidgetItem *CMeetingListWindow::addDate(const QString &date)
{
    auto *item = new QTreeWidgetItem(m_tree, QStringList{dateItemText(date)});
    item->setFont(0, m_look.dateFont);
    return item;
}

void CMeetingListWindow::applyDateExpansion()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setExpanded(m_look.expandDates);
}

QVListView *CMeetingListWindow::addRow(QTreeWidgetItem *date, std::shared_ptr<Record> record,
                                       const QString &timeText)
{
    auto *item = new QTreeWidgetItem(date);
    auto *row = new QVListView(std::move(record), timeText);
    item->setSizeHint(0, row->sizeHint());
    m_tree->setItemWidget(item, 0, row);
    return row;
}

QVListView *CMeetingListWindow::rowOf(QTreeWidgetItem *item) const
{
    if (!item || !item->parent())
        return nullptr;
    return qobject_cast<QVListView *>(m_tree->itemWidget(item, 0));
}

void CMeetingListWindow::onItemClicked(QTreeWidgetItem *item)
{
    if (QVListView *row = rowOf(item))
        rowClicked(row);
}

void CMeetingListWindow::fillPane(QVListView *row, const QString &startLine)
{
    const Record &r = *row->record();
    try {
        m_paneTitle->setText(memberText(r, "theme"));
        m_paneTime->setText(row->timeText() + m_look.timeSuffix);
        m_paneId->setText(QStringLiteral("会议id：") + memberText(r, "confid"));
        m_panel->setStartLine(startLine);
        m_panel->setInvitation(
            invitationText(joinlink::withLinkLine(memberText(r, "invitationtxt"), memberTextOr(r, "confid"))));
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    showPane(true);
}

void CMeetingListWindow::showPane(bool shown)
{
    m_pane->setVisible(shown);
    m_placeholder->setVisible(!shown);
}

void CMeetingListWindow::togglePanel()
{
    const bool show = m_panel->isHidden();
    m_panel->setVisible(show);
    m_toggle->setIcon(QIcon(show ? QStringLiteral("resources/icon/folder-activeup6_4.png")
                                 : QStringLiteral("resources/icon/folder-active6_4.png")));
}

void CMeetingListWindow::copyInvitation()
{
    // The windows copy what the panel shows, line breaks restored.
    QApplication::clipboard()->setText(m_panel->invitation());
}
