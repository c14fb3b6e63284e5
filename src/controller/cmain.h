#pragma once

#include <QWidget>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <future>

class QAbstractButton;
class QButtonGroup;
class NoticeCentre;
class QLabel;
class QVBoxLayout;

// The main window after sign-in: a top bar over one module form at a time.
// The registry switch MTC_ISZOOM chooses between the meetings-only layout
// (the built-in) and the four-module layout (the switch set to false).
class CMain final : public QWidget {
    Q_OBJECT
public:
    enum Tab { M = 0, C = 1, ME = 2, Y = 3 };

    explicit CMain(QWidget *parent = nullptr);
    ~CMain() override;

    // Shows the form of the tab, making it the first time; hides the others.
    void LoadContainer(int id);
    // Opens the client download page in the system's web browser.
    void openUrl();

    [[nodiscard]] bool isFourTabLayout() const { return m_fourTabs; }
    // The form of a tab, or nullptr before it was made.
    [[nodiscard]] QWidget *form(int id) const;
    [[nodiscard]] QAbstractButton *tabButton(int id) const;
    [[nodiscard]] NoticeCentre *notices() const { return m_notices; }

    // Whether the published version beats ours: a plain text comparison,
    // character by character, so "1.10" is older than "1.9".
    [[nodiscard]] static bool isNewerVersion(const QString &published, const QString &ours);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    using FormFactory = QWidget *(*)(QWidget *);
    struct TabEntry {
        QWidget *form = nullptr;
        FormFactory factory = nullptr;
    };

    void create_top();
    void mcenter();
    // Acts on the answer of the version check sent when the building began.
    void checkVersion(std::future<nlohmann::ordered_json> answered);
    void quit();

    bool m_fourTabs = false;
    QVBoxLayout *m_layout = nullptr;
    QButtonGroup *m_tabs = nullptr;
    QWidget *m_searchbox = nullptr;
    QLabel *m_header = nullptr;
    std::array<TabEntry, 4> m_tabTable{};
    NoticeCentre *m_notices = nullptr;
};
