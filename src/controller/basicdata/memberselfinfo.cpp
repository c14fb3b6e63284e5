/*
 * Lets the user edit a profile in steps that depend on each other. The constructor builds the form
 * and starts fetching the record, and showRecord fills the editors from it. submit fetches the
 * record once more, has changeAgainst compare it with the editors, and sends the differing fields
 * in a second background call. Birthday and region stand outside that comparison: the one is
 * measured against the date shown at opening, the other against whether the user picked anything.
 */
#include "memberselfinfo.h"

#include "avatarlabel.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "interface/cuserinterface.h"
#include "regionselector.h"
#include "view/elidedlabel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

namespace
{

// A code other than 1 or 2 reads as unknown, including the empty one of a record that did not
// load.
QString genderText(const QString &code)
{
    if (code == QLatin1String("1"))
        return QStringLiteral("男");
    if (code == QLatin1String("2"))
        return QStringLiteral("女");
    return QStringLiteral("未知");
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("info_name"));
    return label;
}

} // namespace

member_selfInfo::member_selfInfo(const QString &userId, QWidget *parent)
    : QWidget(parent), m_userId(userId), m_submit(new QPushButton(QStringLiteral("完成"), this)),
      m_desc(new QTextEdit(this)), m_name(new QLineEdit(this)), m_tel(new QLineEdit(this)),
      m_gender(new QComboBox(this)), m_birthday(new QDateEdit(this)), m_region(new RegionSelector(this)),
      m_headerBox(new QWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("qv_qwidget"));
    setWindowTitle(QStringLiteral("个人信息"));
    resize(400, 600);
    contactsui::applyStyle(this);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setEnabled(false); // until the record is here
    layout->addWidget(m_submit, 0, Qt::AlignRight);
    connect(m_submit, &QPushButton::clicked, this, &member_selfInfo::submit);

    auto *headerLayout = new QVBoxLayout(m_headerBox);
    headerLayout->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_headerBox, 0, Qt::AlignHCenter);

    QTableWidget *table = dialogparts::infoTable(9, this);
    m_desc->setObjectName(QStringLiteral("show_desc"));
    m_desc->setAcceptRichText(false);
    m_desc->setFixedSize(200, 50);
    for (QLineEdit *edit : {m_name, m_tel}) {
        edit->setObjectName(QStringLiteral("show_input"));
        edit->setFixedSize(200, 25);
    }
    m_gender->setObjectName(QStringLiteral("show_input"));
    m_birthday->setObjectName(QStringLiteral("show_input"));
    m_birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birthday->setCalendarPopup(true);
    const QDate today = QDate::currentDate();
    m_birthday->setDateRange(today.addDays(-10950), today.addDays(10950));
    m_birthday->setDate(today);
    // The baseline for changeAgainst: a date equal to this one counts as untouched.
    m_shownDate = today;
    // Rows 1, 4 and 8 of the nine are given no widgets here, which sets the signature, the name
    // and telephone number, and the remaining fields apart.
    const struct {
        int row;
        const char *text;
        QWidget *editor;
    } rows[] = {{0, "签名", m_desc},   {2, "姓名", m_name},     {3, "电话", m_tel},
                {5, "性别", m_gender}, {6, "生日", m_birthday}, {7, "地区", m_region}};
    for (const auto &r : rows) {
        table->setCellWidget(r.row, 0, caption(QString::fromUtf8(r.text), table));
        table->setCellWidget(r.row, 1, r.editor);
    }
    // These two rows hold the taller editors: the signature is fixed at 50 pixels and the region
    // selector at 80.
    table->setRowHeight(0, 50);
    table->setRowHeight(7, 80);
    dialogparts::fitTable(table);
    layout->addWidget(table, 0, Qt::AlignHCenter);

    contactsui::runInBackground<std::optional<QVariantMap>>(
        this, [userId] { return CUserInterface::get_online_userByID(userId); },
        [this](const std::optional<QVariantMap> &record) { showRecord(record); });
}

void member_selfInfo::showRecord(const std::optional<QVariantMap> &record)
{
    // A failed fetch is handled as an empty record, so the header and the gender choices are built
    // all the same.
    const QVariantMap r = record.value_or(QVariantMap());
    const QString name = r.value(QStringLiteral("username")).toString();
    auto *avatars = new ContactAvatars(this, 1);
    m_headerBox->layout()->addWidget(avatarlabel::make(name, r.value(QStringLiteral("avatar")).toString(), 66,
                                                       "header_big", "header_img_big", avatars, m_headerBox));
    QLabel *nameLabel = dialogparts::elided(name, m_headerBox);
    nameLabel->setMaximumWidth(260);
    m_headerBox->layout()->addWidget(nameLabel);
    m_desc->setPlainText(r.value(QStringLiteral("userdesc")).toString());
    m_name->setText(name);
    m_tel->setText(r.value(QStringLiteral("utel")).toString());
    const QString gender = r.value(QStringLiteral("gender")).toString();
    // The first entry becomes the current one and keeps the stored code as its data. An untouched
    // box therefore compares equal to the record, even when the code is empty or not among the
    // three below. For code 1 the box lists 男, 男, 女, 未知, and both 男 entries carry 1.
    m_gender->addItem(genderText(gender), gender);
    m_gender->addItem(QStringLiteral("男"), QStringLiteral("1"));
    m_gender->addItem(QStringLiteral("女"), QStringLiteral("2"));
    m_gender->addItem(QStringLiteral("未知"), QStringLiteral("3"));
    m_loaded = record.has_value();
    m_submit->setEnabled(m_loaded);
    Q_EMIT recordShown(m_loaded);
}

// Works only on the record passed in and the editors' current state, sending nothing itself. If
// the record holds the name A and the edit holds B, the result has username B; equal fields are
// left out, so an empty map means there is nothing to send.
QVariantMap member_selfInfo::changeAgainst(const QVariantMap &record) const
{
    QVariantMap change;
    // A key missing from the record reads as an empty string, so an absent field and an empty
    // editor count as equal.
    const auto differs = [&record](const char *key, const QString &value) {
        return record.value(QLatin1String(key)).toString() != value;
    };
    if (differs("userdesc", m_desc->toPlainText()))
        change.insert(QStringLiteral("userdesc"), m_desc->toPlainText());
    if (differs("username", m_name->text()))
        change.insert(QStringLiteral("username"), m_name->text());
    if (differs("utel", m_tel->text()))
        change.insert(QStringLiteral("utel"), m_tel->text());
    // The value is read under the key gender but sent under sex, so the two names must not be
    // unified on one side only.
    if (differs("gender", m_gender->currentData().toString()))
        change.insert(QStringLiteral("sex"), m_gender->currentData().toString());
    // The record carries no birthday: only a date the user set is sent.
    if (m_birthday->date() != m_shownDate)
        change.insert(QStringLiteral("birthday"), m_birthday->text());
    // Picking a province alone also sets picked(), so the city's id is checked too: while the city
    // box is empty, as it is during a load, no region is sent.
    if (m_region->picked() && !m_region->cities()->currentData().toString().isEmpty()) {
        change.insert(QStringLiteral("regionid"), m_region->cities()->currentData().toString());
        // The name sent is the province's text, one space and the city's text; of the ids only the
        // city's goes along.
        change.insert(QStringLiteral("regionname"),
                      m_region->provinces()->currentText() + QLatin1Char(' ') + m_region->cities()->currentText());
    }
    return change;
}

void member_selfInfo::submit()
{
    // Stays off while the requests run, so a second click cannot start another submission. The
    // failing paths turn it on again; the others close the window.
    m_submit->setEnabled(false);
    // A local copy, so that the worker lambda need not reach into the window through this.
    const QString userId = m_userId;
    contactsui::runInBackground<std::optional<QVariantMap>>(
        this, [userId] { return CUserInterface::get_online_userByID(userId); },
        [this](const std::optional<QVariantMap> &record) {
            if (!record) {
                contactsui::showToast(QStringLiteral("修改失败"), this);
                m_submit->setEnabled(true);
                Q_EMIT submitted(QStringLiteral("修改失败"));
                return;
            }
            const QVariantMap change = changeAgainst(*record);
            // No update request is made when nothing differs; the empty outcome tells listeners so
            // before the window closes.
            if (change.isEmpty()) {
                Q_EMIT submitted(QString());
                close();
                return;
            }
            // Started from the first request's result handler because the change can only be
            // worked out once the fresh record is there. The worker gets its own copy of the map.
            contactsui::runInBackground<std::optional<QString>>(
                this, [change] { return CUserInterface::update_online_userInfo(change); },
                [this](const std::optional<QString> &result) {
                    // No result at all and a text other than success both count as failure.
                    const bool ok = result && *result == QLatin1String("success");
                    const QString outcome = ok ? QStringLiteral("修改成功") : QStringLiteral("修改失败");
                    contactsui::showToast(outcome, this);
                    Q_EMIT submitted(outcome);
                    // The window is deleted on close, so the toast and the signal come first and
                    // close is the last step.
                    if (ok)
                        close();
                    else
                        m_submit->setEnabled(true);
                });
        });
}
