/*
 * Builds a two-pane picker: a searchable column of check boxes on the left, the countries picked
 * so far on the right. The constructor lays out both panes and then fills the left one from the
 * service. From there the check boxes drive everything: a toggle changes m_chosen, the matching
 * row on the right and the counter together, and a row's remove button works by unticking its box.
 * The confirm button emits m_chosen and closes the window.
 */
#include "cfindcountry.h"

#include "controller/meeting/interface/fmeetinterface.h"
#include "controller/meeting/meetingboxes.h"
#include "lib/jsonwriter.h"
#include "view/dialogkeys.h"
#include "view/iconbuttonname.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The parts after # match object names set in the constructor, so renaming a widget there drops
// its style. The image paths are relative and resolve against the working directory.
const char kStyle[] =
    "QWidget{font-family:'微软雅黑';font-size:12px;}"
    "QCheckBox::indicator:unchecked{image:url(resources/icon/checkbox-unactive14_14.png);}"
    "QCheckBox::indicator:checked{image:url(resources/icon/checkbox-active14_14.png);}"
    "QScrollArea{border:none;background-color:#FFFFFF;}"
    "QLineEdit#country_search{border:1px solid gray;border-radius:8px;}"
    "QLabel#country_greyed{color:gray;}";

// Makes the content widget of a scroll area and hands its layout back through the reference
// parameter. The widget has no parent yet; QScrollArea::setWidget takes ownership of it. Top
// alignment keeps a short list from spreading over the full height.
QWidget *whiteContent(QVBoxLayout *&layout, const QString &name = {})
{
    auto *w = new QWidget;
    if (!name.isEmpty())
        w->setObjectName(name);
    meetingboxes::paintWhite(w);
    layout = new QVBoxLayout(w);
    layout->setAlignment(Qt::AlignTop);
    return w;
}

} // namespace

CFindCountry::CFindCountry(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_findcontry"));
    meetingboxes::makeTopLevel(this);
    resize(400, 338);
    setWindowTitle(QString(17, QLatin1Char(' ')) + QStringLiteral("添加拨入国家/地区"));
    dialogkeys::closeOnEscape(this);
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setStyleSheet(QString::fromUtf8(kStyle));
    meetingboxes::paintWhite(this);

    auto *v = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    v->addLayout(panes);

    auto *leftArea = new QScrollArea;
    leftArea->setWidgetResizable(true);
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *left = whiteContent(m_leftList, QStringLiteral("Myleft"));
    left->setStyleSheet(QString::fromUtf8(fMeetInterface::Myleft));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("country_search"));
    m_search->setFixedSize(150, 30);
    m_search->setPlaceholderText(QStringLiteral("国家/地区"));
    m_search->addAction(QIcon(QStringLiteral("resources/icon/search16_16.png")), QLineEdit::LeadingPosition);
    m_leftList->addWidget(m_search);
    leftArea->setWidget(left);
    panes->addWidget(leftArea);

    auto *rightArea = new QScrollArea;
    rightArea->setWidgetResizable(true);
    rightArea->setFrameShape(QFrame::NoFrame);
    QWidget *right = whiteContent(m_rightList);
    auto *header = new QHBoxLayout;
    auto *chosenLabel = new QLabel(QStringLiteral("已选择"));
    chosenLabel->setObjectName(QStringLiteral("country_greyed"));
    // Starts at 1 because China, shown below as a disabled field, counts as chosen although
    // m_chosen is empty.
    m_count = new QLabel(QStringLiteral("1"));
    m_count->setObjectName(QStringLiteral("country_count"));
    m_count->setStyleSheet(QStringLiteral("color:gray;"));
    header->addWidget(chosenLabel);
    header->addWidget(m_count);
    header->addStretch();
    m_rightList->addLayout(header);
    auto *china = new QLineEdit;
    china->setPlaceholderText(QStringLiteral("中国"));
    china->setEnabled(false);
    m_rightList->addWidget(china);
    rightArea->setWidget(right);
    panes->addWidget(rightArea);

    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setFixedSize(120, 30);
    cancel->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#FFFFFF;border:1px groove gray;border-radius:10px;}"));
    auto *ok = new QPushButton(QStringLiteral("确定"));
    ok->setFixedSize(120, 30);
    ok->setStyleSheet(QStringLiteral(
        "QPushButton{color:#FFFFFF;background-color:#00A0FF;border:none;border-radius:10px;}"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addSpacing(20);
    buttons->addWidget(ok);
    buttons->addStretch();
    v->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // The signal goes out before close(), while the window and the m_chosen it refers to still
    // exist.
    connect(ok, &QPushButton::clicked, this, [this] {
        Q_EMIT countriesChosen(m_chosen);
        close();
    });
    connect(m_search, &QLineEdit::textChanged, this, &CFindCountry::filterBoxes);

    loadCountries();
}

// Adds one box per entry of each group's "list". A group whose list is missing or is not an array
// is skipped. An exception ends the loading and is reported, but boxes added before it stay
// usable.
void CFindCountry::loadCountries()
{
    try {
        const ServiceJson answer = CMTC::getspnumberinvitelist(CMTC::currentUserText("id"));
        for (const ServiceJson &group : dataList(answer)) {
            const auto list = group.find("list");
            if (list == group.end() || !list->is_array())
                continue;
            for (const ServiceJson &entry : *list)
                addCountryBox(memberTextOr(entry, "country"), memberTextOr(entry, "country_en"));
        }
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
}

// The box itself carries both names: its text is the display name, its object name the English
// one. Toggling and filtering read them back from there, so the object name must not be changed
// for styling.
void CFindCountry::addCountryBox(const QString &country, const QString &countryEn)
{
    auto *box = new QCheckBox(country);
    box->setObjectName(countryEn);
    m_leftList->addWidget(box);
    m_boxes.append(box);
    connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { onBoxToggled(box, checked); });
}

// Ticking adds the country to m_chosen and a row to the right pane; unticking undoes both through
// removeChoice(). Ticking Japan as the first country, for example, appends one entry, adds a row
// named "chosen_Japan" and moves the counter from 1 to 2.
void CFindCountry::onBoxToggled(QCheckBox *box, bool checked)
{
    const QString countryEn = box->objectName();
    if (!checked) {
        removeChoice(countryEn);
        return;
    }
    m_chosen.append({box->text(), countryEn});

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("chosen_") + countryEn);
    // This property is the key by which removeChoice() finds the row again.
    row->setProperty("country_en", countryEn);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(box->text()));
    h->addStretch();
    auto *remove = new QPushButton;
    remove->setObjectName(QStringLiteral("country_remove"));
    remove->setFixedSize(16, 16);
    nameIconButton(remove, QStringLiteral("移除") + box->text());
    remove->setStyleSheet(
        QStringLiteral("QPushButton{border:none;image:url(resources/icon/close-unactive16_16.png);}"));
    h->addWidget(remove);
    m_rightList->addWidget(row);
    // Unticking the box fires toggled, which runs removeChoice(), so box, list and row cannot
    // drift apart. Calling removeChoice() directly would leave the box ticked.
    connect(remove, &QPushButton::clicked, this, [this, box] { box->setChecked(false); });
    updateCount();
}

void CFindCountry::removeChoice(const QString &countryEn)
{
    for (int i = 0; i < m_chosen.size(); ++i) {
        if (m_chosen[i].country_en == countryEn) {
            m_chosen.removeAt(i);
            break;
        }
    }
    // The rows are children of the scroll area's content, not of this window, so the search has to
    // be the recursive one that findChildren does by default.
    for (QWidget *row : findChildren<QWidget *>()) {
        if (row->property("country_en").toString() == countryEn) {
            // The row lives on until the event loop handles deleteLater(), which lets its remove
            // button finish the click that led here. Clearing the key keeps a later call from
            // matching the dying row, and hiding it closes the gap at once.
            row->setProperty("country_en", QVariant());
            row->hide();
            row->deleteLater();
        }
    }
    updateCount();
}

// Changes visibility only: a ticked box that is filtered out stays ticked and stays in m_chosen.
// Text made of nothing but spaces trims to empty and shows every box.
void CFindCountry::filterBoxes(const QString &text)
{
    // Both names are searched, so "日" and "jap" find Japan alike.
    const QString needle = text.trimmed();
    for (QCheckBox *box : m_boxes) {
        box->setVisible(needle.isEmpty() || box->text().contains(needle, Qt::CaseInsensitive)
                        || box->objectName().contains(needle, Qt::CaseInsensitive));
    }
}

// Adds one for China, which is not in m_chosen: two ticked countries show as 3.
void CFindCountry::updateCount() { m_count->setText(QString::number(m_chosen.size() + 1)); }
