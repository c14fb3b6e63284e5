#include "initdb.h"

#include "base/globalconst.h"
#include "lib/file/filehelp.h"
#include "model/basicdata/basicdataschema.h"
#include "model/dbsession.h"
#include "model/message/messageschema.h"
#include "model/storage/storageschema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void execAll(SQLite::Database &engine, const QStringList &ddl)
{
    for (const QString &statement : ddl)
        engine.exec(statement.toStdString());
}

// Creates the database file private to the user before SQLite touches it:
// the system database holds the session id. A file made meanwhile by another
// start is used as it is.
void createPrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        throw DbOpenError(QStringLiteral("cannot create %1").arg(path).toStdString());
    }
    ::close(fd);
}

// Opens the file at path and makes every table of the given groups that it
// lacks, all in one transaction. A start killed after creating the file, or
// two first starts at once, leave a file without (some of) its tables: it is
// completed here, and rows already stored are never touched.
DbSessionPtr openDatabase(const QString &path, void (*createGroups)(SQLite::Database &))
{
    if (!QFileInfo::exists(path))
        createPrivateFile(path);
    auto session = std::make_shared<DbSession>(path);
    session->transaction([&](SQLite::Database &db) { createGroups(db); });
    return session;
}

void createSystemGroups(SQLite::Database &db) { init_user_db_sys(db); }

void createUserGroups(SQLite::Database &db)
{
    init_user_db_base(db);
    init_db_basicdata(db);
    init_db_meeting(db);
    init_db_message(db);
    init_db_stg(db);
}

} // namespace

bool isSafeUserId(const QString &userId)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z_-]+$"));
    return re.match(userId).hasMatch();
}

void init_user_db_sys(SQLite::Database &engine)
{
    engine.exec("CREATE TABLE IF NOT EXISTS qv_kv (key VARCHAR(50) NOT NULL PRIMARY KEY, value VARCHAR(1000))");
}

void init_user_db_base(SQLite::Database &engine)
{
    engine.exec("CREATE TABLE IF NOT EXISTS user_kv (key VARCHAR(50) NOT NULL PRIMARY KEY, value VARCHAR(1000))");
}

void init_db_basicdata(SQLite::Database &engine) { execAll(engine, basicdataSchema()); }

void init_db_meeting(SQLite::Database &) {} // the meetings group keeps no table

void init_db_message(SQLite::Database &engine) { execAll(engine, messageSchema()); }

void init_db_stg(SQLite::Database &engine) { execAll(engine, storageSchema()); }

void init_db_qvsys()
{
    const QString path = globalconst().text(QStringLiteral("DB_QVSYS"));
    auto session = openDatabase(path, &createSystemGroups);
    globalconst().set(QStringLiteral("SESSION_QVSYS"), QVariant::fromValue(session));
}

void init_db_user()
{
    const QString userId = globalconst().text(QStringLiteral("CURRENT_USER_USERID"));
    if (!isSafeUserId(userId))
        throw DbOpenError("the user id cannot name a folder");
    const QString pattern = globalconst().text(QStringLiteral("DB_QVUDATA"));
    const QString path = QString(pattern).replace(QStringLiteral("%s"), userId);
    try {
        ensurePrivateDir(QFileInfo(path).path());
    } catch (const std::runtime_error &error) {
        throw DbOpenError(error.what());
    }
    auto session = openDatabase(path, &createUserGroups);
    globalconst().set(QStringLiteral("SESSION_QVUDATA"), QVariant::fromValue(session));
}
