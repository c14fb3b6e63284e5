#pragma once

#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>

class QLabel;
class QPushButton;
class QVCommonUIMenu00;

// One reservation of the chosen day in the meetings form: title, start and
// end, a start button and a menu (copy invitation, edit, delete). A row is
// light: built from the list answer alone, with no request and no style sheet
// of its own (kRowStyle goes on the list that holds the rows); its menu is
// made when first opened. A long list makes its rows' content only as they
// come into view (Content::WhenInView, then ensureBuilt()).
class QVMainRight final : public QWidget
{
    Q_OBJECT

public:
    using Record = nlohmann::ordered_json;

    enum class Content { Now, WhenInView };

    // `record` is a reservation that already carries starttime_tmp and
    // enddate_tmp. `me` is the signed-in user's id (asked for when null).
    explicit QVMainRight(const Record &record, QWidget *parent = nullptr, const QString &me = QString(),
                         Content content = Content::Now);
    ~QVMainRight() override;

    [[nodiscard]] const Record &record() const { return *m_record; }
    // Makes the labels and buttons of a row made WhenInView (once).
    void ensureBuilt();
    [[nodiscard]] bool isBuilt() const { return m_startButton != nullptr; }
    // The row's menu, made on first use.
    [[nodiscard]] QVCommonUIMenu00 *menu();

    // The style sheet of a list of rows, for every row at once.
    static const char *const kRowStyle;

    // The members travel back with a later edit of the reservation: only a row
    // of the user's own that has not got them yet needs them.
    [[nodiscard]] bool needsMembers() const;
    [[nodiscard]] QString seqid() const;
    void setMembers(const Record &members);
    // The reservation's members from the service (any thread); throws std::exception on failure.
    [[nodiscard]] static Record fetchMembers(const QString &seqid);

Q_SIGNALS:
    // Audio true: enter with the microphone off; video true: camera on.
    void joinRequested(const QString &confid, const QString &password, const QString &email,
                       const QString &enginePassword, const QString &username, bool audio, bool video);
    void waitRequested();
    // The day list should be rebuilt (an edit was saved).
    void refreshRequested();

private:
    void showMenu();
    void startMeeting();
    void copyInvitation();
    void editReservation();
    void deleteReservation();

    std::shared_ptr<Record> m_record;
    QPushButton *m_menuButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QVCommonUIMenu00 *m_menu = nullptr;
    bool m_mine = false;
};
