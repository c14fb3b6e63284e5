#include "messageschema.h"

const QStringList &messageSchema()
{
    static const QStringList ddl = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS msgmain (id BIGINT NOT NULL PRIMARY KEY, fid INTEGER, "
                       "tid INTEGER, con VARCHAR(2000), status VARCHAR(1))"),
    };
    return ddl;
}
