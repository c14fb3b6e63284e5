#pragma once

#include "controller/meeting/formrows.h"

#include <QWidget>

class QComboBox;
class QPushButton;

// Where a window puts the account choice's two rows (the captions "会议类型"
// and "会议帐户", then the type box and the account button): its own indent,
// spacing, captions and gaps, so the rows look as the rest of that window.
struct MeetingAccountLook : MeetingRowsLook {
    int columnGap = 0;     // between the type column and the account column
    int accountHeight = 0; // the account button's height; 0 keeps its own
    // What the window adds at the end of the captions row, after its stretch.
    std::function<void(QHBoxLayout *)> captionsEnd;
};

// The meeting type and the billing account, as the instant meeting window and
// the reservation form both offer them: the type box with its single item
// "视频会议" and the account button, which opens the account picker. The
// chosen account is what the picker last confirmed; pressing the button again
// forgets it first, so a cancelled picker leaves no account chosen whatever
// the button still shows.
class MeetingAccountChoice final : public QWidget
{
    Q_OBJECT

public:
    explicit MeetingAccountChoice(const MeetingAccountLook &look, QWidget *parent = nullptr);

    [[nodiscard]] QString accountId() const { return m_accid; }
    [[nodiscard]] QString accountName() const { return m_accname; }
    // The chosen account; a non-empty name also becomes the button's text.
    void setAccount(const QString &accid, const QString &accname);

    // True when an account is chosen; otherwise says "请选择会议帐户!" in a box
    // over the window and gives false.
    [[nodiscard]] bool requireAccount();

    [[nodiscard]] QComboBox *typeBox() const { return m_type; }
    [[nodiscard]] QPushButton *accountButton() const { return m_account; }

private:
    void onAccountClicked();

    QComboBox *m_type = nullptr;
    QPushButton *m_account = nullptr;
    QString m_accid;
    QString m_accname;
};
