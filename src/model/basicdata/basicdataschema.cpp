#include "basicdataschema.h"

const QStringList &basicdataSchema()
{
    static const QStringList ddl = {};
    return ddl;
}
