/*
 * Prompts for a meeting password and has the service check it before the engine is asked to join.
 * The caller first passes the meeting's details to pinit(); confirm() sends them with the password
 * and emits the host or the guest signal, depending on the answer. After a signal the dialog stays
 * disabled until it is hidden or restore() makes it usable again.
 */
#include "controller/meeting/cmeetingpwd.h"

#include "base/productname.h"
#include "controller/meeting/busyindicator.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "view/dialogkeys.h"
#include "view/meeting/ui_fmeetingpwd.h"
#include "view/placeholdercolour.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>

namespace
{
// Hint and error styles of the message label; setMessage() picks between them.
const QString kBlue = QStringLiteral("color:#00A0FF;font-size:12px;");
const QString kRed = QStringLiteral("color:#FF3B30;font-size:12px;");
} // namespace

CMeetingpwd::CMeetingpwd(QWidget *parent) : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui_fMeetingpwd>())
{
    m_ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kProductName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setFixedSize(400, 270);
    meetingboxes::paintWhite(this);

    m_ui->lineEdit_pwd->setEchoMode(QLineEdit::Password);
    m_ui->lineEdit_pwd->setStyleSheet(QString::fromUtf8(fMeetInterface::MyEdits));
    // Room between the rounded border and the text (or its hint).
    m_ui->lineEdit_pwd->setTextMargins(8, 0, 8, 0);
    m_ui->pushButton_join->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    setMessage(QStringLiteral("加入本场会议需要会议密码"), false);

    m_busy = new CBusyIndicator(30, this);
    // The indicator is placed by hand rather than by a layout, so the fixed size has to be set
    // before this line. One of 30 by 30 px would land at (185, 120) in the 400 by 270 window.
    m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) / 2);
    m_busy->raise();

    connect(m_ui->pushButton_join, &QPushButton::clicked, this, &CMeetingpwd::confirm);
    placeholdercolour::apply(m_ui->lineEdit_pwd);
    dialogkeys::closeOnEscape(this);
}

// Defined here because the header only forward-declares Ui_fMeetingpwd, and unique_ptr needs the
// complete type to delete it.
CMeetingpwd::~CMeetingpwd() = default;

// Has to run before confirm(), which would otherwise send an empty meeting number and name.
void CMeetingpwd::pinit(const QString &userName, const QString &meetingNumber, bool audio, bool video)
{
    m_userName = userName;
    m_meetingNumber = meetingNumber;
    m_audio = audio;
    m_video = video;
}

QString CMeetingpwd::message() const
{
    return m_ui->label_msg->text();
}

void CMeetingpwd::setMessage(const QString &text, bool red)
{
    // Once a message was red, later ones of this dialog stay red.
    m_red = m_red || red;
    m_ui->label_msg->setStyleSheet(m_red ? kRed : kBlue);
    m_ui->label_msg->setText(text);
}

// A disabled window takes no clicks or keys, so the user cannot confirm twice while a request is
// running.
void CMeetingpwd::setBusy(bool busy)
{
    if (busy)
        m_busy->start();
    else
        m_busy->stop();
    setEnabled(!busy);
}

void CMeetingpwd::confirm()
{
    setBusy(true);
    // Blanks the previous text during the request; a label that has turned red keeps its red
    // style.
    setMessage(QStringLiteral(" "), false);

    const QString password = m_ui->lineEdit_pwd->text();
    if (password.isEmpty()) {
        setMessage(QStringLiteral("会议密码不可空"), true);
        setBusy(false);
        return;
    }

    // The video flag goes before the password and the audio flag after it. Both are plain JSON
    // numbers, so the compiler would not notice a swap. Audio true and video false are sent as 1
    // and 0.
    const MeetingEntry entry = CMTC::putmemberincomings(m_meetingNumber, m_userName, ServiceJson(m_video ? 1 : 0),
                                                        password, ServiceJson(m_audio ? 1 : 0));
    if (entry.status != qvresult::kSuccess) {
        setBusy(false);
        setMessage(QStringLiteral("会议密码错误"), true);
        return;
    }

    // Stays disabled: the meetings form hides the dialog once the engine
    // reports that the user is in.
    if (entry.host)
        Q_EMIT hostJoinRequested(m_meetingNumber, password, entry.zoomuseremail, entry.zoomuserpwd, m_userName, m_audio,
                                 m_video);
    else
        Q_EMIT guestJoinRequested(m_meetingNumber, password, m_userName, m_audio, m_video);
}

// Shows the reason in red, which also makes every later message of this dialog red.
void CMeetingpwd::restore(const QString &message)
{
    setBusy(false);
    setMessage(message, true);
    show();
}

void CMeetingpwd::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms, either key.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Emitted before WA_DeleteOnClose destroys the dialog, so receivers can still use it. Hiding does
// not trigger it.
void CMeetingpwd::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
