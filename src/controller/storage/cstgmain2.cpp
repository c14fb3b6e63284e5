#include "cstgmain2.h"

#include "view/qvcommonuimainwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// An empty cell of the tool bar, as wide as given when there is room. The
// cells ask for more than the bar's 360 pixels, so the gaps share what the
// buttons leave in proportion to their widths instead of covering a button,
// and they stay below the buttons should they ever meet.
void addSpacer(QGridLayout *grid, QWidget *bar, int column, int width)
{
    auto *w = new QWidget(bar);
    w->setMaximumWidth(width);
    w->lower();
    grid->addWidget(w, 0, column);
    grid->setColumnStretch(column, width);
}

} // namespace

QString CStgMain2::toolButtonStyle(const QString &stem, bool withDisabled)
{
    const QString base = QString::fromLatin1(RESOURCE_PATH) + QStringLiteral("/icon/") + stem;
    const QString rule = QStringLiteral("QToolButton%1{border:none;background-repeat:no-repeat;"
                                        "background-image:url(%2%3);min-width:26px;min-height:20px;}");
    QString out = rule.arg(QString(), base, QStringLiteral("-active26_20.png"))
                  + rule.arg(QStringLiteral(":hover"), base, QStringLiteral("-hover26_20.png"))
                  + rule.arg(QStringLiteral(":pressed"), base, QStringLiteral("-click26_20.png"));
    if (withDisabled)
        out += rule.arg(QStringLiteral(":disabled"), base, QStringLiteral("-unactive26_20.png"));
    return out;
}

CStgMain2::CStgMain2(QWidget *parent) : CStgModelBase(parent)
{
    setObjectName(QStringLiteral("CStgMain2"));
    setWindowTitle(QStringLiteral("存储主窗体"));
    auto *main = new QHBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    resize(MAIN_WIDTH, MAIN_HEIGHT);

    // The root is asked for at once; the views draw it when it arrives.
    refresh_data();
    main->addWidget(buildLeft());
    main->addWidget(buildRight(), 1);
    evt_double_clicked = [this] { open_folder_file(); };
    buildToolMenus();
}

QWidget *CStgMain2::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("CStgMain_wg_left"));
    left->setFixedWidth(LEFT_WIDTH);
    m_leftLayout = new QGridLayout(left);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget(left);
    bar->setObjectName(QStringLiteral("CStgMain_wg_left_up"));
    bar->setFixedHeight(LEFT_TOP_HEIGHT);
    auto *grid = new QGridLayout(bar);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    // The named buttons take their look from the style sheet.
    QVCommonUIMainWindow catalogue;
    m_sidebarButton = catalogue.common_left_menu_btn();
    QPushButton *refresh = catalogue.common_refresh_btn();
    m_addButton = catalogue.common_add_btn();
    for (QPushButton *b : {m_sidebarButton, refresh, m_addButton}) {
        b->setParent(bar);
        b->setFixedWidth(30);
    }
    const auto pictureButton = [bar](const QString &stem, bool withDisabled) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("CStgMain_btn_") + stem);
        b->setFixedWidth(30);
        b->setStyleSheet(toolButtonStyle(stem, withDisabled));
        return b;
    };
    m_back = pictureButton(QStringLiteral("back"), true);
    m_forward = pictureButton(QStringLiteral("forward"), true);
    m_list = pictureButton(QStringLiteral("viewtypelist"), false);
    m_thum = pictureButton(QStringLiteral("viewtypepic"), false);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    grid->addWidget(m_sidebarButton, 0, 0);
    addSpacer(grid, bar, 1, 30);
    grid->addWidget(m_back, 0, 2);
    grid->addWidget(m_forward, 0, 3);
    addSpacer(grid, bar, 4, 80);
    grid->addWidget(m_list, 0, 5);
    grid->addWidget(m_thum, 0, 6);
    addSpacer(grid, bar, 7, 100);
    grid->addWidget(refresh, 0, 8);
    addSpacer(grid, bar, 9, 20);
    grid->addWidget(m_addButton, 0, 10);

    connect(m_sidebarButton, &QPushButton::clicked, this, &CStgMain2::show_sidebar_menu);
    connect(m_back, &QToolButton::clicked, this, &CStgMain2::navigat_back);
    connect(m_forward, &QToolButton::clicked, this, &CStgMain2::navigat_forward);
    connect(m_list, &QToolButton::clicked, this, &CStgMain2::change_view_list);
    connect(m_thum, &QToolButton::clicked, this, &CStgMain2::change_view_thum);
    connect(refresh, &QPushButton::clicked, this, &CStgMain2::refresh_data);
    connect(m_addButton, &QPushButton::clicked, this, &CStgMain2::show_add_menu);

    m_leftLayout->addWidget(bar, 0, 0);
    change_view_list();
    return left;
}

QWidget *CStgMain2::buildRight()
{
    m_rightPane = new QWidget(this);
    m_rightPane->setObjectName(QStringLiteral("CStgMain_wg_right"));
    m_rightPane->setStyleSheet(QStringLiteral("QWidget{border-left:1px solid #dee3ed;}"));
    m_rightLayout = new QHBoxLayout(m_rightPane);
    // The viewer takes the whole pane (its content is exactly 640 wide).
    m_rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightLayout->setAlignment(Qt::AlignCenter);

    QVCommonUIMainWindow catalogue;
    QGroupBox *empty = catalogue.rightdefault();
    empty->setParent(m_rightPane);
    empty->setStyleSheet(QStringLiteral("QWidget{border:none;}"));
    if (QLabel *text = catalogue.rightdefaultText())
        text->setText(QStringLiteral("单击左侧面板中的文件查看文件内容"));
    m_placeholder = empty;
    m_rightLayout->addWidget(empty);
    return m_rightPane;
}
