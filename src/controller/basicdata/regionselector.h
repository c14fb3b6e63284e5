#pragma once

#include <QWidget>

class QComboBox;

// Province above city: the lower box always lists the cities of the province
// shown. Regions are fetched in the background; a failure leaves the boxes empty.
class RegionSelector final : public QWidget {
    Q_OBJECT
public:
    explicit RegionSelector(QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *provinces() const { return m_provinces; }
    [[nodiscard]] QComboBox *cities() const { return m_cities; }
    // Whether the user picked a province or a city (rather than what was shown at first).
    [[nodiscard]] bool picked() const { return m_picked; }

Q_SIGNALS:
    // The cities of the province shown are listed.
    void citiesShown();

private:
    void loadCities();

    QComboBox *m_provinces;
    QComboBox *m_cities;
    bool m_picked = false;
    int m_request = 0;
};
