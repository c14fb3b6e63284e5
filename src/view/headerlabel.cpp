/*
 * Builds the avatar label of a row as text or as a picture; the parent passed in owns it.
 */
#include "headerlabel.h"

#include <QLabel>

namespace qvheader {

QString initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("空");
    // A character outside the basic plane takes two UTF-16 units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // A name of one such character and one ordinary one has size 3: left(2) keeps the pair whole,
    // where left(1) would return a lone surrogate.
    return name.left(length);
}

QLabel *textHeader(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(initialOf(name));
    label->setObjectName(QStringLiteral("header33"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *pictureHeader(const QPixmap &roundPicture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("header_img"));
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(roundPicture);
    return label;
}

} // namespace qvheader
