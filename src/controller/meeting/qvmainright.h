#pragma once

#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>

class QLabel;
class QPushButton;
class QVCommonUIMenu00;

// One reservation of the chosen day in the meetings form: title, start and
// end, a start button and a menu (copy invitation, edit, delete).
class QVMainRight final : public QWidget {
    Q_OBJECT

public:
    using Record = nlohmann::ordered_json;

    // `record` is a reservation that already carries starttime_tmp and
    // enddate_tmp. Asks the service for the reservation's members (they
    // travel back with a later edit); throws std::exception when that fails,
    // which ends the day-list refresh.
    explicit QVMainRight(const Record &record, QWidget *parent = nullptr);
    ~QVMainRight() override;

    [[nodiscard]] const Record &record() const { return *m_record; }
    [[nodiscard]] QVCommonUIMenu00 *menu() const;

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
};
