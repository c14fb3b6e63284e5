#pragma once

#include "controller/meeting/formrows.h"
#include "controller/meeting/interface/meetingoptions.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// Where a window puts the options panel's rows: its own indent, spacing,
// captions and gaps, so the panel looks as the rest of that window. Object
// names, sizes and styles of single controls are set by the window through
// the panel's accessors.
// The caption makes the section captions ("视频", "音频" …).
struct MeetingOptionsLook : MeetingRowsLook {
    QString passwordCaption;
    QString memberCaption; // before the members' video buttons
    int passwordGap = 0;   // between the password box and field
    int videoGap = 0;      // between the host's and the members' buttons
    int dialInGap = 0;     // before the dial-in button
    int advancedIndent = 0;
    // The advanced options side by side (with this gap) or one under the other.
    bool advancedSideBySide = false;
    int advancedGap = 0;
    // Rows the window wants between the password and the video rows.
    std::function<void(QVBoxLayout *)> afterPassword;
};

// The meeting options as the instant meeting window and the reservation form
// both offer them: password, video of host and members, audio with the
// dial-in countries, and the advanced options (mute on entry, recording).
// It shows and edits a MeetingOptions value.
class MeetingOptionsPanel final : public QWidget {
    Q_OBJECT

public:
    explicit MeetingOptionsPanel(const MeetingOptionsLook &look, QWidget *parent = nullptr);

    // What the controls show. The password is set only while its box is
    // ticked and its field shown (then even an empty one).
    [[nodiscard]] MeetingOptions options() const;
    void setOptions(const MeetingOptions &options);

    [[nodiscard]] const DialInList &dialIns() const { return m_dialIns; }
    void setDialIns(const DialInList &countries) { m_dialIns = countries; }

    [[nodiscard]] QCheckBox *passwordBox() const { return m_pwdBox; }
    [[nodiscard]] QLineEdit *passwordEdit() const { return m_pwd; }
    [[nodiscard]] QRadioButton *hostOn() const { return m_hostOn; }
    [[nodiscard]] QRadioButton *hostOff() const { return m_hostOff; }
    [[nodiscard]] QRadioButton *memberOn() const { return m_memberOn; }
    [[nodiscard]] QRadioButton *memberOff() const { return m_memberOff; }
    [[nodiscard]] QPushButton *dialInButton() const { return m_dialIn; }
    [[nodiscard]] QPushButton *advancedButton() const { return m_advanced; }
    [[nodiscard]] QWidget *advancedPanel() const { return m_advancedPanel; }
    [[nodiscard]] QCheckBox *muteBox() const { return m_mute; }
    [[nodiscard]] QCheckBox *recordBox() const { return m_record; }

Q_SIGNALS:
    // The advanced options were shown or hidden.
    void advancedToggled(bool shown);

private:
    void addCaption(QVBoxLayout *rows, const QString &text) const;
    void buildPassword(QVBoxLayout *rows);
    void buildVideo(QVBoxLayout *rows);
    void buildAudio(QVBoxLayout *rows);
    void buildAdvanced(QVBoxLayout *rows);
    void onPasswordBoxClicked();
    void onAdvancedClicked();
    void onDialInClicked();
    void setAdvancedShown(bool shown);

    MeetingOptionsLook m_look;
    QCheckBox *m_pwdBox = nullptr;
    QLineEdit *m_pwd = nullptr;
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
    DialInList m_dialIns;
};
