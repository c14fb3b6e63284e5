/*
 * Keeps two linked combo boxes filled from background requests. The constructor fetches the
 * provinces; once they are listed, and after each later change of province, loadCities fetches the
 * matching cities. m_request numbers the city requests so that a late answer can be recognised,
 * and m_picked separates a user's choice from what the code selected.
 */
#include "regionselector.h"

#include "contactsui.h"
#include "interface/cregioninterface.h"

#include <QBoxLayout>
#include <QComboBox>

RegionSelector::RegionSelector(QWidget *parent)
    : QWidget(parent), m_provinces(new QComboBox(this)), m_cities(new QComboBox(this))
{
    setFixedSize(200, 80);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QComboBox *box : {m_provinces, m_cities}) {
        box->setFixedSize(200, 25);
        layout->addWidget(box);
    }
    // activated is emitted for a user's choice only, so filling the boxes from code leaves
    // m_picked false.
    connect(m_provinces, QOverload<int>::of(&QComboBox::activated), this, [this] { m_picked = true; });
    connect(m_cities, QOverload<int>::of(&QComboBox::activated), this, [this] { m_picked = true; });
    contactsui::runInBackground<std::optional<QVariantList>>(
        this, [] { return CRegionInterface::get_online_getProvince(); },
        [this](const std::optional<QVariantList> &provinces) {
            // The first item added becomes current and would start loadCities through
            // currentIndexChanged. With the signal blocked, the explicit call below is the only
            // one.
            const QSignalBlocker block(m_provinces);
            for (const QVariant &p : provinces.value_or(QVariantList())) {
                const QVariantMap map = p.toMap();
                m_provinces->addItem(map.value(QStringLiteral("name")).toString(),
                                     map.value(QStringLiteral("id")).toString());
            }
            loadCities();
        });
    connect(m_provinces, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RegionSelector::loadCities);
}

void RegionSelector::loadCities()
{
    // Emptied at once, so a city of the former province cannot be picked while the new list is on
    // its way.
    m_cities->clear();
    const QString province = m_provinces->currentData().toString();
    if (province.isEmpty())
        return;
    // If province A is request 1 and B then request 2, A's answer finds m_request at 2 and is
    // dropped, whichever arrives first.
    const int request = ++m_request;
    contactsui::runInBackground<std::optional<QVariantList>>(
        this, [province] { return CRegionInterface::get_online_getCitys(province); },
        [this, request](const std::optional<QVariantList> &cities) {
            if (request != m_request)
                return; // the province changed meanwhile
            m_cities->clear();
            for (const QVariant &c : cities.value_or(QVariantList())) {
                const QVariantMap map = c.toMap();
                m_cities->addItem(map.value(QStringLiteral("name")).toString(),
                                  map.value(QStringLiteral("id")).toString());
            }
            Q_EMIT citiesShown();
        });
}
