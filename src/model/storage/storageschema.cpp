/*
 * Holds the table definitions behind the drive cache as a list built on first use and shared by
 * later calls.
 */
#include "storageschema.h"

const QStringList &storageSchema()
{
    // IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach
    // databases that already have the table. The primary keys make INSERT OR REPLACE replace a row
    // by id, and parentfolderid must stay nullable because NULL marks the root. SQLite does not
    // enforce the VARCHAR lengths.
    static const QStringList ddl = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS userfolders (id VARCHAR(50) NOT NULL PRIMARY KEY, "
                       "foldername VARCHAR(200), modifytime FLOAT, owner VARCHAR(20), "
                       "parentfolderid VARCHAR(50), system INTEGER, creater VARCHAR(10), createtime FLOAT, "
                       "icontype INTEGER, recycle INTEGER, meetinginfo VARCHAR(4000))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userfiles (id VARCHAR(50) NOT NULL PRIMARY KEY, "
                       "canflag INTEGER, filetype VARCHAR(20), srcid VARCHAR(50), filename VARCHAR(200), "
                       "parentfolder VARCHAR(50), creater VARCHAR(10), filesize INTEGER, modifytime FLOAT, "
                       "owner VARCHAR(10), createtime FLOAT, pages FLOAT, recycle INTEGER, "
                       "description VARCHAR(200))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS comments (id VARCHAR(50) NOT NULL PRIMARY KEY, "
                       "fileid VARCHAR(50), pagenum INTEGER, content VARCHAR(200), creater VARCHAR(10), "
                       "createtime FLOAT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS replys (id VARCHAR(50) NOT NULL PRIMARY KEY, "
                       "commentid VARCHAR(50), creater VARCHAR(10), createtime FLOAT, replytoid VARCHAR(10))"),
    };
    return ddl;
}
