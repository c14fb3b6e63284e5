#pragma once

#include <QWidget>

#include <memory>

class CBusyIndicator;
class Ui_fMeetingpwd;

// Asks for the password of a meeting that has one, lets the user in at the
// service and hands the join to the meetings form, as host (engine account)
// or as guest. Deletes itself when closed.
class CMeetingpwd final : public QWidget
{
    Q_OBJECT

public:
    explicit CMeetingpwd(QWidget *parent = nullptr);
    ~CMeetingpwd() override;

    // Audio true: enter with the microphone off; video true: camera on.
    void pinit(const QString &userName, const QString &meetingNumber, bool audio, bool video);

    [[nodiscard]] const Ui_fMeetingpwd &ui() const { return *m_ui; }
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool messageIsRed() const { return m_red; }

    // Back to a usable dialog after a join that could not go on.
    void restore(const QString &message);

public Q_SLOTS:
    // "确认".
    void confirm();

Q_SIGNALS:
    void hostJoinRequested(const QString &meetingNumber, const QString &meetingPassword, const QString &email,
                           const QString &enginePassword, const QString &userName, bool audio, bool video);
    void guestJoinRequested(const QString &meetingNumber, const QString &meetingPassword, const QString &userName,
                            bool audio, bool video);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setMessage(const QString &text, bool red);
    void setBusy(bool busy);

    std::unique_ptr<Ui_fMeetingpwd> m_ui;
    CBusyIndicator *m_busy = nullptr;
    bool m_red = false;

    QString m_userName;
    QString m_meetingNumber;
    bool m_audio = false;
    bool m_video = true;
};
