/*
 * Shows the details of one friend or one group and carries out the friend actions offered there
 * and in the contacts tree. For a friend, buildFriend fills the card from the stored record and
 * showUserRecord adds two values when the online record arrives. For a group, buildGroup puts the
 * data of each member into a grid item; makeCell turns items into cells on demand, and a click
 * leads to openMember. The static actions need no pane: they take an id and an anchor widget, run
 * a write or open a window, and report by toast.
 */
#include "ugrpright.h"

#include "avatarlabel.h"
#include "base/globalconst.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "deletefriend.h"
#include "dialogparts.h"
#include "interface/cfriendinterface.h"
#include "interface/cgroupinterface.h"
#include "interface/cgroupmemberinterface.h"
#include "interface/cuserinterface.h"
#include "membercard.h"
#include "memberselfinfo.h"
#include "ufriendwindow.h"
#include "uselect.h"
#include "view/checkableicon.h"
#include "view/elidedlabel.h"
#include "view/headerlabel.h"
#include "view/iconbuttonname.h"
#include "view/qvcommonuimenu.h"
#include "view/windowplacement.h"
#include "viewportrows.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtMath>

#include <tuple>

namespace
{

// Used for the number of rows as well as for the place of each member, so the two cannot drift
// apart.
constexpr int kGridColumns = 6;

QLabel *plainLabel(const QString &text, const char *objectName, QWidget *parent)
{
    return dialogparts::plain(text, parent, objectName);
}

// openMember compares this with a cell's user id to recognise the user's own cell.
QString ownId()
{
    return globalconst().textOr(QStringLiteral("CURRENT_USER_USERID"));
}

// The pictures of the card's checkable tool buttons: grey, blue when chosen.
QIcon toolIcon(const char *name)
{
    // Gives a path prefix such as "./resources/icon/call-audio-", relative to the working
    // directory, which checkableIcon completes. The 24 matches the icon size set on the buttons.
    return checkableIcon(QStringLiteral("./resources/icon/%1-").arg(QString::fromLatin1(name)), 24);
}

// A member cell: the 51-pixel avatar or badge above the name. Releasing the
// left button on either opens the member.
class MemberCell final : public QWidget
{
public:
    MemberCell(const QString &name, std::function<void()> open, QWidget *parent)
        : QWidget(parent), m_open(std::move(open))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        // The initial is the starting state; it stays for as long as no picture is set.
        m_header = plainLabel(qvheader::initialOf(name), "header51", this);
        m_header->setAlignment(Qt::AlignCenter);
        m_header->setFixedSize(51, 51);
        m_name = plainLabel(contactsui::cut(name, 4, 3), "", this);
        m_name->setMaximumWidth(51);
        m_name->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_header, 0, Qt::AlignHCenter);
        layout->addWidget(m_name, 0, Qt::AlignHCenter);
        // The labels receive the mouse events, not the cell, so the cell watches both. A click on
        // the empty space around them does not pass through the filter and opens nothing.
        m_header->installEventFilter(this);
        m_name->installEventFilter(this);
    }
    void setPicture(const QPixmap &round)
    {
        // A null pixmap is ignored, since setting it would clear the initial and leave the header
        // blank. A real one replaces the text.
        if (!round.isNull())
            m_header->setPixmap(round);
    }
    [[nodiscard]] QLabel *header() const { return m_header; }
    [[nodiscard]] QLabel *name() const { return m_name; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested before the cast, which is valid only for mouse events. Without a
        // handler in m_open the event takes its normal way.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_open) {
            m_open();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
    QLabel *m_header;
    QLabel *m_name;
};

} // namespace

// A null `avatars` makes the pane create its own as a child, which goes with it; one passed in
// stays with its owner and must outlive the pane. A kind other than "friend" and "group" leaves
// the pane empty, as happens when showRow is given another sort of row.
UGrpRight::UGrpRight(const QString &id, const QString &kind, ContactAvatars *avatars, QWidget *parent)
    : QWidget(parent), m_id(id), m_kind(kind), m_avatars(avatars ? avatars : new ContactAvatars(this))
{
    resize(640, 647);
    setObjectName(QStringLiteral("qv_qwidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    if (kind == QLatin1String("friend"))
        buildFriend();
    else if (kind == QLatin1String("group"))
        buildGroup();
}

// Needs m_table to exist. The value must come from dialogparts::elided, because showUserRecord
// casts the widgets of column 1 to ElidedLabel.
void UGrpRight::setCell(int row, const QString &caption, const QString &value)
{
    m_table->setCellWidget(row, 0, plainLabel(caption, "info_name", m_table));
    m_table->setCellWidget(row, 1, dialogparts::elided(value, m_table, "info_value"));
}

// Builds the friend card in one pass from the stored record, so it is complete without the network
// except for region and signature. If the friend is not stored, m_friend stays empty, all its
// fields read as empty text, and the online query is skipped for want of a user id.
void UGrpRight::buildFriend()
{
    // The cast holds because the constructor installs a QVBoxLayout before it calls the build
    // methods.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const auto found = CFriendInterface::get_native_friendByID(m_id, QStringLiteral("id"));
    if (found)
        m_friend = *found;
    const QString fuserid = m_friend.value(QStringLiteral("fuserid")).toString();
    const QString name = m_friend.value(QStringLiteral("username")).toString();

    auto *top = new QHBoxLayout;
    top->setAlignment(Qt::AlignRight);
    // The box shows a star (filled when starred) beside its word.
    m_star = new QCheckBox(QStringLiteral("星标"), this);
    m_star->setObjectName(QStringLiteral("userstar"));
    m_star->setToolTip(QStringLiteral("星标好友"));
    // The stored state first, then the connection: showing it writes nothing.
    m_star->setChecked(m_friend.value(QStringLiteral("userstar")).toString() == QLatin1String("1"));
    connect(m_star, &QCheckBox::toggled, this, &UGrpRight::starToggled);
    auto *menu = new QPushButton(this);
    menu->setObjectName(QStringLiteral("funcBtn"));
    nameIconButton(menu, QStringLiteral("更多操作"));
    menu->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_star);
    top->addSpacing(20);
    top->addWidget(menu);
    top->addSpacing(20);
    layout->addLayout(top);
    const QString friendshipId = m_id;
    connect(menu, &QPushButton::clicked, this, [this, menu, friendshipId, fuserid] {
        // Read at each click, not when the card is built, and captured by value, so the caption
        // and the action of one popup always agree.
        const bool blacklisted = m_friend.value(QStringLiteral("blacklist")).toString() == QLatin1String("1");
        // An entry may run after another row has replaced this pane, so the actions hold a guarded
        // pointer instead of `this`.
        QPointer<UGrpRight> self(this);
        // The height 152 is 30 for each of the five entries plus 2, the same sum as in
        // UGrpMainForm::showMenu; another entry needs 30 more. Captions and actions are matched by
        // position.
        auto *popup = new QVCommonUIMenu00(
            std::nullopt, 152, -645, 30, menu,
            {QStringLiteral("设置备注和标签"), QStringLiteral("推荐给朋友"), QStringLiteral("查找聊天记录"),
             blacklisted ? QStringLiteral("移出黑名单") : QStringLiteral("加入黑名单"), QStringLiteral("删除好友")},
            {[self, friendshipId] { updateFriendInfo(friendshipId, self); },
             [self, fuserid] { recommondTo(fuserid, self); }, nullptr,
             [self, fuserid, blacklisted] {
                 if (blacklisted)
                     removeBlackList(fuserid, self);
                 else
                     addBlackList(fuserid, self);
                 if (self)
                     self->m_friend.insert(QStringLiteral("blacklist"),
                                           blacklisted ? QStringLiteral("0") : QStringLiteral("1"));
             },
             [self, friendshipId] { deleteFriendOf(friendshipId, self); }});
        // No member keeps the popup, so it has to delete itself when it closes.
        popup->setAttribute(Qt::WA_DeleteOnClose);
    });

    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    column->setAlignment(Qt::AlignHCenter);
    column->addWidget(avatarlabel::make(name, m_friend.value(QStringLiteral("avatar")).toString(), 66, "header_big",
                                        "header_img_big", m_avatars, this),
                      0, Qt::AlignHCenter);
    QLabel *nameLabel = dialogparts::elided(name, this);
    nameLabel->setMaximumWidth(260);
    nameLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(nameLabel, 0, Qt::AlignHCenter);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(10);
    tools->setAlignment(Qt::AlignCenter);
    // A button group is exclusive by default: choosing one tool releases the other, and none is
    // chosen at the start.
    auto *exclusive = new QButtonGroup(this);
    for (const auto &[object, text, picture] :
         {std::tuple{"audio", "语音", "call-audio"}, std::tuple{"video", "视频", "call-video"},
          std::tuple{"msg", "消息", "chat-msg"}}) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QString::fromLatin1(object));
        tool->setText(QString::fromUtf8(text));
        tool->setIcon(toolIcon(picture));
        tool->setIconSize(QSize(24, 24));
        tool->setCheckable(true);
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        exclusive->addButton(tool);
        tools->addWidget(tool);
    }
    column->addLayout(tools);
    layout->addLayout(column);

    // The row numbers are fixed: showUserRecord writes to rows 1 and 5, which are left blank here.
    // Moving a row means changing both methods.
    m_table = dialogparts::infoTable(6, this);
    setCell(0, QStringLiteral("电话"), m_friend.value(QStringLiteral("utel")).toString());
    setCell(1, QStringLiteral("地区"), QString());
    setCell(2, QString(), QString());
    setCell(3, QStringLiteral("标签"),
            contactsui::cut(m_friend.value(QStringLiteral("label")).toStringList().join(QLatin1Char(',')), 14, 13));
    setCell(4, QStringLiteral("描述"),
            contactsui::cut(m_friend.value(QStringLiteral("describe")).toMap().value(QStringLiteral("txt")).toString(),
                            15, 14));
    m_table->cellWidget(4, 0)->setMaximumWidth(60);
    setCell(5, QStringLiteral("个性签名"), QString());
    dialogparts::fitTable(m_table);
    layout->addWidget(m_table, 0, Qt::AlignHCenter);

    // Without a user id there is nobody to ask for. m_userShown is set here as well, so it means
    // that no answer is awaited any more, not that one came.
    if (fuserid.isEmpty()) {
        m_userShown = true;
        return;
    }
    // The fetch captures only the id and touches no widget. The labels are changed in the second
    // callback alone, when the record is there.
    contactsui::runInBackground<std::optional<QVariantMap>>(
        this, [fuserid] { return CUserInterface::get_online_userByID(fuserid); },
        [this](const std::optional<QVariantMap> &record) { showUserRecord(record); });
}

void UGrpRight::showUserRecord(const std::optional<QVariantMap> &record)
{
    // Set before the check, so a failed query also ends the wait; the two cells then stay blank.
    m_userShown = true;
    if (!record)
        return;
    static_cast<ElidedLabel *>(m_table->cellWidget(1, 1))
        ->setFullText(record->value(QStringLiteral("regionname")).toString());
    static_cast<ElidedLabel *>(m_table->cellWidget(5, 1))
        ->setFullText(contactsui::cut(record->value(QStringLiteral("userdesc")).toString(), 15, 14));
}

// The box has already changed when this runs, so the new state is written afterwards and taken
// back if the write fails.
void UGrpRight::starToggled(bool checked)
{
    const QString fuserid = m_friend.value(QStringLiteral("fuserid")).toString();
    if (userStar(fuserid, checked ? 1 : 0, this))
        return;
    // The box goes back to what is stored.
    const QSignalBlocker block(m_star);
    m_star->setChecked(!checked);
}

// Only 1 sets the star; any other state clears it. The return value lets starToggled undo its box,
// while the row menu of the contacts tree has no box and ignores it.
bool UGrpRight::userStar(const QString &fuserid, int state, QWidget *anchor)
{
    const auto result = uFriendWindow::updateUserStar(fuserid, state == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // The write succeeded only if there is an answer and it reads "success"; no answer and any
    // other text both lead to the failure toast.
    const bool ok = result && *result == QLatin1String("success");
    if (state == 1)
        contactsui::showToast(ok ? QStringLiteral("标为星标好友成功")
                                 : contactsui::withOutcome(QStringLiteral("标为星标好友失败:{0}"), result),
                              anchor);
    else
        contactsui::showToast(ok ? QStringLiteral("取消星标好友成功")
                                 : contactsui::withOutcome(QStringLiteral("取消星标好友失败:{0}"), result),
                              anchor);
    return ok;
}

// Writes at once, without a question to the user, and takes the user id, not the friendship id.
// The outcome is shown only as a toast at the anchor.
void UGrpRight::addBlackList(const QString &fuserid, QWidget *anchor)
{
    const auto result = uFriendWindow::addBlackList(fuserid);
    contactsui::showToast(result && *result == QLatin1String("success")
                              ? QStringLiteral("加入黑名单成功")
                              : contactsui::withOutcome(QStringLiteral("加入黑名单失败:{0}"), result),
                          anchor);
}

// The counterpart of addBlackList, with the same user id and the same test for success. The card's
// menu calls one or the other by the state it read when it opened.
void UGrpRight::removeBlackList(const QString &fuserid, QWidget *anchor)
{
    const auto result = uFriendWindow::removeBlackList(fuserid);
    contactsui::showToast(result && *result == QLatin1String("success")
                              ? QStringLiteral("已移出黑名单")
                              : contactsui::withOutcome(QStringLiteral("移出黑名单失败:{0}"), result),
                          anchor);
}

// Takes the friendship id. Nothing is deleted in this method itself: it opens the dialog and
// returns at once, and the result comes later through the dialog's signal.
deleteFriend *UGrpRight::deleteFriendOf(const QString &friendshipId, QWidget *anchor)
{
    auto *dialog = new deleteFriend(friendshipId);
    // The anchor may be a detail pane that is replaced while the dialog is open, so it is held by
    // a guarded pointer. The connection belongs to the dialog and ends with it.
    QPointer<QWidget> at(anchor);
    connect(dialog, &deleteFriend::before_close_signal, dialog, [at](const QString &result) {
        contactsui::showToast(result == QLatin1String("success")
                                  ? QStringLiteral("删除成功")
                                  : contactsui::withOutcome(QStringLiteral("删除失败:{0}"), result),
                              at);
    });
    windowplacement::showCentredOn(dialog, anchor);
    return dialog;
}

// Opens the edit window for a friendship id and returns without waiting. As the window stays open
// after a failed write, the handler can run more than once and shows one toast for each attempt.
uFriendWindow *UGrpRight::updateFriendInfo(const QString &friendshipId, QWidget *anchor)
{
    auto *window = new uFriendWindow(friendshipId);
    QPointer<QWidget> at(anchor);
    connect(window, &uFriendWindow::before_close_signal, window, [at](const QString &result) {
        contactsui::showToast(result == QLatin1String("success")
                                  ? QStringLiteral("设置好友信息成功")
                                  : contactsui::withOutcome(QStringLiteral("设置好友信息失败:{0}"), result),
                              at);
    });
    windowplacement::showCentredOn(window, anchor);
    return window;
}

// Returns the picker so that the caller can keep hold of it: UGrpMainForm stores it in m_picker,
// and createGroup closes it from there. The card's menu ignores the return value.
uSelect *UGrpRight::recommondTo(const QString &fuserid, QWidget *anchor)
{
    auto *picker = new uSelect(std::nullopt, true, false, true, fuserid);
    connect(picker, &uSelect::before_close_signal, picker, [](const QStringList &ids, const QString &) {
        // Friends are recommended by their conversation id; groups by their own.
        QStringList targets;
        for (const QString &id : ids) {
            const auto found = CFriendInterface::get_native_friendByID(id, QStringLiteral("id"));
            targets << (found ? found->value(QStringLiteral("groupid")).toString() : id);
        }
        qInfo().noquote() << targets.join(QLatin1Char(','));
    });
    windowplacement::showCentredOn(picker, anchor);
    return picker;
}

// Reads the group, its members and the friends map once, then fills the grid with data only. The
// count in the heading comes from the member list, so it is right even when the group record is
// missing and the name stays blank.
void UGrpRight::buildGroup()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const auto group = CGroupInterface::get_native_groupByID(m_id);
    const QVariantList members = CGroupMemberInterface::get_native_groupmembers(m_id);
    // One friends map for the whole grid, never a look-up per member.
    const QHash<QString, QVariantMap> friends = CFriendInterface::friendsByUserId();

    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("group_top"));
    heading->setFixedHeight(53);
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(27, 18, 0, 0);
    headingLayout->addWidget(plainLabel(QStringLiteral("%1 (%2人)")
                                            .arg(group ? group->value(QStringLiteral("gname")).toString() : QString())
                                            .arg(members.size()),
                                        "", heading));
    layout->addWidget(heading);

    // Rounds up: 13 members give (13 + 5) / 6 = 3 rows, 12 give 2, and an empty group gives none.
    const int rows = (members.size() + kGridColumns - 1) / kGridColumns;
    m_grid = new QTableWidget(rows, kGridColumns, this);
    // With rows of 96 pixels the grid shows five whole rows, 480 of its 494 pixels; larger groups
    // scroll.
    m_grid->setFixedHeight(494);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setVisible(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(96);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setShowGrid(false);
    m_grid->setFrameShape(QFrame::NoFrame);
    for (int i = 0; i < members.size(); ++i) {
        const QVariantMap m = members.at(i).toMap();
        const QString userId = m.value(QStringLiteral("userid")).toString();
        auto *item = new QTableWidgetItem;
        item->setData(rowrole::IsRow, true);
        // Every item carries the user id here, whatever its kind, because Id below means different
        // things for friends and for other members.
        item->setData(rowrole::UserId, userId);
        const auto isFriend = friends.constFind(userId);
        // For a friend the stored name and avatar take the place of those in the member list. Id
        // becomes the friendship id, which a friend card needs for its look-up; for other members
        // it is the user id again. The kind decides later which window openMember opens.
        if (isFriend != friends.constEnd()) {
            item->setData(rowrole::Id, isFriend->value(QStringLiteral("id")).toString());
            item->setData(rowrole::Name, isFriend->value(QStringLiteral("username")).toString());
            item->setData(rowrole::Avatar, isFriend->value(QStringLiteral("avatar")).toString());
            item->setData(rowrole::Kind, QStringLiteral("friend"));
        } else {
            item->setData(rowrole::Id, userId);
            item->setData(rowrole::Name, m.value(QStringLiteral("username")).toString());
            item->setData(rowrole::Avatar, m.value(QStringLiteral("avatar")).toString());
            item->setData(rowrole::Kind, QStringLiteral("member"));
        }
        // Fills row by row: member 8, counted from 0, goes to row 1, column 2. Places left over in
        // the last row get no item, a case openMember allows for.
        m_grid->setItem(i / kGridColumns, i % kGridColumns, item);
    }
    layout->addWidget(m_grid);
    m_gridRows = new ViewportRows(
        m_grid, 0, [this](const QModelIndex &index) { return makeCell(index); }, m_avatars,
        [this](QWidget *cell, const QModelIndex &index) {
            // The unchecked cast relies on makeCell being the only maker of widgets for this grid.
            // The 51 pixels match the cell's header label.
            static_cast<MemberCell *>(cell)->setPicture(
                m_avatars->round(index.data(rowrole::Avatar).toString(), QString(), 51));
        });
    layout->addSpacing(30);
    auto *send = new QPushButton(QStringLiteral("发消息"), this);
    send->setObjectName(QStringLiteral("Btn00"));
    layout->addWidget(send, 0, Qt::AlignHCenter);
}

// The cell remembers its row and column, not the index or the item, and openMember looks the item
// up at the click. That works because the items keep their places once buildGroup has set them.
QWidget *UGrpRight::makeCell(const QModelIndex &index)
{
    const int row = index.row();
    const int column = index.column();
    return new MemberCell(
        index.data(rowrole::Name).toString(), [this, row, column] { openMember(row, column); }, nullptr);
}

// Picks one of three windows for a cell: the user's own information, the friend card, or the
// member card, which also needs the group's id.
void UGrpRight::openMember(int row, int column)
{
    const QTableWidgetItem *item = m_grid ? m_grid->item(row, column) : nullptr;
    if (!item)
        return;
    const QString userId = item->data(rowrole::UserId).toString();
    QWidget *window = nullptr;
    // Tested before the kind, so the user's own cell opens this window even if the friends map
    // should contain the user.
    if (userId == ownId()) {
        window = new member_selfInfo(userId);
    } else if (item->data(rowrole::Kind).toString() == QLatin1String("friend")) {
        // The same class as the pane, here as a window of its own. It has no parent to delete it
        // or pass a style sheet on to it, hence the delete-on-close attribute and applyStyle.
        auto *card = new UGrpRight(item->data(rowrole::Id).toString(), QStringLiteral("friend"));
        card->setFixedSize(400, 600);
        card->setWindowTitle(QStringLiteral("好友信息"));
        card->setAttribute(Qt::WA_DeleteOnClose);
        contactsui::applyStyle(card);
        window = card;
    } else {
        window = new uMemberCard(m_id, userId);
    }
    // One member window at a time: the one opened before is closed before the new one takes its
    // place.
    if (m_memberWindow)
        m_memberWindow->close();
    m_memberWindow = window;
    windowplacement::showCentredOn(window, this);
}
