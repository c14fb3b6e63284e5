#include "basicdataschema.h"

#include "basicdatatables.h"

const QStringList &basicdataSchema()
{
    static const QStringList ddl = [] {
        QStringList statements;
        for (const TableDef *table : basicdataTables())
            statements << table->createStatement();
        return statements;
    }();
    return ddl;
}
