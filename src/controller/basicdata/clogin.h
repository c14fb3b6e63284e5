#pragma once

#include "controller/basicdata/signintask.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in window: telephone number and password (or a one-time code sent
// by text message or voice call). A successful sign-in stores the session and
// runs the first synchronisation, then the window says so (signedIn) and its
// owner opens the main window. Both run off the GUI thread: the window keeps
// painting and says what it is doing, and the whole sign-in gives up after its
// time limit. At start it may instead follow the refresh of a remembered
// session, busy until that ends.
class CLogin final : public QWidget {
    Q_OBJECT
public:
    explicit CLogin(QWidget *parent = nullptr);

    void show_passwordlogin();
    void show_randomlogin();
    void login_server();
    void get_randomcode();
    void showtime();
    void t_change();
    void set_login_const(const nlohmann::ordered_json &answer);
    void openUrl();

    // Follows the refresh of the remembered session (a task made with
    // SignInTask::resumeRememberedSession, started or not): busy meanwhile,
    // with the telephone number shown and nothing to edit; afterwards
    // signedIn, or the window says what failed and waits for the user.
    void resumeSession(SignInTask *task);

    // The sign-in body for the fields as they are now.
    [[nodiscard]] nlohmann::ordered_json loginBody() const;

    QTimer qvtimer;

    // The style a field found wrong keeps for the rest of the window's life.
    static const char *const kErrorStyle;

    // Whether a sign-in is under way (the window waits for its outcome).
    [[nodiscard]] bool isSigningIn() const { return !m_task.isNull(); }
    // The limit of a whole sign-in, first synchronisation included (120 s).
    static void setSignInLimit(std::chrono::milliseconds limit);
    // Now plus that limit.
    [[nodiscard]] static std::chrono::steady_clock::time_point signInDeadline();

Q_SIGNALS:
    // A sign-in (typed in, or the remembered session's) is done: the session
    // is stored and the contacts synchronised. The window's owner opens the
    // main window and closes this one.
    void signedIn();
    // The remembered session could not be resumed; the window says why and
    // waits for the user.
    void resumeFailed();

private:
    void buildFields();
    void buildLinks();
    // Enter in one of the fields.
    void submitFromKeyboard();
    void showMessage(const QString &text, QLineEdit *wrongField = nullptr);
    void follow(SignInTask *task);
    void setResuming(bool resuming);
    void signInRefused(qint64 code);
    void signInFailed(SignInTask::Failure why);
    bool signInEnded();
    void showResumeFailure(const QString &text);
    void signInTimedOut();
    void answerUpgrade();
    void quit();

    QLabel *m_logo = nullptr;
    QLabel *m_tip = nullptr;
    QLineEdit *m_utel = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_randomcode = nullptr;
    QPushButton *m_getRandomcode = nullptr;
    QComboBox *m_sendType = nullptr;
    QLabel *m_forgetLink = nullptr;
    QPushButton *m_login = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QLabel *m_registerLink = nullptr;
    QPointer<SignInTask> m_task;
    bool m_resuming = false;
    QTimer m_signInLimit;
};
