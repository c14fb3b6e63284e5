#pragma once

#include <QWidget>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVCommonUIMenu01;

// The catalogue of standard, style-sheet-named widgets. Forms make one and
// move the widgets they need into their own layouts; the catalogue itself is
// never shown.
class QVCommonUIMainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit QVCommonUIMainWindow(QWidget *parent = nullptr);

    // Single widgets of the catalogue, made alone for a form that needs only
    // them: the whole catalogue costs far more than one of its widgets.
    struct SearchBox {
        QWidget *box;
        QPushButton *button;
        QLineEdit *field;
    };
    [[nodiscard]] static QLabel *makeHeader33(QWidget *parent);
    [[nodiscard]] static SearchBox makeSearchbox(QWidget *parent);
    [[nodiscard]] static QPushButton *makeRefreshButton(QWidget *parent);

    // Area 1: buttons.
    [[nodiscard]] QPushButton *Btn00() const { return m_btn00; }
    [[nodiscard]] QPushButton *Btn01() const { return m_btn01; }
    [[nodiscard]] QPushButton *Btn02() const { return m_btn02; }
    [[nodiscard]] QPushButton *BtnC() const { return m_btnC; }
    [[nodiscard]] QGroupBox *GBox() const { return m_gbox; }
    [[nodiscard]] QRadioButton *BtnS_l() const { return m_btnSl; }
    [[nodiscard]] QRadioButton *BtnS_r() const { return m_btnSr; }
    // Area 2: menus.
    [[nodiscard]] QPushButton *menuButton() const { return m_menuButton; }
    [[nodiscard]] QVCommonUIMenu01 *menu01() const { return m_menu01; }
    // Area 3: headers and the search box.
    [[nodiscard]] QLabel *header51() const { return m_header51; }
    [[nodiscard]] QLabel *header33() const { return m_header33; }
    [[nodiscard]] QWidget *searchbox() const { return m_searchbox; }
    [[nodiscard]] QPushButton *searchbt() const { return m_searchbt; }
    [[nodiscard]] QLineEdit *searchq() const { return m_searchq; }
    // Area 4: the empty right pane.
    [[nodiscard]] QGroupBox *rightdefault() const { return m_rightdefault; }
    [[nodiscard]] QLabel *rd_top() const { return m_rdTop; }
    [[nodiscard]] QLabel *rightdefaultText() const { return m_rdText; }
    // Area 5: small tool buttons.
    [[nodiscard]] QPushButton *common_left_menu_btn() const { return m_leftMenu; }
    [[nodiscard]] QPushButton *common_refresh_btn() const { return m_refresh; }
    [[nodiscard]] QPushButton *common_add_btn() const { return m_add; }

private:
    void buildButtons(QBoxLayout *area);
    void buildMenus(QBoxLayout *area);
    void buildOthers(QBoxLayout *area);
    void buildRightPane(QBoxLayout *area);
    void buildTools(QBoxLayout *area);

    QPushButton *m_btn00 = nullptr;
    QPushButton *m_btn01 = nullptr;
    QPushButton *m_btn02 = nullptr;
    QPushButton *m_btnC = nullptr;
    QGroupBox *m_gbox = nullptr;
    QRadioButton *m_btnSl = nullptr;
    QRadioButton *m_btnSr = nullptr;
    QPushButton *m_menuButton = nullptr;
    QVCommonUIMenu01 *m_menu01 = nullptr;
    QLabel *m_header51 = nullptr;
    QLabel *m_header33 = nullptr;
    QWidget *m_searchbox = nullptr;
    QPushButton *m_searchbt = nullptr;
    QLineEdit *m_searchq = nullptr;
    QGroupBox *m_rightdefault = nullptr;
    QLabel *m_rdTop = nullptr;
    QLabel *m_rdText = nullptr;
    QPushButton *m_leftMenu = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_add = nullptr;
};
