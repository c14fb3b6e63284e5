/*
 * Builds the rows of the contacts trees. One protected constructor lays out an optional letter
 * badge and then the name; the derived rows append a stretch and their button to that same layout,
 * which puts the button at the far end. The row with a plus button shares only the layout and
 * label helpers, not the base class. Clicks leave as signals that carry the row itself, and
 * pictures arrive later through setAvatar.
 */
#include "qvcommonuigrplistview.h"

#include "elidedlabel.h"
#include "headerlabel.h"
#include "iconbuttonname.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{

// Fits a child row: 50 pixels less the layout's margins of 5 above and below leave 40 for the
// picture.
constexpr int kAvatarSize = 33;

QHBoxLayout *treeRowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

// Names come from other users: shown as written, never as markup. A long
// name is shortened with "…" before the row's button, never run under it.
QWidget *nameBlock(const QString &name, QWidget *parent)
{
    auto *block = new ElidedLabel(name, parent);
    block->setObjectName(QStringLiteral("grouplistc"));
    return block;
}

// The row buttons show a picture only: what they do is said in the tooltip
// and to assistive tools.
QPushButton *rowButton(const char *objectName, const QString &purpose, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCursor(Qt::PointingHandCursor);
    nameIconButton(button, purpose);
    return button;
}

} // namespace

// Passes isChild a second time as withHeader, so here only child entries get a badge.
QVCommonUIGrpListView::QVCommonUIGrpListView(const QString &id, const QString &name, const QString &avatarId,
                                             const QString &type, bool isAdmin, bool isChild, QWidget *parent)
    : QVCommonUIGrpListView(id, name, avatarId, type, isAdmin, isChild, isChild, parent)
{
}

// m_row is filled by the time a derived constructor's body runs, so that body can append to
// rowLayout() at once.
QVCommonUIGrpListView::QVCommonUIGrpListView(const QString &id, const QString &name, const QString &avatarId,
                                             const QString &type, bool isAdmin, bool isChild, bool withHeader,
                                             QWidget *parent)
    : QWidget(parent), m_id(id), m_name(name), m_avatarId(avatarId), m_type(type), m_isAdmin(isAdmin),
      m_isChild(isChild)
{
    m_row = treeRowLayout(this);
    if (withHeader) {
        m_header = qvheader::textHeader(name, this);
        m_row->addWidget(m_header);
    } else {
        // A heading row (a label, a section) has its name level with the
        // tree's expand arrow, which is drawn in the middle of the row.
        m_row->setAlignment(Qt::AlignVCenter);
    }
    if (isChild)
        setFixedHeight(kChildHeight);
    m_row->addWidget(nameBlock(name, this));
}

void QVCommonUIGrpListView::setAvatar(const QPixmap &roundPicture)
{
    // A row built without a header never gains one here, and a null picture leaves the current
    // header in place.
    if (!m_header || roundPicture.isNull())
        return;
    QLabel *picture = qvheader::pictureHeader(roundPicture, this);
    picture->setFixedSize(kAvatarSize, kAvatarSize);
    // The swap comes before the delete: a deleted label leaves its layout, and replaceWidget would
    // then find no place for the picture. Pointers taken earlier from header() are dead after
    // this.
    m_row->replaceWidget(m_header, picture);
    delete m_header;
    m_header = picture;
}

QVCommonUIGrpListView_withFunc::QVCommonUIGrpListView_withFunc(const QString &id, const QString &name,
                                                               const QString &avatarId, const QString &type,
                                                               bool isAdmin, bool isChild, QWidget *parent)
    : QVCommonUIGrpListView(id, name, avatarId, type, isAdmin, isChild, isChild, parent),
      m_button(rowButton("funcBtn", QStringLiteral("更多操作"), this))
{
    // Also covers rows that are not children, whose height the base leaves open.
    setFixedHeight(kChildHeight);
    rowLayout()->addStretch();
    rowLayout()->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT funcclicked(this); });
}

// isChild is false but withHeader is true, so the row has a badge, gets no fixed height and
// reports isChild() as false.
QVCommonUIGrpListView_withDEL::QVCommonUIGrpListView_withDEL(const QString &id, const QString &name,
                                                             const QString &avatarId, const QVariant &line,
                                                             QWidget *parent)
    : QVCommonUIGrpListView(id, name, avatarId, QString(), false, false, true, parent), m_line(line),
      m_button(rowButton("delete_righttree", QStringLiteral("移除"), this))
{
    rowLayout()->addStretch();
    rowLayout()->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT delclicked(this); });
}

QVCommonUIGrpListView_withADD::QVCommonUIGrpListView_withADD(const QString &name, const QVariant &line, QWidget *parent)
    : QWidget(parent), m_name(name), m_line(line), m_button(rowButton("plus_button", QStringLiteral("添加"), this))
{
    auto *row = treeRowLayout(this);
    row->addWidget(nameBlock(name, this));
    row->addStretch();
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT addclicked(this); });
}
