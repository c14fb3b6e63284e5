/*
 * Builds a label that begins as a letter badge and turns into a round picture as soon as one is
 * available. A picture already at hand is shown at once; otherwise the loader is asked and its
 * signal completes the label.
 */
#include "avatarlabel.h"

#include "contactavatars.h"
#include "view/headerlabel.h"

#include <QLabel>

namespace avatarlabel {

QLabel *make(const QString &name, const QString &avatarId, int size, const char *badgeName, const char *pictureName,
             ContactAvatars *avatars, QWidget *parent, const QString &type)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(badgeName));
    label->setTextFormat(Qt::PlainText);
    label->setText(qvheader::initialOf(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(size, size);
    if (avatarId.isEmpty() || !avatars)
        return label;
    const QString objectName = QString::fromLatin1(pictureName);
    const auto show = [label, avatars, avatarId, type, size, objectName] {
        const QPixmap picture = avatars->round(avatarId, type, size);
        if (picture.isNull())
            return false;
        // The name changes together with the picture, so style rules for the badge apply for as
        // long as the letter is showing.
        label->setObjectName(objectName);
        label->setPixmap(picture);
        return true;
    };
    if (show())
        return label;
    const QString key = ContactAvatars::keyOf(avatarId, type);
    // Connected before the request, so a quick answer is not missed. The label is the connection's
    // context: destroying it ends the connection, and the captured pointer is not used afterwards.
    QObject::connect(avatars, &ContactAvatars::loaded, label, [show, key](const QString &arrived) {
        if (arrived == key)
            show();
    });
    avatars->request(avatarId, type, true);
    return label;
}

} // namespace avatarlabel
