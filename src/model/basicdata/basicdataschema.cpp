#include "basicdataschema.h"

#include "basicdatatables.h"

const QStringList &basicdataSchema()
{
    static const QStringList ddl = [] {
        QStringList statements;
        for (const TableDef *table : basicdataTables())
            statements << table->createStatement();
        // Also made in a database of an earlier build, the first time it is opened.
        for (const TableDef *table : basicdataTables()) {
            if (const QString index = table->versionIndexStatement(); !index.isEmpty())
                statements << index;
        }
        return statements;
    }();
    return ddl;
}
