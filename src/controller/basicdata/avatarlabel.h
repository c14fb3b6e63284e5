#pragma once

#include <QPointer>
#include <QString>

class ContactAvatars;
class QLabel;
class QWidget;

// A large avatar of the cards and windows: the letter badge at once, the round
// picture when it has arrived (fetched in the background). The label may be
// gone by then; it is then left alone.
namespace avatarlabel {

// A label named badgeName with the name's first character ("空" without a
// name), replaced by the picture (object name pictureName) once fetched.
QLabel *make(const QString &name, const QString &avatarId, int size, const char *badgeName, const char *pictureName,
             ContactAvatars *avatars, QWidget *parent, const QString &type = QString());

} // namespace avatarlabel
