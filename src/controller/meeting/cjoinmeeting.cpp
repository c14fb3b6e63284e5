/*
 * Shows a small form for a meeting number and a user name and turns it into a join request. join()
 * checks the entries, then the engine, then asks the service about the meeting, and emits
 * joinRequested only for one that is open. Each failure ends in a message in the red label. The
 * dialog is disabled from the look-up on; failed look-ups enable it again here, while after
 * joinRequested it waits for restore() or for being hidden from outside.
 */
#include "controller/meeting/cjoinmeeting.h"

#include "controller/meeting/busyindicator.h"
#include "controller/meeting/formrows.h"
#include "controller/meeting/interface/cmtc.h"
#include "controller/meeting/interface/meetengine.h"
#include "controller/meeting/meetingboxes.h"
#include "lib/file/filehelp.h"
#include "view/dialogkeys.h"
#include "view/placeholdercolour.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <exception>

namespace
{

// Also used as the space to the right of the buttons. With fields 260 px wide in a window of 400,
// 70 px on the left leaves 70 on the right, so the form looks centred.
constexpr int kIndent = 70;

// The text keeps clear of the border.
const QString kFieldStyle = QStringLiteral(
    "QLineEdit{border:1px solid #E5E5EA;border-radius:5px;color:#000000;font-size:14px;padding:0 8px;}");

// Every row of the dialog starts 70 px in.
QHBoxLayout *indentedRow(QVBoxLayout *parent)
{
    // Two arguments select the other overload, so this does not call itself.
    return indentedRow(parent, kIndent);
}

// Supplies a suggestion for the name field. When the user's name cannot be read the field just
// starts empty, and join() then insists on an entry.
QString currentUserName()
{
    try {
        return CMTC::currentUserText("username");
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

CJoinmeeting::CJoinmeeting(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("qv_reMeeting"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("加入会议"));
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setFixedSize(400, 370);
    setStyleSheet(readQss(QStringLiteral("resources/styleui.css")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);
    layout->addSpacing(36);

    auto *header = new QLabel(QStringLiteral("加入会议"), this);
    header->setStyleSheet(QStringLiteral("font-size:24px;"));
    indentedRow(layout)->addWidget(header);
    layout->addSpacing(40);

    // Holds no text at first but has its own row, so messages appear above the fields.
    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("color:#FF3B30;font-size:12px;"));
    indentedRow(layout)->addWidget(m_message, 1);

    m_number = new QLineEdit(this);
    m_number->setPlaceholderText(QStringLiteral("会议号"));
    // Meeting numbers are digits; anything else could only fail at the service.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("用户名"));
    m_name->setText(currentUserName());
    for (QLineEdit *field : {m_number, m_name}) {
        field->setMinimumSize(260, 36);
        field->setStyleSheet(kFieldStyle);
        placeholdercolour::apply(field);
        QHBoxLayout *row = indentedRow(layout);
        row->addWidget(field);
        row->addStretch();
    }

    layout->addSpacing(24);
    m_micOff = new QCheckBox(QStringLiteral("入会麦克风关闭"), this);
    m_cameraOff = new QCheckBox(QStringLiteral("入会摄像头关闭"), this);
    for (QCheckBox *box : {m_micOff, m_cameraOff}) {
        box->setObjectName(QStringLiteral("ckbox"));
        indentedRow(layout)->addWidget(box);
    }
    layout->addSpacing(20);

    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Btn01"));
    m_join = new QPushButton(QStringLiteral("加入"), this);
    m_join->setObjectName(QStringLiteral("Btn00"));
    QHBoxLayout *buttons = indentedRow(layout);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_join);
    buttons->addSpacing(kIndent);

    m_busy = new CBusyIndicator(30, this);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_join, &QPushButton::clicked, this, &CJoinmeeting::join);
    dialogkeys::closeOnEscape(this);
}

QString CJoinmeeting::message() const
{
    return m_message->text();
}

void CJoinmeeting::setMessage(const QString &text)
{
    m_message->setText(text);
}

// Switches the animation and the input together. While the window is disabled it receives no
// clicks or keys, so the user cannot submit a second time during a look-up.
void CJoinmeeting::setBusy(bool busy)
{
    if (busy) {
        // Must be read before setEnabled(false), which clears the focus. The QPointer turns null
        // if that widget is destroyed meanwhile, and the check below then skips it.
        m_focusBeforeBusy = focusWidget();
        m_busy->start();
    } else {
        m_busy->stop();
    }
    setEnabled(!busy);
    // Disabling took the keyboard focus away: the user types on where he was.
    if (!busy && m_focusBeforeBusy)
        m_focusBeforeBusy->setFocus();
}

// The checks run from cheap to costly, and those before setBusy(true) can return without any
// clean-up. After it, each path that gives up has to call setBusy(false), or the dialog stays
// locked.
void CJoinmeeting::join()
{
    const QString number = m_number->text();
    const QString name = m_name->text();
    if (number.isEmpty()) {
        setMessage(QStringLiteral("会议号码不可为空"));
        return;
    }
    // Trimming serves the test alone: a name of blanks is refused, but an accepted name is passed
    // on exactly as typed.
    if (name.trimmed().isEmpty()) {
        setMessage(QStringLiteral("用户姓名不可为空"));
        return;
    }
    // Not even the look-up is made for a meeting the engine cannot enter.
    if (!MeetEngine::instance().isReady()) {
        setMessage(meetingboxes::engineNotReadyText());
        meetingboxes::inform(this, meetingboxes::engineNotReadyText());
        return;
    }
    setBusy(true);

    const ConferenceLookup found = CMTC::getconferences(number);
    switch (found.status) {
    case ConferenceLookup::Open:
        break;
    case ConferenceLookup::NoSuchMeeting:
        setMessage(QStringLiteral("会议室号码错误"));
        setBusy(false);
        return;
    case ConferenceLookup::PersonalAccount:
        setMessage(QStringLiteral("您的会议号为个人版会议，请使用手机客户端加入"));
        setBusy(false);
        return;
    case ConferenceLookup::Refused:
        // The service answered but would not say: nothing the user can fix here.
        setMessage(QStringLiteral("会议查询失败，请稍后重试"));
        setBusy(false);
        return;
    // Statuses without a case of their own are shown as a connection failure.
    default:
        setMessage(QStringLiteral("网络连接失败"));
        setBusy(false);
        return;
    }

    // The two boxes are both worded as "off", but the flags point opposite ways. With both ticked,
    // audio is true and video is false; with neither ticked, audio is false and video is true.
    const bool audio = m_micOff->isChecked();
    const bool video = !m_cameraOff->isChecked();
    Q_EMIT joinRequested(name, number, found.hasPassword, audio, video);
}

// Undoes the busy state that a successful join() leaves behind. show() is needed because the
// dialog may have been hidden by then.
void CJoinmeeting::restore(const QString &message)
{
    setBusy(false);
    setMessage(message);
    show();
}

void CJoinmeeting::keyPressEvent(QKeyEvent *event)
{
    // Enter submits the form, as users expect of a dialog: either key.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        join();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sent while the dialog still exists, as WA_DeleteOnClose destroys it after this handler. Merely
// hiding the dialog does not come through here, so it sends no signal.
void CJoinmeeting::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
