/*
 * Shows one billing account as a small panel and lays out its money. The constructor does nearly
 * all the work: it reads the account's JSON, asks the service for the name and for the signed-in
 * user's id, and builds the visible lines plus a hidden details panel. After that only two buttons
 * act: one folds the details in and out, the other opens the top-up page. Members missing from the
 * record or lookups that fail leave texts blank or buttons hidden.
 */
#include "qvmeetifo.h"

#include "controller/meeting/interface/cmtc.h"
#include "lib/jsonwriter.h"
#include "view/iconbuttonname.h"
#include "view/qvdialogs.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Where the service's web site takes account top-ups.
const char kTopUpPage[] = "pay/recharge";

// Compares the member's text, so exactly "1" counts as yes and other texts, such as "true" or
// "01", count as no.
bool isOne(const ServiceJson &record, const char *member)
{
    return memberTextOr(record, member) == QLatin1String("1");
}

// One line of the details panel: caption indented 70 px, value at the right.
void addDetail(QVBoxLayout *panel, const QString &caption, const QString &value)
{
    // The row is made without a parent: addLayout() hands it to the panel, which then owns it
    // together with its two labels.
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addSpacing(70);
    h->addWidget(new QLabel(caption));
    h->addStretch();
    h->addWidget(new QLabel(value));
    panel->addLayout(h);
}

} // namespace

QString formatMoney(qint64 fen)
{
    // The sign stays in front; the digits are laid out as yuan and fen.
    const bool negative = fen < 0;
    // The sign is taken off first so that only digits are counted below. One or two digits need a
    // leading zero yuan, as in 50 -> "0.50"; from three on the last two are the fen, so -250 gives
    // "250", then "2.50", then "-2.50".
    const QString digits = QString::number(negative ? -fen : fen);
    QString yuan;
    if (digits.size() == 1)
        yuan = QStringLiteral("0.0") + digits;
    else if (digits.size() == 2)
        yuan = QStringLiteral("0.") + digits;
    else
        yuan = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    return negative ? QLatin1Char('-') + yuan : yuan;
}

QVMeetIfo::QVMeetIfo(const nlohmann::ordered_json &account, QWidget *parent) : QWidget(parent)
{
    m_aid = memberTextOr(account, "aid");
    m_enterprise = isOne(account, "is_bc");
    // The kind of id decides which lookup is used, not is_bc: that member only sets m_enterprise
    // and, through it, the edition text.
    const AccountName looked = CMTC::isEnterpriseAccount(m_aid) ? CMTC::getorgs(m_aid) : CMTC::getusers(m_aid);
    m_name = looked.name;

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 8);

    auto *top = new QHBoxLayout;
    m_radio = new QRadioButton(m_name);
    m_radio->setObjectName(QStringLiteral("acc_radio"));
    m_topUp = new QPushButton;
    m_topUp->setObjectName(QStringLiteral("acc_topup"));
    m_topUp->setFixedSize(40, 20);
    nameIconButton(m_topUp, QStringLiteral("充值"));
    m_topUp->setStyleSheet(
        QStringLiteral("QPushButton{border:none;background-image:url(resources/icon/btn-charging40_20.png);}"));
    // When the id cannot be read, me stays empty and the top-up button stays hidden. The isEmpty()
    // test below matters then: an account without an id would otherwise equal the empty me and
    // show the button.
    QString me;
    try {
        me = CMTC::currentUserText("id");
    } catch (const std::exception &error) {
        reportServiceError(error);
    }
    m_topUp->setVisible(!m_aid.isEmpty() && m_aid == me);
    top->addWidget(m_radio);
    top->addStretch();
    top->addWidget(m_topUp);
    v->addLayout(top);

    auto *second = new QHBoxLayout;
    bool moneyKnown = false;
    qint64 money = 0;
    {
        // An integer is read directly, anything else through its text. Text that is no number sets
        // moneyKnown to false, and the amount is then left blank instead of reading as 0.00.
        const auto it = account.find("money");
        if (it != account.end() && it->is_number_integer()) {
            money = it->get<qint64>();
            moneyKnown = true;
        } else {
            money = memberTextOr(account, "money").toLongLong(&moneyKnown);
        }
    }
    auto *balance = new QLabel(QStringLiteral("帐户余额 ￥%1").arg(moneyKnown ? formatMoney(money) : QString()));
    balance->setObjectName(QStringLiteral("acc_balance"));
    auto *edition = new QLabel(m_enterprise ? QStringLiteral("会议类型 企业版") : QStringLiteral("会议类型 无"));
    edition->setObjectName(QStringLiteral("acc_edition"));
    second->addWidget(balance);
    second->addStretch();
    second->addWidget(edition);
    v->addLayout(second);

    auto *detailsButton = new QPushButton(QIcon(QStringLiteral("resources/icon/checkbox-active14_14.png")),
                                          QStringLiteral("帐户详情"));
    detailsButton->setObjectName(QStringLiteral("acc_details"));
    detailsButton->setFixedSize(100, 30);
    detailsButton->setStyleSheet(QStringLiteral("QPushButton{background-color:#FFFFFF;border:none;}"));
    auto *third = new QHBoxLayout;
    third->addWidget(detailsButton);
    third->addStretch();
    v->addLayout(third);

    m_details = new QWidget;
    m_details->setObjectName(QStringLiteral("acc_panel"));
    auto *panel = new QVBoxLayout(m_details);
    panel->setContentsMargins(0, 0, 0, 0);
    const QString parties = QStringLiteral("方");
    addDetail(panel, QStringLiteral("视频会议"), memberTextOr(account, "v") + parties);
    addDetail(panel, QStringLiteral("音频会议"), memberTextOr(account, "a") + parties);
    addDetail(panel, QStringLiteral("其他会议"), memberTextOr(account, "b") + parties);
    addDetail(panel, QStringLiteral("是否允许国内电话"), isOne(account, "is_gn") ? QStringLiteral("是") : QStringLiteral("否"));
    addDetail(panel, QStringLiteral("是否允许国际电话"), isOne(account, "is_gw") ? QStringLiteral("是") : QStringLiteral("否"));
    m_details->hide();
    v->addWidget(m_details);

    connect(detailsButton, &QPushButton::clicked, this, &QVMeetIfo::toggleDetails);
    connect(m_topUp, &QPushButton::clicked, this, &QVMeetIfo::openTopUp);
}

// isHidden() tells whether the panel itself was hidden, whatever its parents do, so the toggle
// also works while the window around it is not shown.
void QVMeetIfo::toggleDetails() { m_details->setVisible(m_details->isHidden()); }

void QVMeetIfo::openTopUp() { qvdialogs::openWebPage(QString::fromLatin1(kTopUpPage)); }
