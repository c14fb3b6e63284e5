/*
 * Builds a set of widgets with fixed object names, stacked in five areas of one vertical layout.
 * The constructor runs the build methods in display order; each creates its widgets, stores them
 * in members for the accessors and adds them to the layout. They all start as descendants of the
 * catalogue, so a form has to reparent those it wants to keep before the catalogue is destroyed.
 * The static make methods build a single header, search box or refresh button under a given
 * parent, and the catalogue uses them for its own.
 */
#include "qvcommonuimainwindow.h"

#include "qvcommonuimenu.h"
#include "qvdialogs.h"
#include "rightpaneplaceholder.h"
#include "view/iconbuttonname.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QLabel *areaTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 20px;"));
    return label;
}

// Returns the widget with its own type, so creating, naming and storing it fit in one expression
// without a cast.
template <typename W> W *named(W *widget, const char *objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// Shared by both menus. The order matters: the combo box handler tests for index 2, which is the
// third entry, 添加好友.
const QStringList &menuEntries()
{
    static const QStringList entries = {QStringLiteral("打开文件"), QStringLiteral("关闭文件"),
                                        QStringLiteral("添加好友"), QStringLiteral("申请入群")};
    return entries;
}

} // namespace

QVCommonUIMainWindow::QVCommonUIMainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    setWindowTitle(QStringLiteral("澄汇UI_demo"));
    resize(800, 800);

    auto *layout = new QVBoxLayout(this);
    buildButtons(layout);
    buildMenus(layout);
    buildOthers(layout);
    buildRightPane(layout);
    buildTools(layout);
}

QLabel *QVCommonUIMainWindow::makeHeader33(QWidget *parent)
{
    QLabel *header = named(new QLabel(QStringLiteral("头"), parent), "header33");
    header->setAlignment(Qt::AlignCenter);
    return header;
}

// The button and the field are children of box, so moving or deleting box takes both with it; the
// struct itself owns nothing.
QVCommonUIMainWindow::SearchBox QVCommonUIMainWindow::makeSearchbox(QWidget *parent)
{
    SearchBox search{};
    search.box = named(new QWidget(parent), "searchbox");
    auto *layout = new QHBoxLayout(search.box);
    search.button = named(new QPushButton(search.box), "searchbt");
    search.button->setFixedSize(16, 16);
    nameIconButton(search.button, QStringLiteral("搜索"));
    search.field = named(new QLineEdit(search.box), "searchq");
    search.field->setPlaceholderText(QStringLiteral("搜索云盘"));
    layout->addWidget(search.button);
    layout->addWidget(search.field);
    return search;
}

QPushButton *QVCommonUIMainWindow::makeRefreshButton(QWidget *parent)
{
    QPushButton *refresh = named(new QPushButton(parent), "common_refresh_btn");
    nameIconButton(refresh, QStringLiteral("刷新"));
    return refresh;
}

void QVCommonUIMainWindow::buildButtons(QBoxLayout *area)
{
    area->addWidget(areaTitle(QStringLiteral("按钮类"), this));
    // Made without a parent, since area->addLayout adopts the row at the end.
    auto *row = new QHBoxLayout;
    m_btn00 = named(new QPushButton(QStringLiteral("按钮Btn00"), this), "Btn00");
    m_btn01 = named(new QPushButton(QStringLiteral("按钮Btn01"), this), "Btn01");
    m_btn02 = named(new QPushButton(QStringLiteral("按钮Btn02"), this), "Btn02");
    m_btnC = named(new QPushButton(QStringLiteral("按钮BtnC"), this), "BtnC");
    for (QWidget *w : {static_cast<QWidget *>(m_btn00), static_cast<QWidget *>(m_btn01),
                       static_cast<QWidget *>(m_btn02), static_cast<QWidget *>(m_btnC)})
        row->addWidget(w);

    m_gbox = named(new QGroupBox(this), "GBox");
    auto *choice = new QHBoxLayout(m_gbox);
    choice->setSpacing(0);
    choice->setContentsMargins(0, 0, 0, 0);
    // Radio buttons under the same parent exclude one another, so the group box as parent keeps
    // this pair apart from radio buttons elsewhere.
    m_btnSl = named(new QRadioButton(QStringLiteral("非选中"), m_gbox), "BtnS_l");
    m_btnSr = named(new QRadioButton(QStringLiteral("选中"), m_gbox), "BtnS_r");
    m_btnSr->setChecked(true);
    choice->addWidget(m_btnSl);
    choice->addWidget(m_btnSr);
    row->addWidget(m_gbox);
    area->addLayout(row);
}

void QVCommonUIMainWindow::buildMenus(QBoxLayout *area)
{
    area->addWidget(areaTitle(QStringLiteral("菜单类"), this));
    auto *row = new QHBoxLayout;
    m_menuButton = named(new QPushButton(QStringLiteral("标准Menu00"), this), "BtnC");
    connect(m_menuButton, &QPushButton::clicked, this, [this] {
        // A demonstration: the entries do nothing.
        QList<QVCommonUIMenu00::Action> actions;
        // One empty action for each name, so a click on an entry only hides the menu.
        for (int i = 0; i < menuEntries().size(); ++i)
            actions.push_back([] {});
        // No size is given, so the smallest is 80 by 150; the offsets move the menu 274 pixels
        // left and 100 up. It shows itself from its constructor and belongs to the button's
        // window, so no pointer is kept.
        new QVCommonUIMenu00(std::nullopt, std::nullopt, -274, -100, m_menuButton, menuEntries(), actions);
    });
    m_menu01 = new QVCommonUIMenu01(menuEntries(), [this](int index) {
        if (index == 2)
            qvdialogs::inform(this, QStringLiteral("添加好友事件"), QStringLiteral("添加好友事件"));
    }, this);
    row->addWidget(m_menuButton);
    row->addWidget(m_menu01);
    area->addLayout(row);
}

void QVCommonUIMainWindow::buildOthers(QBoxLayout *area)
{
    area->addWidget(areaTitle(QStringLiteral("其它"), this));
    auto *row = new QHBoxLayout;
    m_header51 = named(new QLabel(QStringLiteral("头"), this), "header51");
    m_header51->setAlignment(Qt::AlignCenter);
    m_header33 = makeHeader33(this);

    const SearchBox search = makeSearchbox(this);
    m_searchbox = search.box;
    m_searchbt = search.button;
    m_searchq = search.field;

    row->addWidget(m_header51);
    row->addWidget(m_header33);
    row->addWidget(m_searchbox);
    area->addLayout(row);
}

void QVCommonUIMainWindow::buildRightPane(QBoxLayout *area)
{
    auto *placeholder = new RightPanePlaceholder(QStringLiteral("单击左侧面板中的消息或创建新聊天开始聊天"), this);
    // Kept as a plain QGroupBox, so top() and hint() are read here, while the placeholder's own
    // type is still at hand.
    m_rightdefault = placeholder;
    m_rdTop = placeholder->top();
    m_rdText = placeholder->hint();
    area->addWidget(m_rightdefault);
}

void QVCommonUIMainWindow::buildTools(QBoxLayout *area)
{
    auto *row = new QHBoxLayout;
    m_leftMenu = named(new QPushButton(this), "common_left_menu_btn");
    m_refresh = makeRefreshButton(this);
    m_add = named(new QPushButton(this), "common_add_btn");
    // These two buttons have no text, so their purpose is set here; makeRefreshButton has already
    // done the same for m_refresh.
    nameIconButton(m_leftMenu, QStringLiteral("菜单"));
    nameIconButton(m_add, QStringLiteral("添加"));
    row->addWidget(m_leftMenu);
    row->addWidget(m_refresh);
    row->addWidget(m_add);
    area->addLayout(row);
}
