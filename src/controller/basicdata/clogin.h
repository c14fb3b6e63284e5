#pragma once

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
class SignInTask;

// The sign-in window: telephone number and password (or a one-time code sent
// by text message or voice call). A successful sign-in stores the session,
// runs the first synchronisation and opens the main window. Both run off the
// GUI thread: the window keeps painting and says what it is doing, and the
// whole sign-in gives up after its time limit.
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
    void show_main();
    void openUrl();

    // The sign-in body for the fields as they are now.
    [[nodiscard]] nlohmann::ordered_json loginBody() const;

    QTimer qvtimer;

    // The style a field found wrong keeps for the rest of the window's life.
    static const char *const kErrorStyle;

    // Whether a sign-in is under way (the window waits for its outcome).
    [[nodiscard]] bool isSigningIn() const { return !m_task.isNull(); }
    // The limit of a whole sign-in, first synchronisation included (120 s).
    static void setSignInLimit(std::chrono::milliseconds limit);

private:
    void buildFields();
    void buildLinks();
    // Enter in one of the fields.
    void submitFromKeyboard();
    void showMessage(const QString &text, QLineEdit *wrongField = nullptr);
    void signInRefused(qint64 code);
    void signInEnded();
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
    QTimer m_signInLimit;
};
