/*
 * Takes the messages table's CREATE statement from the row class's own column description.
 */
#include "messageschema.h"

#include "cmsgmain.h"

const QStringList &messageSchema()
{
    static const QStringList ddl = {CMsgMain::tableDef().createStatement()};
    return ddl;
}
