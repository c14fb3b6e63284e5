#pragma once

#include "controller/meeting/interface/cmtc.h"

#include <QString>
#include <QWidget>

class MeetingOptionsPanel;
class QCheckBox;
class QComboBox;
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

    [[nodiscard]] QString chosenAccountId() const { return m_accid; }
    [[nodiscard]] QString chosenAccountName() const { return m_accname; }
    [[nodiscard]] const DialInList &chosenDialIns() const;

    // The controls, for the meetings form's tests and screenshots.
    [[nodiscard]] QPushButton *accountButton() const { return m_account; }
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
    void onAccountClicked();
    void addMeetingNumberRows(QVBoxLayout *rows, QWidget *content);
    void onAdvancedToggled(bool shown);
    void copyMeetingId();
    // The steps of start() after the account check; false on a refusal
    // (already shown).
    bool createAndEnter();

    QComboBox *m_type = nullptr;
    QPushButton *m_account = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_copy = nullptr;
    MeetingOptionsPanel *m_options = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;

    QString m_accid;
    QString m_accname;
};
