#pragma once

#include "controller/meeting/interface/cmtc.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "建立即时会议": starts a meeting at once on the user's personal meeting
// number. It creates the meeting at the service, lets the user in as host and
// asks the meetings form to enter it through the engine, then hides itself.
// Deletes itself when closed.
class CRightNowCreateMeeting final : public QWidget
{
    Q_OBJECT

public:
    explicit CRightNowCreateMeeting(QWidget *parent = nullptr);

    [[nodiscard]] QString chosenAccountId() const { return m_accid; }
    [[nodiscard]] QString chosenAccountName() const { return m_accname; }
    [[nodiscard]] const DialInList &chosenDialIns() const { return m_dialIns; }

    // The controls, for the meetings form's tests and screenshots.
    [[nodiscard]] QPushButton *accountButton() const { return m_account; }
    [[nodiscard]] QCheckBox *passwordBox() const { return m_pwdBox; }
    [[nodiscard]] QLineEdit *passwordEdit() const { return m_pwd; }
    [[nodiscard]] QLineEdit *meetingNumberEdit() const { return m_number; }
    [[nodiscard]] QPushButton *startButton() const { return m_start; }
    [[nodiscard]] QPushButton *advancedButton() const { return m_advanced; }
    [[nodiscard]] QWidget *advancedPanel() const { return m_advancedPanel; }

public Q_SLOTS:
    // The result of the account picker.
    void setAccount(const QString &accid, const QString &accname);
    // The result of the dial-in picker.
    void setDialIns(const DialInList &countries);
    // "开始".
    void start();

Q_SIGNALS:
    void closed();
    // Audio true: enter with the microphone off; video true: camera on.
    void joinRequested(const QString &meetingNumber, const QString &meetingPassword, const QString &email,
                       const QString &enginePassword, const QString &userName, bool audio, bool video);
    void waitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    QWidget *buildRows();
    void onAccountClicked();
    void onDialInClicked();
    void onPasswordBoxClicked();
    void onAdvancedClicked();
    void copyMeetingId();
    // The steps of start() after the account check; false on a refusal
    // (already shown).
    bool createAndEnter();

    QComboBox *m_type = nullptr;
    QPushButton *m_account = nullptr;
    QCheckBox *m_pwdBox = nullptr;
    QLineEdit *m_pwd = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_copy = nullptr;
    QRadioButton *m_hostOn = nullptr;
    QRadioButton *m_hostOff = nullptr;
    QRadioButton *m_memberOn = nullptr;
    QRadioButton *m_memberOff = nullptr;
    QRadioButton *m_phone = nullptr;
    QRadioButton *m_computer = nullptr;
    QRadioButton *m_both = nullptr;
    QPushButton *m_dialIn = nullptr;
    QPushButton *m_advanced = nullptr;
    QWidget *m_advancedPanel = nullptr;
    QCheckBox *m_mute = nullptr;
    QCheckBox *m_record = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;

    QString m_accid;
    QString m_accname;
    DialInList m_dialIns;
};
