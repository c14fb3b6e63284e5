#pragma once

#include "controller/meeting/meetinglistwindow.h"

// The history window "会议历史": the user's past meetings by date with a
// detail pane. Top-level window, deletes itself when closed.
class CMeetingHistory final : public CMeetingListWindow {
    Q_OBJECT

public:
    // Asks the service for the history, then makes and shows the window. When
    // the request fails the failure is printed and no window is made: nullptr.
    static CMeetingHistory *open(QWidget *parent = nullptr);

    // A window over an answer already at hand (the envelope of the history
    // request); a result other than 0 leaves the tree empty. Not shown yet.
    explicit CMeetingHistory(const nlohmann::ordered_json &answer, QWidget *parent = nullptr);

protected:
    void rowClicked(meetinglist::QVListView *row) override;

private:
    // Once hidden, "开始" and "编辑" stay hidden while the window lives.
    bool m_actionsHidden = false;
};
