#include "dbsession.h"

#include "base/globalconst.h"

DbSession::DbSession(const QString &path)
    : m_path(path),
      m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX)
{
    m_db.exec("PRAGMA foreign_keys = ON");
    m_db.setBusyTimeout(5000);
}

DbSessionPtr sessionQvsys()
{
    return globalconst().get(QStringLiteral("SESSION_QVSYS")).value<DbSessionPtr>();
}

DbSessionPtr sessionQvudata()
{
    return globalconst().get(QStringLiteral("SESSION_QVUDATA")).value<DbSessionPtr>();
}
