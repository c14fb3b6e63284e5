#pragma once

#include "controller/meeting/cfindcountry.h"

#include <QDateTime>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class MeetingAccountChoice;
class MeetingOptionsPanel;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTextEdit;
class QTimeEdit;
class QWidget;

// The reservation form "预约会议": books a meeting for later on the user's
// personal meeting number, or, after editReservation(), changes a stored
// reservation. Top-level window, deletes itself when closed.
class CReservationsMeeting final : public QWidget {
    Q_OBJECT

public:
    using Record = nlohmann::ordered_json;

    explicit CReservationsMeeting(QWidget *parent = nullptr);

    // Switches to edit mode for `record` and fills the form from it. The form
    // works on a copy; the caller's record takes the saved values only once
    // the service has accepted the change (then saved() is sent).
    void editReservation(const std::shared_ptr<Record> &record);

    // Index of the duration item pre-selected for a stored length in minutes:
    // the first item whose minutes m satisfy previous < minutes <= m, the
    // last item ("5小时") when none does.
    [[nodiscard]] static int durationIndexFor(qint64 minutes);

    // The start typed into the date and time fields, read in the zone of the
    // zone box (the computer's zone until a zone was chosen). Invalid when the
    // fields do not parse.
    [[nodiscard]] QDateTime typedStart() const;

Q_SIGNALS:
    // Sent whenever the window closes.
    void closed();
    // Sent after an edit was stored at the service.
    void saved();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void onZoneChanged(int index);
    void onStartClicked();
    // Fills `body` with the values that booking and saving share; false when
    // the start cannot be read (already reported).
    bool collectCommon(Record &body) const;
    void createReservation(const Record &common);
    void saveEdit(const Record &common);
    void fillFromRecord(const Record &record);

    QTextEdit *m_title = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QComboBox *m_duration = nullptr;
    QComboBox *m_zone = nullptr;
    MeetingAccountChoice *m_accountChoice = nullptr;
    MeetingOptionsPanel *m_options = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;

    // The zone the fields are read in; empty until the user picks one.
    QByteArray m_zoneId;
    // The user chose a zone in the box (an edit starts in China time).
    bool m_zoneChosen = false;

    bool m_edit = false;
    std::shared_ptr<Record> m_editTarget; // the caller's record
    Record m_editCopy;                    // what the form edits and sends
};
