#include "uchatform.h"

#include "controller/message/chatmessagelist.h"
#include "controller/message/interface/msgfolders.h"
#include "controller/message/mytextedit.h"
#include "controller/message/uartistsform.h"
#include "controller/message/wscreenshot.h"
#include "view/iconbuttonname.h"
#include "view/messagebox.h"
#include "view/qvcommonuiqlistview.h"
#include "view/windowplacement.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>

namespace {

// Messages are not tied to contacts yet: every row carries the same sender.
const char *const kSenderId = "10000";
const char *const kSenderName = "我";

const char *const kTitleStyle = "QLabel#MECP_top{font-size:16px;font-weight:bold;color:#1F2329;"
                                "background:#FFFFFF;padding-left:20px;border-bottom:1px solid #E5E6EB;}";

QPushButton *toolButton(const char *icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("toolsbutton"));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    nameIconButton(button, name);
    return button;
}

// Room a picture may take in the input box, so that it shows whole without scrolling.
QSize pictureRoom(const myTextEdit *input)
{
    const int margin = int(input->document()->documentMargin());
    const QSize viewport = input->viewport()->size();
    // A picture sits on a line of text: the line's descent and leading come on top of it.
    const int line = input->fontMetrics().lineSpacing();
    return {qMax(40, viewport.width() - 2 * margin - 8), qMax(30, viewport.height() - 2 * margin - line)};
}

} // namespace

UchatForm::UchatForm(const QString &id, const QString &name, QWidget *parent) : QWidget(parent), m_id(id), m_name(name)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    resize(640, 647);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    m_title = new QLabel(name, this);
    m_title->setObjectName(QStringLiteral("MECP_top"));
    m_title->setStyleSheet(QString::fromLatin1(kTitleStyle));
    m_title->setMinimumWidth(1);
    m_list = new ChatMessageList(kMaxRows, this);
    m_list->setObjectName(QStringLiteral("MEC_con"));
    // The panel belongs to this pane and goes with it. It opens in the pane
    // between the rows and the tool bar, so the rows stay in view beside it.
    m_art = new UartistsForm(this);
    m_art->setWindowFlags(Qt::Widget);
    m_art->setFixedSize(m_art->size());
    m_art->hide();
    m_input = new myTextEdit(this);
    m_input->setObjectName(QStringLiteral("MECP_input"));
    layout->addWidget(m_title, 40);
    layout->addWidget(m_list, 580);
    layout->addWidget(m_art, 0, Qt::AlignLeft);
    layout->addWidget(buildToolBar(), 27);
    layout->addWidget(m_input, 130);

    addRow(1, QStringLiteral("你好，会议资料准备好了吗？"));
    addRow(2, QStringLiteral("已经准备好了，稍后发给你。"));
    addRow(1, QStringLiteral("好的，谢谢！"));

    connect(m_input, &myTextEdit::sendRequested, this, &UchatForm::deal_meassage);
    connect(m_screenButton, &QPushButton::clicked, this, &UchatForm::screen);
    connect(m_artButton, &QPushButton::clicked, this, &UchatForm::albums_pop);
    connect(m_art, &UartistsForm::expressionChosen, this, &UchatForm::insertExpression);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (auto *row = qobject_cast<QVCommonUIQListView *>(m_list->itemWidget(item)))
            m_clickedId = row->id();
    });

    m_chat = new ChatConnection(this);
    connect(m_chat, &ChatConnection::rowArrived, this, &UchatForm::read_data_slot);
    m_chat->open();
    msgfolders::checkpath();
}

UchatForm::~UchatForm() = default;

QListWidget *UchatForm::messageList() const
{
    return m_list;
}

QWidget *UchatForm::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("MECP_toolbutton"));
    auto *layout = new QHBoxLayout(bar);
    layout->setAlignment(Qt::AlignLeft);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 7, 0, 0);
    m_screenButton = toolButton("resources/icon/prtsc.png", QStringLiteral("截图"), bar);
    m_artButton = toolButton("resources/icon/emoi.png", QStringLiteral("表情"), bar);
    layout->addWidget(m_screenButton);
    layout->addWidget(m_artButton);
    return bar;
}

void UchatForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void UchatForm::elideTitle()
{
    const int room = m_title->contentsRect().width() - 20;
    const QString shown = m_title->fontMetrics().elidedText(m_name, Qt::ElideRight, qMax(room, 1));
    m_title->setText(shown);
    m_title->setToolTip(shown == m_name ? QString() : m_name);
}

QVCommonUIQListView *UchatForm::addRow(int direction, const QString &text)
{
    auto *row = new QVCommonUIQListView(QString::fromLatin1(kSenderId), QString::fromUtf8(kSenderName), text, direction,
                                        QPixmap(), QVCommonUIQListView::kText);
    m_list->appendRow(row);
    return row;
}

void UchatForm::showToast(const QString &text)
{
    auto *toast = new MessageBox(text, this);
    windowplacement::showCentredOn(toast, this);
}

void UchatForm::deal_meassage()
{
    // Pictures in the box stand as object characters; they stay here and are not sent.
    QString text = m_input->toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    if (text.isEmpty())
        return;
    if (!m_chat->isConnected()) {
        showToast(QStringLiteral("未连接，消息未发送"));
        m_chat->open();
        return;
    }
    addRow(1, text);
    write_data_slot(text);
    m_input->clear();
}

void UchatForm::write_data_slot(const QString &text)
{
    m_chat->send(text);
    m_list->scrollToBottom();
}

void UchatForm::read_data_slot(const QString &text)
{
    addRow(2, text);
    m_list->scrollToBottom();
    Q_EMIT messageReceived(text);
}

void UchatForm::screen()
{
    m_mainWindow = window();
    m_mainWindow->hide();
    // Grabbing at once would still catch the main window on the screen.
    QTimer::singleShot(kHideSettleMs, this, &UchatForm::openScreenshotTool);
}

void UchatForm::openScreenshotTool()
{
    const QPixmap frozen = WScreenshot::grabScreen();
    if (frozen.isNull()) {
        qWarning().noquote() << "screenshot: the screen could not be grabbed";
        active_exit();
        showToast(QStringLiteral("无法截取屏幕，请重试"));
        return;
    }
    auto *tool = new WScreenshot(frozen);
    tool->setReturnFlag(true);
    connect(tool, &WScreenshot::captured, this, &UchatForm::insertCapture);
    connect(tool, &WScreenshot::my_Signal, this, &UchatForm::active_exit);
    tool->setWindowState(Qt::WindowFullScreen);
    windowplacement::showCentredOnScreen(tool, m_mainWindow);
    tool->activateWindow();
}

void UchatForm::insertCapture(const QPixmap &capture)
{
    if (capture.isNull())
        return;
    msgfolders::checkpath();
    const QString path = msgfolders::newScreenshotPath(QDateTime::currentDateTime());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !capture.save(&file, "JPG") || !file.commit()) {
        qWarning().noquote() << "screenshot not saved:" << path << file.errorString();
        showToast(QStringLiteral("截图保存失败，请检查磁盘空间"));
        return;
    }
    // The element names the saved file; the picture is drawn from memory at a
    // size that fits the box, the file keeping every pixel.
    const QImage image = capture.toImage();
    m_input->document()->addResource(QTextDocument::ImageResource, QUrl(path), image);
    QTextImageFormat format;
    format.setName(path);
    const QSize room = pictureRoom(m_input);
    const QSize shown = image.width() > room.width() || image.height() > room.height()
                            ? image.size().scaled(room, Qt::KeepAspectRatio)
                            : image.size();
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    m_input->textCursor().insertImage(format);
}

void UchatForm::insertExpression(const QString &expressionId, const QPixmap &still)
{
    if (still.isNull())
        return;
    QUrl name;
    name.setScheme(QStringLiteral("expression"));
    name.setPath(expressionId);
    m_input->document()->addResource(QTextDocument::ImageResource, name, still.toImage());
    QTextImageFormat format;
    format.setName(name.toString());
    const QSize shown = still.size().scaled(kExpressionSide, kExpressionSide, Qt::KeepAspectRatio);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    m_input->textCursor().insertImage(format);
    m_art->hide();
    m_input->setFocus();
}

void UchatForm::active_exit()
{
    if (m_mainWindow)
        m_mainWindow->show();
}

void UchatForm::albums_pop()
{
    if (m_art->isVisible()) {
        m_art->hide();
        return;
    }
    QFile style(QStringLiteral("resources/styleui.css"));
    if (style.open(QIODevice::ReadOnly))
        m_art->setStyleSheet(QString::fromUtf8(style.readAll()));
    const bool wasAtBottom = m_list->atBottom();
    m_art->show();
    // The list gives the panel its room; the newest rows stay in view.
    if (wasAtBottom)
        QTimer::singleShot(0, m_list, &QListWidget::scrollToBottom);
}
