/*
 * A window that starts a meeting at once on the user's own meeting number. buildUi() has
 * buildRows() create the account chooser, the options panel with the number rows and the buttons,
 * and then connects them. start() guards each attempt: it checks the account and the engine and
 * runs createAndEnter(), which creates the meeting at the service and then enters it. The
 * credentials leave through joinRequested() and the window hides; after a failure it stays open
 * with its start button usable again.
 */
#include "controller/meeting/crightnowcreatemeeting.h"

#include "controller/meeting/formrows.h"
#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingaccountchoice.h"
#include "controller/meeting/meetingboxes.h"
#include "controller/meeting/meetingoptionspanel.h"
#include "lib/jsonwriter.h"
#include "view/dialogkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

#include <exception>

namespace
{

// Pixels. Both panels get the same value, so their rows line up with the ones made here.
constexpr int kIndent = 70;

// The first rule names the bare QWidget type, so the font and white background also reach the
// child widgets. The two zhanghu_ rules differ only in their arrow image; onAdvancedToggled()
// switches between them by renaming the button.
const char kStyle[] =
    "QWidget{font-family:\"微软雅黑\";font-size:12px;background-color:#FFFFFF;}"
    "QLineEdit,QComboBox{background-color:#FFFFFF;border-radius:8px;border:1px solid #C7C7CC;font-size:14px;"
    "padding-left:6px;}"
    "QLineEdit:focus,QComboBox:focus{border:1px solid #007AFF;}"
    "QComboBox::drop-down{border:none;width:24px;}"
    "QComboBox::down-arrow{image:url(resources/icon/folder-active6_4.png);}"
    "QComboBox QAbstractItemView::item{height:30px;}"
    "QComboBox QAbstractItemView::item:selected{color:#FFFFFF;background-color:#00A0FF;}"
    "QRadioButton::indicator{width:21px;height:21px;}"
    "QRadioButton::indicator:unchecked{image:url(resources/icon/radio-unactive14_14.png);}"
    "QRadioButton::indicator:checked{image:url(resources/icon/radio-active14_14.png);}"
    "QCheckBox::indicator{width:21px;height:21px;}"
    "QCheckBox::indicator:unchecked{image:url(resources/icon/checkbox-unactive14_14);}"
    "QCheckBox::indicator:checked{image:url(resources/icon/checkbox-active14_14.png);}"
    "QScrollBar:vertical{width:8px;border:none;}"
    "QScrollBar::handle:vertical{background-color:#C7C7CC;border-radius:4px;min-height:30px;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
    "QPushButton#zhanghu_down{font-weight:bold;border:none;"
    "background-image:url(resources/icon/folder-active6_4.png);background-repeat:no-repeat;"
    "background-position:right center;text-align:left;}"
    "QPushButton#zhanghu_up{font-weight:bold;border:none;"
    "background-image:url(resources/icon/folder-activeup6_4.png);background-repeat:no-repeat;"
    "background-position:right center;text-align:left;}";

const QString kAdvancedHidden = QStringLiteral("zhanghu_down");
const QString kAdvancedShown = QStringLiteral("zhanghu_up");

// Calls the helper that takes two arguments, not itself, and supplies this window's indent.
QHBoxLayout *indentedRow(QVBoxLayout *parent)
{
    return indentedRow(parent, kIndent);
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;"));
    return label;
}

} // namespace

CRightNowCreateMeeting::CRightNowCreateMeeting(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("qv_qwidget"));
    // The window frees itself on close, so it has to be created with new. Hiding does not trigger
    // this, which lets the object live on after createAndEnter() has hidden it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("建立即时会议"));
    dialogkeys::closeOnEscape(this);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setFixedSize(586, 570);
    setStyleSheet(QString::fromUtf8(kStyle));
    buildUi();
}

void CRightNowCreateMeeting::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Has to come before the connects below: buildRows() creates the panel and the buttons they
    // use, and connect() with a null sender only prints a warning and leaves the button dead.
    scroll->setWidget(buildRows());
    outer->addWidget(scroll);

    connect(m_options, &MeetingOptionsPanel::advancedToggled, this, &CRightNowCreateMeeting::onAdvancedToggled);
    connect(m_copy, &QPushButton::clicked, this, &CRightNowCreateMeeting::copyMeetingId);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_start, &QPushButton::clicked, this, &CRightNowCreateMeeting::start);
}

QWidget *CRightNowCreateMeeting::buildRows()
{
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(content);
    rows->setAlignment(Qt::AlignTop);
    rows->setSpacing(10);
    rows->addSpacing(36);

    auto *header = new QLabel(QStringLiteral("即时会议"), content);
    header->setStyleSheet(QStringLiteral("font-size:24px;"));
    indentedRow(rows)->addWidget(header);

    MeetingAccountLook accountLook;
    accountLook.indent = kIndent;
    accountLook.rowSpacing = rows->spacing();
    accountLook.caption = [content](const QString &text) { return boldLabel(text, content); };
    accountLook.columnGap = 20;
    accountLook.accountHeight = 36;
    m_accountChoice = new MeetingAccountChoice(accountLook, content);
    rows->addWidget(m_accountChoice);

    MeetingOptionsLook look;
    look.indent = kIndent;
    look.rowSpacing = rows->spacing();
    look.caption = [content](const QString &text) { return boldLabel(text, content); };
    look.passwordCaption = QStringLiteral("密码");
    look.memberCaption = QStringLiteral("参会人");
    look.passwordGap = 20;
    look.videoGap = 30;
    look.dialInGap = 10;
    look.advancedIndent = kIndent;
    look.advancedSideBySide = true;
    look.advancedGap = 20;
    // Puts the meeting number rows among the panel's own rows. The callback also creates m_number
    // and m_copy, so it must have run by the time buildUi() connects the copy button.
    look.afterPassword = [this, content](QVBoxLayout *optionRows) { addMeetingNumberRows(optionRows, content); };
    m_options = new MeetingOptionsPanel(look, content);
    m_options->passwordBox()->setObjectName(QStringLiteral("blueCheckBox"));
    // Keeps the rows below in place while the field comes and goes.
    m_options->passwordBox()->setMinimumHeight(36);
    m_options->passwordEdit()->setFixedWidth(200);
    m_options->dialInButton()->setStyleSheet(
        QStringLiteral("QPushButton#cl_country{border:none;background-image:url(resources/icon/BtnImg.png);"
                       "background-repeat:no-repeat;}"));
    // The panel starts folded, so the button begins with the name for the hidden state.
    m_options->advancedButton()->setObjectName(kAdvancedHidden);
    m_options->advancedButton()->setFixedSize(70, 20);
    rows->addWidget(m_options);

    rows->addSpacing(10);
    QHBoxLayout *buttons = indentedRow(rows);
    m_cancel = new QPushButton(QStringLiteral("取消"), content);
    m_cancel->setFixedSize(120, 30);
    m_cancel->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn01));
    m_start = new QPushButton(QStringLiteral("开始"), content);
    m_start->setFixedSize(120, 30);
    m_start->setStyleSheet(QString::fromUtf8(fMeetInterface::Btn00));
    buttons->addWidget(m_cancel);
    buttons->addSpacing(20);
    buttons->addWidget(m_start);
    buttons->addStretch();
    return content;
}

void CRightNowCreateMeeting::addMeetingNumberRows(QVBoxLayout *rows, QWidget *content)
{
    indentedRow(rows)->addWidget(boldLabel(QStringLiteral("会议号"), content));
    QHBoxLayout *numberRow = indentedRow(rows);
    m_number = new QLineEdit(content);
    m_number->setFixedSize(150, 36);
    m_number->setMaxLength(15);
    // The pattern also accepts an empty field. The validator is a child of m_number and is deleted
    // with it.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    // When the meeting number cannot be read, there is no value and the field stays empty; the
    // window opens all the same.
    if (const auto meetingId = guarded([] { return CMTC::currentUserText("meetingid"); }))
        m_number->setText(*meetingId);
    // The field is for display and copying only. createAndEnter() reads the meeting number from
    // the user data again, so a change to this text would not change which meeting is started.
    m_number->setEnabled(false);
    m_copy = new QPushButton(QStringLiteral("复制会议ID"), content);
    m_copy->setFixedSize(100, 25);
    m_copy->setStyleSheet(QString::fromUtf8(fMeetInterface::cpyid));
    numberRow->addWidget(m_number);
    numberRow->addSpacing(20);
    numberRow->addWidget(m_copy);
    numberRow->addStretch();
}

// The chosen account is held by the panel alone. This method and the accessors below pass straight
// through, so there is no second copy to keep in step.
void CRightNowCreateMeeting::setAccount(const QString &accid, const QString &accname)
{
    m_accountChoice->setAccount(accid, accname);
}

QString CRightNowCreateMeeting::chosenAccountId() const
{
    return m_accountChoice->accountId();
}

QString CRightNowCreateMeeting::chosenAccountName() const
{
    return m_accountChoice->accountName();
}

QPushButton *CRightNowCreateMeeting::accountButton() const
{
    return m_accountChoice->accountButton();
}

void CRightNowCreateMeeting::setDialIns(const DialInList &countries)
{
    m_options->setDialIns(countries);
}

const DialInList &CRightNowCreateMeeting::chosenDialIns() const
{
    return m_options->dialIns();
}

QCheckBox *CRightNowCreateMeeting::passwordBox() const
{
    return m_options->passwordBox();
}

QLineEdit *CRightNowCreateMeeting::passwordEdit() const
{
    return m_options->passwordEdit();
}

QPushButton *CRightNowCreateMeeting::advancedButton() const
{
    return m_options->advancedButton();
}

QWidget *CRightNowCreateMeeting::advancedPanel() const
{
    return m_options->advancedPanel();
}

// The name has to change before the sheet is set again. The other way round the button would keep
// the arrow of its previous state.
void CRightNowCreateMeeting::onAdvancedToggled(bool shown)
{
    m_options->advancedButton()->setObjectName(shown ? kAdvancedShown : kAdvancedHidden);
    // Selectors by object name are matched when the sheet is applied.
    setStyleSheet(styleSheet());
}

void CRightNowCreateMeeting::copyMeetingId()
{
    QApplication::clipboard()->setText(m_number->text());
    meetingboxes::inform(this, QStringLiteral("复制会议ID成功"));
}

void CRightNowCreateMeeting::start()
{
    // Asked before "开始" is disabled: without an account it stays usable.
    if (!m_accountChoice->requireAccount())
        return;
    // Disabled for the whole attempt, so that a second click cannot ask the service for another
    // meeting.
    m_start->setEnabled(false);
    // Stays false when createAndEnter() throws, so an exception and a refusal both reach the last
    // lines, which enable the button. After a success it remains disabled in the hidden window.
    bool started = false;
    if (!meetingboxes::engineReadyOrInform(this)) {
        m_start->setEnabled(true);
        return;
    }
    try {
        started = createAndEnter();
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    // After any failure the user may try again.
    if (!started)
        m_start->setEnabled(true);
}

// Makes two service calls in a fixed order: the first creates the meeting, the second enters the
// user and returns the engine's login. False means that the user has been told why and no signal
// was sent. Exceptions are left to start(), which reports them.
bool CRightNowCreateMeeting::createAndEnter()
{
    const MeetingOptions options = m_options->options();
    // The service takes the switches as text. Both calls below use values from this one object, so
    // the meeting and the user's entry into it agree on password, video and listening.
    const ServiceJson wire = options.toWire();
    const QString password = memberText(wire, "password");
    const QString isoffmasvideo = memberText(wire, "isoffmasvideo");
    const QString islisten = memberText(wire, "islisten");
    const QString confid = CMTC::currentUserText("meetingid");
    const QString userName = CMTC::currentUserText("username");

    const MeetingCredentials created =
        CMTC::postconferences(confid, isoffmasvideo, memberText(wire, "isoffmemvideo"), password, islisten,
                              memberText(wire, "isrecord"), memberText(wire, "memtermlimmit"), options.dialIns,
                              m_accountChoice->accountId(), m_accountChoice->accountName());
    // Tested before the general check: a refusal is also different from kSuccess and would
    // otherwise get the vaguer text below.
    if (created.status == qvresult::kMeetingRefused) {
        m_start->setEnabled(true);
        meetingboxes::inform(this, QStringLiteral("请求失败，同一主持人同时只能召开一场会议!"));
        return false;
    }
    if (created.status != qvresult::kSuccess) {
        m_start->setEnabled(true);
        meetingboxes::inform(this, QStringLiteral("建立会议失败!"));
        return false;
    }

    // Wrapping the text in ServiceJson makes it a JSON string, so the value is passed as a string
    // and not as a number or a boolean.
    const MeetingEntry entry = CMTC::putmemberincomings(confid, userName, ServiceJson(toStd(isoffmasvideo)), password,
                                                        ServiceJson(toStd(islisten)));
    if (entry.status != qvresult::kSuccess) {
        m_start->setEnabled(true);
        meetingboxes::inform(this, QStringLiteral("加入会议失败!"));
        return false;
    }

    // The meeting number and password are the ones sent to the service, while the login comes from
    // the answer to the second call. The last two arguments are the plain booleans of the options,
    // not their wire texts: muteOnEntry for audio, hostVideo for video.
    Q_EMIT joinRequested(confid, password, entry.zoomuseremail, entry.zoomuserpwd, userName, options.muteOnEntry,
                         options.hostVideo);
    Q_EMIT waitRequested();
    // Hidden, not closed: the meetings form keeps its buttons disabled until
    // the engine reports the end of the meeting.
    hide();
    return true;
}

// Qt does not paint a style sheet background for a plain QWidget subclass by itself. Drawing
// PE_Widget here makes the background from kStyle appear; without it that rule would have no
// effect on the window.
void CRightNowCreateMeeting::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Runs for the cancel button and the title bar, but not for the hide() after a successful start,
// so closed() is not sent at that point. The window is deleted after closing, so a receiver that
// keeps a pointer to it should drop it here.
void CRightNowCreateMeeting::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}
