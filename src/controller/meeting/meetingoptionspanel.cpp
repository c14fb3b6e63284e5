/*
 * Builds the form rows for a meeting's options and converts between those controls and a
 * MeetingOptions value. The constructor lays out password, video, audio and advanced rows in that
 * order, then wires the buttons, so each control exists before it is connected. User clicks go
 * through the on...Clicked handlers, while setOptions changes the controls directly and must not
 * set those handlers off. The dial-in countries have no control showing them here: the list sits
 * in m_dialIns between the picker, setOptions and options.
 */
#include "meetingoptionspanel.h"

#include "controller/meeting/cfindcountry.h"
#include "controller/meeting/formrows.h"
#include "view/iconbuttonname.h"
#include "view/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

void addGap(QHBoxLayout *row, int gap)
{
    // A gap of 0, the default in the look, adds no spacer item at all.
    if (gap > 0)
        row->addSpacing(gap);
}

} // namespace

MeetingOptionsPanel::MeetingOptionsPanel(const MeetingOptionsLook &look, QWidget *parent)
    : QWidget(parent), m_look(look)
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(m_look.rowSpacing);
    buildPassword(rows);
    // The hook is optional, and calling an empty std::function would throw. It runs here because
    // rows are appended in call order, which puts the window's own rows between password and
    // video.
    if (m_look.afterPassword)
        m_look.afterPassword(rows);
    buildVideo(rows);
    buildAudio(rows);
    buildAdvanced(rows);

    // The signal is clicked, not toggled: setChecked never emits clicked, so filling the form from
    // setOptions does not run the handler that empties the password field.
    connect(m_pwdBox, &QCheckBox::clicked, this, &MeetingOptionsPanel::onPasswordBoxClicked);
    connect(m_advanced, &QPushButton::clicked, this, &MeetingOptionsPanel::onAdvancedClicked);
    connect(m_dialIn, &QPushButton::clicked, this, &MeetingOptionsPanel::onDialInClicked);
}

void MeetingOptionsPanel::addCaption(QVBoxLayout *rows, const QString &text) const
{
    QHBoxLayout *row = indentedRow(rows, m_look.indent);
    row->addWidget(m_look.caption(text));
    row->addStretch();
}

void MeetingOptionsPanel::buildPassword(QVBoxLayout *rows)
{
    addCaption(rows, m_look.passwordCaption);

    m_pwdBox = new QCheckBox(QStringLiteral("设置会议密码"), this);
    m_pwd = new QLineEdit(this);
    m_pwd->setEchoMode(QLineEdit::Password);
    m_pwd->setPlaceholderText(QStringLiteral("密码（不超过15位数字）"));
    m_pwd->setMaxLength(15);
    // Digits only, at least one. An empty field counts as unfinished rather than wrong, so the
    // user can still delete everything typed.
    m_pwd->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_pwd));
    m_pwd->setFixedHeight(36);
    // The field starts hidden to match the unticked box. options() reads this hidden state too, so
    // the two must change together.
    m_pwd->hide();
    QHBoxLayout *row = indentedRow(rows, m_look.indent);
    row->addWidget(m_pwdBox);
    addGap(row, m_look.passwordGap);
    row->addWidget(m_pwd);
    row->addStretch();
}

void MeetingOptionsPanel::buildVideo(QVBoxLayout *rows)
{
    addCaption(rows, QStringLiteral("视频"));

    QHBoxLayout *row = indentedRow(rows, m_look.indent);
    // Adds one label with its on/off buttons and stores the buttons through the pointer
    // references, so each call fills a different pair of members. "On" is the starting choice.
    const auto pair = [&](const QString &who, QRadioButton *&on, QRadioButton *&off) {
        row->addWidget(new QLabel(who, this));
        on = new QRadioButton(QStringLiteral("打开"), this);
        off = new QRadioButton(QStringLiteral("关闭"), this);
        on->setChecked(true);
        // All radio buttons here share the panel as parent, and Qt makes ungrouped siblings
        // exclude one another. Without a group for each pair, choosing the members' video would
        // untick the host's.
        auto *group = new QButtonGroup(this);
        group->addButton(on);
        group->addButton(off);
        row->addWidget(on);
        row->addWidget(off);
    };
    pair(QStringLiteral("主持人"), m_hostOn, m_hostOff);
    addGap(row, m_look.videoGap);
    pair(m_look.memberCaption, m_memberOn, m_memberOff);
    row->addStretch();
}

void MeetingOptionsPanel::buildAudio(QVBoxLayout *rows)
{
    addCaption(rows, QStringLiteral("音频"));

    QHBoxLayout *row = indentedRow(rows, m_look.indent);
    m_phone = new QRadioButton(QStringLiteral("电话"), this);
    m_computer = new QRadioButton(QStringLiteral("电脑音频"), this);
    m_both = new QRadioButton(QStringLiteral("电话和电脑音频"), this);
    // Matches options(), which reports Both when neither of the other two buttons is ticked.
    m_both->setChecked(true);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *radio : {m_phone, m_computer, m_both}) {
        group->addButton(radio);
        row->addWidget(radio);
    }
    m_dialIn = new QPushButton(this);
    m_dialIn->setObjectName(QStringLiteral("cl_country"));
    m_dialIn->setFixedSize(100, 24);
    nameIconButton(m_dialIn, QStringLiteral("添加拨入国家/地区"));
    addGap(row, m_look.dialInGap);
    row->addWidget(m_dialIn);
    row->addStretch();
}

void MeetingOptionsPanel::buildAdvanced(QVBoxLayout *rows)
{
    m_advanced = new QPushButton(QStringLiteral("高级选项"), this);
    QHBoxLayout *buttonRow = indentedRow(rows, m_look.advancedIndent);
    buttonRow->addWidget(m_advanced);
    buttonRow->addStretch();

    m_advancedPanel = new QWidget(this);
    m_mute = new QCheckBox(QStringLiteral("加入会议时静音"), m_advancedPanel);
    m_record = new QCheckBox(QStringLiteral("自动录制会议"), m_advancedPanel);
    // The indent is applied once in either shape: side by side it is the panel's own left margin,
    // stacked it comes from the indented row around a panel without margins.
    if (m_look.advancedSideBySide) {
        auto *panel = new QHBoxLayout(m_advancedPanel);
        panel->setContentsMargins(m_look.indent, 0, 0, 0);
        panel->addWidget(m_mute);
        addGap(panel, m_look.advancedGap);
        panel->addWidget(m_record);
        panel->addStretch();
        rows->addWidget(m_advancedPanel);
    } else {
        auto *panel = new QVBoxLayout(m_advancedPanel);
        panel->setContentsMargins(0, 0, 0, 0);
        panel->addWidget(m_mute);
        panel->addWidget(m_record);
        QHBoxLayout *row = indentedRow(rows, m_look.indent);
        row->addWidget(m_advancedPanel);
        row->addStretch();
    }
    // A hidden widget takes no room in the layout. The explicit hide also makes isHidden() true,
    // so the first press of the advanced button opens the panel.
    m_advancedPanel->hide();
}

MeetingOptions MeetingOptionsPanel::options() const
{
    MeetingOptions options;
    options.hostVideo = m_hostOn->isChecked();
    options.memberVideo = m_memberOn->isChecked();
    options.audio = m_phone->isChecked()      ? MeetingOptions::Audio::Phone
                    : m_computer->isChecked() ? MeetingOptions::Audio::Computer
                                              : MeetingOptions::Audio::Both;
    options.dialIns = m_dialIns;
    // isVisibleTo(this) asks whether the field would show if the panel did, so the password is
    // still read while the window itself is not on screen, where isVisible() would be false.
    if (m_pwdBox->isChecked() && m_pwd->isVisibleTo(this))
        options.password = m_pwd->text();
    options.muteOnEntry = m_mute->isChecked();
    options.autoRecord = m_record->isChecked();
    return options;
}

// Ticking one radio button of a group unticks the others, so only the chosen one is set. The rest
// of the value replaces what the controls held before, dial-in countries included.
void MeetingOptionsPanel::setOptions(const MeetingOptions &options)
{
    (options.hostVideo ? m_hostOn : m_hostOff)->setChecked(true);
    (options.memberVideo ? m_memberOn : m_memberOff)->setChecked(true);
    switch (options.audio) {
    case MeetingOptions::Audio::Phone:
        m_phone->setChecked(true);
        break;
    case MeetingOptions::Audio::Computer:
        m_computer->setChecked(true);
        break;
    case MeetingOptions::Audio::Both:
        m_both->setChecked(true);
        break;
    }
    m_dialIns = options.dialIns;
    // An empty password counts as none here: the box is unticked and the field hidden, so a
    // following options() leaves the password unset.
    const bool hasPassword = options.password.has_value() && !options.password->isEmpty();
    m_pwd->setText(hasPassword ? *options.password : QString());
    m_pwdBox->setChecked(hasPassword);
    m_pwd->setVisible(hasPassword);
    m_mute->setChecked(options.muteOnEntry);
    m_record->setChecked(options.autoRecord);
    // Opens the advanced panel so that a ticked option is not out of sight. With both off, the
    // panel stays as it was.
    if (options.muteOnEntry || options.autoRecord)
        setAdvancedShown(true);
}

// Clears on ticking and unticking alike, so digits typed earlier do not come back when the box is
// ticked again.
void MeetingOptionsPanel::onPasswordBoxClicked()
{
    m_pwd->clear();
    m_pwd->setVisible(m_pwdBox->isChecked());
}

void MeetingOptionsPanel::onAdvancedClicked()
{
    // Every press starts the advanced options afresh.
    m_mute->setChecked(false);
    m_record->setChecked(false);
    // Shown becomes hidden and the reverse. The boxes are reset first because options() reads them
    // even while the panel is hidden, and a closed panel would otherwise still report them.
    setAdvancedShown(m_advancedPanel->isHidden());
}

void MeetingOptionsPanel::setAdvancedShown(bool shown)
{
    m_advancedPanel->setVisible(shown);
    // Sent on each call, from a click or from setOptions, even when the panel was already in that
    // state.
    Q_EMIT advancedToggled(shown);
}

void MeetingOptionsPanel::onDialInClicked()
{
    // A new picker is made for each press. Its choice replaces the whole dial-in list, and until
    // it reports one the old list stays.
    auto *picker = new CFindCountry(window());
    connect(picker, &CFindCountry::countriesChosen, this, &MeetingOptionsPanel::setDialIns);
    windowplacement::showCentredOn(picker, this);
}
