#pragma once

#include "controller/meeting/interface/cmtc.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The dial-in country picker "添加拨入国家/地区": one check box per country
// that has dial-in numbers; "确定" hands the ticked ones to the opener.
// Top-level window, deletes itself when closed.
class CFindCountry final : public QWidget {
    Q_OBJECT

public:
    explicit CFindCountry(QWidget *parent = nullptr);

    [[nodiscard]] const DialInList &chosen() const { return m_chosen; }

Q_SIGNALS:
    // Sent by "确定" only, with the countries in the order they were ticked
    // (China is implied and never listed); cancelling or closing sends nothing.
    void countriesChosen(const DialInList &countries);

private:
    void loadCountries();
    void addCountryBox(const QString &country, const QString &countryEn);
    void onBoxToggled(QCheckBox *box, bool checked);
    void removeChoice(const QString &countryEn);
    void filterBoxes(const QString &text);
    void updateCount();

    QVBoxLayout *m_leftList = nullptr;
    QVBoxLayout *m_rightList = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QList<QCheckBox *> m_boxes;
    DialInList m_chosen;
};
