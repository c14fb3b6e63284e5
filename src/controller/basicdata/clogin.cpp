/*
 * Shows the login form and follows one sign-in at a time, whether typed by the user or resumed
 * from a remembered session. login_server() creates a task and resumeSession() accepts a running
 * one; both hand it to follow(), which connects its signals and starts the time limit. Every
 * ending goes through signInEnded(), which detaches the task and frees the form before a message
 * is shown or signedIn is emitted. m_task marks a sign-in in progress, and m_resuming tells which
 * kind it is. The verification code request runs apart from this, with its own countdown.
 */
#include "clogin.h"

#include "base/globalconst.h"
#include "lib/clientinfo.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "model/loginprocess.h"
#include "view/placeholdercolour.h"
#include "view/qvdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <initializer_list>

namespace {

const char *const kLogo = "./resources/images/logo6464.png";
const char *const kSignupLogo = "./resources/images/signup-logo191_72.png";
const char *const kDownloadPage = "dwd/dwd";
const char *const kForgetPage = "user/forget";
const char *const kRegisterPage = "user/register";
const int kCountdownSeconds = 60;
// Read when a deadline is made, so a change affects later sign-ins and not one already running.
// The default of 120000 ms is two minutes.
std::atomic<qint64> g_signInLimitMs{120000};

// The fields and the login button share one look.
const char *const kSharedStyle =
    "QLineEdit{border-style: solid;border-color: #C7C7CC;border-width: 1px;background-color: #ffffff;"
    "color: #000000;border-radius: 8px;font-size: 14px;padding-left: 8px;}"
    "QLineEdit:focus{border-color: #00A0FF;}"
    "QPushButton{background-color: #00A0FF;border: none;border-radius: 8px;font-size: 16px;"
    "font-weight: bold;color: #ffffff;}"
    "QPushButton:hover{background-color: #91D1F7;}"
    "QPushButton:disabled{background-color: #E5E5EA;}";
// The shared style's padding-left, given to a field in the error style too.
constexpr int kFieldPadding = 8;
const char *const kLabelStyle = "font-size: 12px;color: #000000;";
const char *const kLinkStyle = "color:#00A0FF;font-weight:bold;text-decoration: none;";

QString link(const char *path, const QString &text)
{
    // All three values go in with one arg() call, so a percent sequence inside the address is not
    // taken for a placeholder. The address is escaped here, but the text is inserted as markup and
    // must arrive escaped, as "&gt;" does.
    return QStringLiteral("<a style=\"%1\" href=\"%2\">%3</a>")
        .arg(QString::fromLatin1(kLinkStyle), webPageUrl(QString::fromLatin1(path)).toHtmlEscaped(), text);
}

QLabel *linkLabel(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QString::fromLatin1(kLabelStyle));
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // These labels are placed with move() and belong to no layout, so they must take the size of
    // their text themselves.
    label->adjustSize();
    return label;
}

} // namespace

const char *const CLogin::kErrorStyle = "border-style: solid;border-color: #FF3B30;border-width: 1px;"
                                        "background-color: #ffffff;color: #000000;border-radius: 8px;"
                                        "font-size: 14px;";

CLogin::CLogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sso_login"));
    setFixedSize(400, 550);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowModality(Qt::ApplicationModal);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(QStringLiteral("澄汇"));
    setWindowIcon(QIcon(QString::fromLatin1(kLogo)));
    setStyleSheet(QStringLiteral("#sso_login{background-color: #ffffff}"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);

    buildFields();
    buildLinks();

    qvtimer.setInterval(1000);
    connect(&qvtimer, &QTimer::timeout, this, &CLogin::showtime);
    m_signInLimit.setSingleShot(true);
    connect(&m_signInLimit, &QTimer::timeout, this, &CLogin::signInTimedOut);
    connect(m_utel, &QLineEdit::textChanged, this, &CLogin::t_change);
    connect(m_password, &QLineEdit::textChanged, this, &CLogin::t_change);
    connect(m_login, &QPushButton::clicked, this, &CLogin::login_server);
    connect(m_getRandomcode, &QPushButton::clicked, this, &CLogin::get_randomcode);
    // Enter in a field submits the form, as users expect; an empty field
    // still to fill takes the focus instead.
    for (QLineEdit *field : {m_utel, m_password, m_randomcode})
        connect(field, &QLineEdit::returnPressed, this, &CLogin::submitFromKeyboard);
    for (QLineEdit *field : {m_utel, m_password, m_randomcode})
        placeholdercolour::apply(field);

    // Password and code controls occupy the same row, so one set has to be hidden before the
    // window is first shown.
    show_passwordlogin();
    // The account field was filled in before its textChanged signal was connected, so the button's
    // first state has to be worked out here.
    t_change();
}

void CLogin::buildFields()
{
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("login_logo"));
    m_logo->setGeometry(95, 95, 191, 72);
    m_logo->setPixmap(QPixmap(QString::fromLatin1(kSignupLogo)));
    m_logo->setScaledContents(true);

    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("tip"));
    m_tip->setGeometry(70, 205, 260, 20);
    m_tip->setStyleSheet(QStringLiteral("color: #FF3B30;font-size: 12px;"));

    const QString shared = QString::fromLatin1(kSharedStyle);
    m_utel = new QLineEdit(this);
    m_utel->setObjectName(QStringLiteral("sso_login_lineedit_utel"));
    m_utel->setGeometry(70, 233, 260, 36);
    m_utel->setPlaceholderText(QStringLiteral("手机号码/座机号"));
    m_utel->setMaxLength(50);
    m_utel->setStyleSheet(shared);
    // One read: a refresh running on its own thread may be replacing it.
    m_utel->setText(globalconst().textOr(QStringLiteral("CURRENT_USER_UTEL")));

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("sso_login_lineedit_password"));
    m_password->setGeometry(70, 287, 260, 36);
    m_password->setPlaceholderText(QStringLiteral("密码"));
    m_password->setMaxLength(16);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(shared);

    // Code mode shares the password row: code, send type, get-code button.
    m_randomcode = new QLineEdit(this);
    m_randomcode->setObjectName(QStringLiteral("sso_login_lineedit_randomcode"));
    m_randomcode->setGeometry(70, 287, 120, 36);
    m_randomcode->setPlaceholderText(QStringLiteral("验证码"));
    m_randomcode->setStyleSheet(shared);

    m_sendType = new QComboBox(this);
    m_sendType->setGeometry(196, 287, 58, 36);
    m_sendType->addItems({QStringLiteral("短信"), QStringLiteral("语音")});
    m_sendType->setCurrentIndex(0);

    m_getRandomcode = new QPushButton(QStringLiteral("获取验证码"), this);
    m_getRandomcode->setObjectName(QStringLiteral("sso_login_button_getrandomcode"));
    m_getRandomcode->setGeometry(260, 287, 70, 36);
    // The added rule comes last and has the same weight as the shared one, so its 12px font size
    // wins over 16px while the rest of the look remains.
    m_getRandomcode->setStyleSheet(shared + QStringLiteral("QPushButton{font-size: 12px;}"));

    m_login = new QPushButton(QStringLiteral("登录"), this);
    m_login->setObjectName(QStringLiteral("sso_login_button_login"));
    m_login->setGeometry(70, 353, 260, 36);
    m_login->setStyleSheet(shared);

    m_autoLogin = new QCheckBox(this);
    m_autoLogin->setObjectName(QStringLiteral("sso_login_checkBox_autologin"));
    m_autoLogin->move(20, 512);
    m_autoLogin->setTristate(false);
    m_autoLogin->setChecked(false);
    m_autoLogin->setStyleSheet(QString::fromLatin1(kLabelStyle));
    // The box starts unchecked and hidden, yet its state is still read for each typed sign-in, so
    // that choice is false unless code checks the box.
    m_autoLogin->hide();
}

void CLogin::buildLinks()
{
    m_forgetLink = linkLabel(link(kForgetPage, QStringLiteral("忘记密码")), this);
    m_forgetLink->move(260, 297);
    m_registerLink =
        linkLabel(QStringLiteral("没有账号，") + link(kRegisterPage, QStringLiteral("去注册 &gt;")), this);
    m_registerLink->move(280, 512);
}

void CLogin::show_passwordlogin()
{
    m_password->show();
    m_forgetLink->show();
    m_randomcode->hide();
    m_getRandomcode->hide();
    m_sendType->hide();
}

void CLogin::show_randomlogin()
{
    m_password->hide();
    m_forgetLink->hide();
    m_randomcode->show();
    m_getRandomcode->show();
    m_sendType->show();
}

void CLogin::submitFromKeyboard()
{
    // The button's state doubles as the test for a complete form. With a number typed and no
    // password, the button is disabled and Enter moves the focus to the password field.
    if (m_login->isEnabled()) {
        login_server();
        return;
    }
    if (m_utel->text().isEmpty())
        m_utel->setFocus();
    else if (m_password->isVisible())
        m_password->setFocus();
}

void CLogin::t_change() { m_login->setEnabled(!m_utel->text().isEmpty() && !m_password->text().isEmpty()); }

void CLogin::showMessage(const QString &text, QLineEdit *wrongField)
{
    m_tip->setText(text);
    if (wrongField) {
        wrongField->setStyleSheet(QString::fromLatin1(kErrorStyle));
        // The error style has no padding of its own: the text keeps the
        // shared style's 8 pixels from the red border instead of touching it.
        wrongField->setTextMargins(kFieldPadding, 0, 0, 0);
    }
}

nlohmann::ordered_json CLogin::loginBody() const
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    const QString code = m_randomcode->text();
    const QString password = m_password->text();
    // An empty code is sent as JSON null, not as an empty string; the password below is treated
    // the same way.
    body["randomcode"] = code.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(toStd(code));
    body["utel"] = toStd(m_utel->text());
    // A typed password goes into the body as the 32 hexadecimal digits of the MD5 of its UTF-8
    // bytes, not as the text itself.
    if (password.isEmpty())
        body["password"] = nullptr;
    else
        body["password"] = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toStdString();
    // MACHINEID and VERSION are not among the built-in settings. They must be in the registry
    // before a sign-in, as text() throws for a missing name.
    body["machineid"] = toStd(globalconst().text(QStringLiteral("MACHINEID")));
    body["cversion"] = toStd(globalconst().text(QStringLiteral("VERSION")));
    body["costype"] = toStd(clientOsCode());
    body["cosversion"] = toStd(clientOsDescription());
    body["cmodel"] = "PC";
    body["cbrand"] = "PC";
    body["expireat"] = toStd(requestedExpiry());
    body["apptoken"] = "";
    return body;
}

void CLogin::login_server()
{
    if (m_utel->text().isEmpty()) {
        showMessage(QStringLiteral("手机号码不可为空"), m_utel);
        return;
    }
    // Either a password or a code is enough; the form is turned back when both are empty.
    if (m_password->text().isEmpty() && m_randomcode->text().isEmpty()) {
        showMessage(QStringLiteral("密码不可为空"), m_password);
        return;
    }
    // Editing a field during a sign-in runs t_change(), which can enable the button again. This
    // check is what keeps a second task from starting.
    if (m_task)
        return;
    // The task is connected before it starts, so none of its signals is missed. The waiting text
    // is also set before the start, so progress texts replace it and not the other way round.
    follow(new SignInTask(globalconst().text(QStringLiteral("SSO_USERS_URL")) + QStringLiteral("/login"), loginBody(),
                          m_autoLogin->isChecked(), signInDeadline()));
    m_tip->setText(QStringLiteral("正在登录…"));
    m_task->start();
}

void CLogin::resumeSession(SignInTask *task)
{
    // A missing task, or one offered while another is being followed, is ignored and leaves the
    // form usable.
    if (m_task || !task)
        return;
    // The flag must be set before any ending can arrive, because signInEnded() reads it to choose
    // between the messages for a resumed and a typed sign-in.
    setResuming(true);
    follow(task);
    m_tip->setText(QStringLiteral("正在自动登录…"));
}

void CLogin::follow(SignInTask *task)
{
    connect(task, &SignInTask::progress, m_tip, &QLabel::setText);
    connect(task, &SignInTask::refused, this, &CLogin::signInRefused);
    connect(task, &SignInTask::failed, this, &CLogin::signInFailed);
    connect(task, &SignInTask::timedOut, this, &CLogin::signInTimedOut);
    connect(task, &SignInTask::signedIn, this, [this] {
        // The task is detached and the limit stopped before the signal goes out, since a receiver
        // may close this window in response.
        signInEnded();
        Q_EMIT signedIn();
    });
    m_task = task;
    m_login->setEnabled(false);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(task->deadline() - SignInTask::Clock::now());
    // The timer gets what is left of the task's own deadline, not a fresh limit. A resumed task
    // that began 5 seconds ago under a 120-second limit leaves 115000 ms. A deadline already past
    // is raised to 0, which fires on the next pass of the event loop.
    m_signInLimit.start(int(std::max<qint64>(0, left.count())));
}

// While a remembered session is resumed the fields stay as they are: what the
// user would type there now could not be used.
void CLogin::setResuming(bool resuming)
{
    m_resuming = resuming;
    for (QWidget *w : std::initializer_list<QWidget *>{m_utel, m_password, m_randomcode, m_sendType, m_getRandomcode})
        w->setEnabled(!resuming);
    if (resuming)
        m_login->setEnabled(false);
}

std::chrono::steady_clock::time_point CLogin::signInDeadline()
{
    // The steady clock keeps the limit unaffected when the system's date or time is changed during
    // a sign-in.
    return SignInTask::Clock::now() + std::chrono::milliseconds(g_signInLimitMs.load());
}

void CLogin::setSignInLimit(std::chrono::milliseconds limit) { g_signInLimitMs = limit.count(); }

void CLogin::signInRefused(qint64 code)
{
    // This comes before any message, because signInEnded() clears the tip line and would wipe out
    // a text set earlier.
    const bool resumed = signInEnded();
    if (resumed) {
        showResumeFailure(QStringLiteral("自动登录被拒绝（%1），请重新登录").arg(code));
        return;
    }
    switch (code) {
    case qvresult::kUserMissing: showMessage(QStringLiteral("用户不存在"), m_utel); break;
    case qvresult::kPasswordMismatch: showMessage(QStringLiteral("密码校验错误"), m_password); break;
    case qvresult::kUpgradeRequired: answerUpgrade(); break;
    // A code without a wording of its own is shown as its bare number.
    default: m_tip->setText(QString::number(code)); break;
    }
}

void CLogin::signInFailed(SignInTask::Failure why)
{
    const bool resumed = signInEnded();
    // Local data trouble has its own wording; any other failure is reported as a network problem.
    const bool local = why == SignInTask::Failure::LocalData;
    if (resumed)
        showResumeFailure(local ? QStringLiteral("自动登录失败：本地数据无法打开")
                                : QStringLiteral("自动登录失败：网络连接失败，请重新登录"));
    else
        showMessage(local ? QStringLiteral("本地数据无法打开，请稍后重试")
                          : QStringLiteral("网络连接失败，请稍后重试"));
}

// The task is forgotten: whatever it says later does not reach the window.
// True when it was the remembered session's.
bool CLogin::signInEnded()
{
    m_signInLimit.stop();
    if (m_task) {
        // Two calls are needed because follow() connected two receivers: this window, and the tip
        // label that takes the progress texts directly.
        disconnect(m_task, nullptr, this, nullptr);
        disconnect(m_task, nullptr, m_tip, nullptr);
        m_task->cancel();
    }
    m_task = nullptr;
    m_tip->clear();
    // Remembered before setResuming(false) resets it, as the callers choose their message by the
    // returned value.
    const bool resumed = m_resuming;
    if (resumed)
        setResuming(false);
    // follow() disabled the login button. Whether it comes back depends on what the fields hold
    // now, not on how the sign-in ended.
    t_change();
    return resumed;
}

void CLogin::showResumeFailure(const QString &text)
{
    // The reason is on display before the signal goes out, so a receiver finds the window already
    // usable and explained.
    showMessage(text);
    Q_EMIT resumeFailed();
}

void CLogin::signInTimedOut()
{
    // Both the window's own timer and the task's timedOut signal lead here. Whichever comes first
    // has signInEnded() stop the timer and disconnect the task.
    reportServiceFailure(QStringLiteral("sign-in gave up after its time limit"));
    const bool resumed = signInEnded();
    if (resumed)
        showResumeFailure(QStringLiteral("自动登录超时，请重新登录"));
    else
        showMessage(QStringLiteral("登录超时，请稍后重试"));
}

void CLogin::set_login_const(const nlohmann::ordered_json &answer)
{
    applySignInAnswer(answer, m_autoLogin->isChecked());
}

void CLogin::answerUpgrade()
{
    const auto answer =
        qvdialogs::askOkCancel(this, QStringLiteral("升级"), QStringLiteral("软件检测到有新版本，是否升级？"));
    // Agreeing opens the download page first, but both answers lead to quit(): a client told to
    // upgrade does not return to the form.
    if (answer == QMessageBox::Ok)
        openUrl();
    quit();
}

void CLogin::get_randomcode()
{
    if (m_utel->text().isEmpty()) {
        showMessage(QStringLiteral("手机号码不可为空"), m_utel);
        return;
    }
    // The visible choice is translated into the value the service receives: "语音" gives "voice",
    // and other text gives "message". Renaming the entry in the box means changing this comparison
    // too.
    const QString sendType =
        m_sendType->currentText() == QStringLiteral("语音") ? QStringLiteral("voice") : QStringLiteral("message");
    // The button's caption is also the countdown's only state: showtime() reads the number back
    // from it on each tick. It therefore has to be set before the timer starts.
    m_getRandomcode->setText(QString::number(kCountdownSeconds));
    m_getRandomcode->setEnabled(false);
    qvtimer.start();

    try {
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["utel"] = toStd(m_utel->text());
        body["sendtype"] = toStd(sendType);
        const nlohmann::ordered_json answer =
            CQvHttp::post_json(globalconst().text(QStringLiteral("SSO_RANDOMCODES_URL")), body);
        // A refusal by the service is shown at the number field, while an exception is passed to
        // reportServiceError(). In both cases the countdown goes on, so the button stays disabled
        // for the full minute.
        if (resultCode(answer) != qvresult::kSuccess)
            showMessage(QStringLiteral("获取失败"), m_utel);
    } catch (const std::exception &e) {
        reportServiceError(e);
    }
}

void CLogin::showtime()
{
    bool isNumber = false;
    const int left = m_getRandomcode->text().toInt(&isNumber) - 1;
    // This must precede the test below: a caption that is no number parses as 0, giving -1, and
    // would otherwise count as a finished countdown.
    if (!isNumber)
        return;
    // From 60 the first tick shows 59, and the sixtieth reaches 0, which restores the caption and
    // enables the button again.
    if (left <= 0) {
        qvtimer.stop();
        m_getRandomcode->setText(QStringLiteral("获取验证码"));
        m_getRandomcode->setEnabled(true);
    } else {
        m_getRandomcode->setText(QString::number(left));
    }
}

void CLogin::openUrl() { qvdialogs::openWebPage(QString::fromLatin1(kDownloadPage)); }

void CLogin::quit() { qvdialogs::quitProgram(); }
