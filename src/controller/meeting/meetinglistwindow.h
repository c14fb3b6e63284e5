#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>

class QPushButton;
class RightPanePlaceholder;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// Pieces shared by the schedule window and the history window.
namespace meetinglist {

using Record = nlohmann::ordered_json;

// Looks that differ between the two windows.
struct Look {
    QString title;          // window title
    QString heading;        // heading above the tree
    bool scheduleHeading;   // centred 70 px below the top (else 12 px bold, indented 70 px)
    bool myleftContent;     // left content widget named and styled Myleft
    bool expandDates;       // date items expanded (history) or collapsed (schedule)
    QFont dateFont;         // font of the date items
    QString timeSuffix;     // " | 未开始" or " | 已结束"
    QString paneTitleStyle; // style of the pane's title label
    QString paneTextStyle;  // style of the pane's other labels
    QString panelStyle;     // style of the invitation panel's labels
};

// The row of the tree: title, time and meeting id, one above the other. It
// keeps its record (shared, so an edit saved elsewhere shows when clicked again).
class QVListView final : public QWidget {
    Q_OBJECT

public:
    QVListView(std::shared_ptr<Record> record, const QString &timeText, QWidget *parent = nullptr);

    [[nodiscard]] const std::shared_ptr<Record> &record() const { return m_record; }
    [[nodiscard]] QString timeText() const { return m_time->text(); }

private:
    std::shared_ptr<Record> m_record;
    QLabel *m_time = nullptr;
};

// The invitation panel of the detail pane: start line, meeting id line (left
// empty) and the invitation text with its line breaks restored.
class QVMeetIfo final : public QWidget {
    Q_OBJECT

public:
    explicit QVMeetIfo(const QString &labelStyle, QWidget *parent = nullptr);

    void setStartLine(const QString &text);
    void setInvitation(const QString &text);
    [[nodiscard]] QString invitation() const;

private:
    QLabel *m_start = nullptr;
    QLabel *m_meetId = nullptr;
    QLabel *m_call = nullptr;
};

// The invitation as the service sent it, with every backslash-and-n pair
// turned into a line break.
[[nodiscard]] QString invitationText(const QString &raw);

// "今天" for today's local date ("yyyy-MM-dd"), else the date itself.
[[nodiscard]] QString dateItemText(const QString &date);

} // namespace meetinglist

// The frame both list windows share: 1000 x 700, a date tree on the left and a
// detail pane, hidden until a row is clicked, on the right.
class CMeetingListWindow : public QWidget {
    Q_OBJECT

public:
    explicit CMeetingListWindow(const meetinglist::Look &look, QWidget *parent = nullptr);

    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }

protected:
    // A top-level date item reading "今天" or the date ("yyyy-MM-dd").
    QTreeWidgetItem *addDate(const QString &date);
    // Expands or collapses the date items as the look wants; after filling.
    void applyDateExpansion();
    // A row under `date` for the record.
    meetinglist::QVListView *addRow(QTreeWidgetItem *date, std::shared_ptr<meetinglist::Record> record,
                                    const QString &timeText);
    // Fills the shared part of the pane from a row and shows it.
    void fillPane(meetinglist::QVListView *row, const QString &startLine);
    // Shows or hides the detail pane; the list keeps its place either way.
    void showPane(bool shown);
    // The row of the selected item, or nullptr for a date item.
    [[nodiscard]] meetinglist::QVListView *rowOf(QTreeWidgetItem *item) const;

    virtual void rowClicked(meetinglist::QVListView *row) = 0;

    void copyInvitation();

    meetinglist::Look m_look;
    QTreeWidget *m_tree = nullptr;
    QScrollArea *m_rightArea = nullptr;
    QWidget *m_pane = nullptr;                      // the chosen meeting's details
    RightPanePlaceholder *m_placeholder = nullptr; // while none is chosen
    QLabel *m_paneTitle = nullptr;
    QLabel *m_paneTime = nullptr;
    QLabel *m_paneId = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_roomButton = nullptr;
    QPushButton *m_toggle = nullptr;
    meetinglist::QVMeetIfo *m_panel = nullptr;

private:
    void buildUi();
    void onItemClicked(QTreeWidgetItem *item);
    void togglePanel();
};
