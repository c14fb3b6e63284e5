#pragma once

#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;
class QRadioButton;

// A balance in fen as yuan with two decimals: 5 -> "0.05", 12345 -> "123.45",
// -5 -> "-0.05".
[[nodiscard]] QString formatMoney(qint64 fen);

// One billing account in the account picker: name, balance, edition and, on
// demand, its capacities. The name is looked up at the service (organisation
// name for an enterprise account id, user name for a personal one).
class QVMeetIfo final : public QWidget {
    Q_OBJECT

public:
    explicit QVMeetIfo(const nlohmann::ordered_json &account, QWidget *parent = nullptr);

    [[nodiscard]] QString aid() const { return m_aid; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] bool isEnterprise() const { return m_enterprise; }
    [[nodiscard]] QRadioButton *radio() const { return m_radio; }
    [[nodiscard]] QWidget *detailsPanel() const { return m_details; }

private:
    void toggleDetails();
    void openTopUp();

    QString m_aid;
    QString m_name;
    bool m_enterprise = false;
    QRadioButton *m_radio = nullptr;
    QPushButton *m_topUp = nullptr;
    QWidget *m_details = nullptr;
};
