#pragma once

#include "controller/meeting/meetinglistwindow.h"

// The schedule window "会议日程": all of the user's reservations by date, with
// a detail pane to start, edit, copy or delete one. Top-level window, deletes
// itself when closed.
class CReservationHistory final : public CMeetingListWindow {
    Q_OBJECT

public:
    explicit CReservationHistory(QWidget *parent = nullptr);

Q_SIGNALS:
    // Audio true: enter with the microphone off; video true: camera on.
    void joinRequested(const QString &confid, const QString &password, const QString &email,
                       const QString &enginePassword, const QString &username, bool audio, bool video);
    void waitRequested();

protected:
    void rowClicked(meetinglist::QVListView *row) override;

private:
    void loadReservations();
    void startMeeting();
    void editReservation();
    void deleteReservation();

    meetinglist::QVListView *m_current = nullptr;
};
