#pragma once

#include "controller/meeting/interface/cmtc.h"

#include <QString>
#include <QWidget>

class MeetingAccountChoice;
class MeetingOptionsPanel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "建立即时会议": starts a meeting at once on the user's personal meeting
// number. It creates the meeting at the service, lets the user in as host and
// asks the meetings form to enter it through the engine, then hides itself.
// Deletes itself when closed.
class CRightNowCreateMeeting final : public QWidget
{
    Q_OBJECT

public:
    explicit CRightNowCreateMeeting(QWidget *parent = nullptr);

    [[nodiscard]] QString chosenAccountId() const;
    [[nodiscard]] QString chosenAccountName() const;
    [[nodiscard]] const DialInList &chosenDialIns() const;

    // The controls, for the meetings form's tests and screenshots.
    [[nodiscard]] QPushButton *accountButton() const;
    [[nodiscard]] QCheckBox *passwordBox() const;
    [[nodiscard]] QLineEdit *passwordEdit() const;
    [[nodiscard]] QLineEdit *meetingNumberEdit() const { return m_number; }
    [[nodiscard]] QPushButton *startButton() const { return m_start; }
    [[nodiscard]] QPushButton *advancedButton() const;
    [[nodiscard]] QWidget *advancedPanel() const;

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
    void addMeetingNumberRows(QVBoxLayout *rows, QWidget *content);
    void onAdvancedToggled(bool shown);
    void copyMeetingId();
    // The steps of start() after the account check; false on a refusal
    // (already shown).
    bool createAndEnter();

    MeetingAccountChoice *m_accountChoice = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_copy = nullptr;
    MeetingOptionsPanel *m_options = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;
};
