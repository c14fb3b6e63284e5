#pragma once

#include <QPointer>
#include <QWidget>

class CBusyIndicator;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "加入会议": takes a meeting number and a display name, looks the meeting up
// at the service and hands the join to the meetings form. Deletes itself
// when closed.
class CJoinmeeting final : public QWidget
{
    Q_OBJECT

public:
    explicit CJoinmeeting(QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *meetingNumberEdit() const { return m_number; }
    [[nodiscard]] QLineEdit *userNameEdit() const { return m_name; }
    [[nodiscard]] QCheckBox *microphoneOffBox() const { return m_micOff; }
    [[nodiscard]] QCheckBox *cameraOffBox() const { return m_cameraOff; }
    [[nodiscard]] QString message() const;

    // Back to a usable dialog after a join that could not go on (the engine
    // could not be used): shown, enabled, no animation, `message` displayed.
    void restore(const QString &message);

public Q_SLOTS:
    // "加入": checks the entries, looks the meeting up and, for a meeting that
    // may be joined, sends joinRequested. Then the dialog stays disabled until
    // the meetings form hides it.
    void join();

Q_SIGNALS:
    // The meeting's password is never handed to the client; the form only
    // learns whether one is needed. Audio true: enter with the microphone
    // off; video true: enter with the camera on.
    void joinRequested(const QString &userName, const QString &meetingNumber, bool needsPassword, bool audio,
                       bool video);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setMessage(const QString &text);
    void setBusy(bool busy);

    QLabel *m_message = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_micOff = nullptr;
    QCheckBox *m_cameraOff = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_join = nullptr;
    CBusyIndicator *m_busy = nullptr;
    QPointer<QWidget> m_focusBeforeBusy;
};
