/*
 * Lays out one conversation as a row of header, text block and time. The header starts as a label
 * made from the name, and setAvatar swaps it for a round picture. The unscaled picture is kept, so
 * clone() can give it to the copy it builds from the stored strings.
 */
#include "qvcommonuilistview.h"

#include "headerlabel.h"
#include "headerradius.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

constexpr int kAvatarSize = 43;

} // namespace

QVCommonUIListView::QVCommonUIListView(const QString &id, const QString &name, const QString &content,
                                       const QString &time, const QString &avatarId, QWidget *parent)
    : QWidget(parent), m_id(id), m_name(name), m_content(content), m_time(time), m_avatarId(avatarId)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);

    // The initial until the owner hands over the avatar's picture.
    m_header = qvheader::textHeader(name, this);
    row->addWidget(m_header);

    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("grouplistc"));
    auto *lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    auto *nameLabel = new QLabel(name, block);
    auto *contentLabel = new QLabel(content, block);
    contentLabel->setObjectName(QStringLiteral("root"));
    lines->addWidget(nameLabel);
    lines->addWidget(contentLabel);
    // The stretch of 1 gives spare width to the text block, so the time stays at the far end.
    row->addWidget(block, 1);

    auto *timeLabel = new QLabel(time, this);
    timeLabel->setObjectName(QStringLiteral("root"));
    row->addWidget(timeLabel, 0, Qt::AlignTop);
}

void QVCommonUIListView::setAvatar(const QPixmap &picture)
{
    if (picture.isNull())
        return;
    m_avatar = picture;
    // The longer side becomes 43: a 200x100 picture is scaled to 43x21 before rounding.
    const QPixmap fitted =
        picture.scaled(QSize(kAvatarSize, kAvatarSize), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QLabel *header = qvheader::pictureHeader(get_radius(fitted, kAvatarSize, true), this);
    header->setFixedSize(kAvatarSize, kAvatarSize);
    layout()->replaceWidget(m_header, header);
    delete m_header;
    m_header = header;
}

QVCommonUIListView *QVCommonUIListView::clone() const
{
    auto *copy = new QVCommonUIListView(m_id, m_name, m_content, m_time, m_avatarId, parentWidget());
    // With no picture set yet, setAvatar returns at once and the copy keeps the initial.
    copy->setAvatar(m_avatar);
    return copy;
}
