#include "uchatform.h"

#include "base/globalconst.h"
#include "controller/message/interface/msgfolders.h"
#include "controller/message/mytextedit.h"
#include "controller/message/uartistsform.h"
#include "controller/message/wscreenshot.h"
#include "view/messagebox.h"
#include "view/qvcommonuiqlistview.h"

#include <QBoxLayout>
#include <QHostAddress>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTextCodec>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTimer>

namespace {

// Messages are not tied to contacts yet: every row carries the same sender.
const char *const kSenderId = "10000";
const char *const kSenderName = "我";

constexpr quint16 kDefaultChatPort = 6666;

QPushButton *toolButton(const char *icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("toolsbutton"));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

// Cuts text into pieces of at most `limit` UTF-16 units, never between the
// halves of a surrogate pair.
QStringList pieces(const QString &text, int limit)
{
    QStringList out;
    int at = 0;
    while (at < text.size()) {
        int n = qMin(limit, text.size() - at);
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate() && n > 1)
            --n;
        out << text.mid(at, n);
        at += n;
    }
    return out;
}

} // namespace

UchatForm::UchatForm(const QString &id, const QString &name, QWidget *parent)
    : QWidget(parent), m_id(id), m_name(name)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    resize(640, 647);
    // The panel belongs to this pane and goes with it.
    m_art = new UartistsForm(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);

    m_title = new QLabel(name, this);
    m_title->setObjectName(QStringLiteral("MECP_top"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("MEC_con"));
    m_list->setResizeMode(QListView::Adjust);
    m_input = new myTextEdit(this);
    m_input->setObjectName(QStringLiteral("MECP_input"));
    layout->addWidget(m_title, 40);
    layout->addWidget(m_list, 580);
    layout->addWidget(buildToolBar(), 27);
    layout->addWidget(m_input, 130);

    addRow(1, QStringLiteral("你好，会议资料准备好了吗？"));
    addRow(2, QStringLiteral("已经准备好了，稍后发给你。"));
    addRow(1, QStringLiteral("好的，谢谢！"));

    connect(m_input, &myTextEdit::sendRequested, this, &UchatForm::deal_meassage);
    connect(m_screenButton, &QPushButton::clicked, this, &UchatForm::screen);
    connect(m_artButton, &QPushButton::clicked, this, &UchatForm::albums_pop);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (auto *row = qobject_cast<QVCommonUIQListView *>(m_list->itemWidget(item)))
            m_clickedId = row->id();
    });

    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &UchatForm::read_data_slot);
    connectToPeer();
    msgfolders::checkpath();
}

UchatForm::~UchatForm() = default;

QWidget *UchatForm::buildToolBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("MECP_toolbutton"));
    auto *layout = new QHBoxLayout(bar);
    layout->setAlignment(Qt::AlignLeft);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 7, 0, 0);
    m_screenButton = toolButton("resources/icon/prtsc.png", bar);
    m_artButton = toolButton("resources/icon/emoi.png", bar);
    layout->addWidget(m_screenButton);
    layout->addWidget(m_artButton);
    return bar;
}

quint16 UchatForm::chatPort()
{
    bool ok = false;
    const uint port = globalconst().get(QStringLiteral("QV_CHAT_PORT")).toString().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kDefaultChatPort;
}

void UchatForm::connectToPeer()
{
    m_socket->abort();
    m_pending.clear();
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), chatPort());
}

QVCommonUIQListView *UchatForm::addRow(int direction, const QString &text)
{
    auto *item = new QListWidgetItem(m_list);
    auto *row = new QVCommonUIQListView(QString::fromLatin1(kSenderId), QString::fromUtf8(kSenderName), text,
                                        direction, QPixmap(), QVCommonUIQListView::kText);
    row->set_item(item);
    const int w = m_list->viewport()->width();
    item->setSizeHint(QSize(w, row->contentSizeFor(w).height()));
    m_list->setItemWidget(item, row);
    // Only the newest rows stay.
    while (m_list->count() > kMaxRows)
        delete m_list->takeItem(0);
    return row;
}

void UchatForm::deal_meassage()
{
    // Pictures in the box stand as object characters; they are not sent.
    QString text = m_input->toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    if (text.isEmpty())
        return;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        auto *toast = new MessageBox(QStringLiteral("未连接，消息未发送"), this);
        toast->move(mapToGlobal(rect().center()) - toast->rect().center());
        toast->show();
        connectToPeer();
        return;
    }
    addRow(1, text);
    write_data_slot(text);
    m_input->clear();
}

void UchatForm::write_data_slot(const QString &text)
{
    m_socket->write(text.toUtf8());
    m_list->scrollToBottom();
}

void UchatForm::read_data_slot()
{
    // While rows of the last arrival are still being added, the socket's
    // bounded buffer holds the rest and the peer waits.
    if (!m_pending.isEmpty() || m_socket->bytesAvailable() == 0)
        return;
    const QString text = m_decoder->toUnicode(m_socket->readAll());
    if (text.isEmpty())
        return;
    m_pending = pieces(text, kMaxRowChars);
    Q_EMIT received(text);
    addPendingRow();
}

void UchatForm::addPendingRow()
{
    if (m_pending.isEmpty())
        return;
    addRow(2, m_pending.takeFirst());
    m_list->scrollToBottom();
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &UchatForm::addPendingRow);
    else if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &UchatForm::read_data_slot);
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
        active_exit();
        return;
    }
    auto *tool = new WScreenshot(frozen);
    tool->setReturnFlag(true);
    connect(tool, &WScreenshot::captured, this, &UchatForm::insertCapture);
    connect(tool, &WScreenshot::my_Signal, this, &UchatForm::active_exit);
    tool->showFullScreen();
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
        qWarning().noquote() << "screenshot not saved:" << path;
        return;
    }
    m_input->textCursor().insertImage(path);
}

void UchatForm::active_exit()
{
    if (m_mainWindow)
        m_mainWindow->show();
}

void UchatForm::albums_pop()
{
    const QPoint at = m_artButton->mapToGlobal(m_artButton->pos())
                      - QPoint(m_artButton->width() + 73, m_artButton->height() + 300);
    m_art->move(at);
    m_art->show();
    QFile style(QStringLiteral("resources/styleui.css"));
    if (style.open(QIODevice::ReadOnly))
        m_art->setStyleSheet(QString::fromUtf8(style.readAll()));
}
