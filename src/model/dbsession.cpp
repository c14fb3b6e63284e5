#include "dbsession.h"

#include "base/globalconst.h"

DbSession::DbSession(const QString &path)
    : m_path(path),
      m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX)
{
    m_db.setBusyTimeout(5000);
    m_db.exec("PRAGMA foreign_keys = ON");
    // Tuned for a local mirror that takes large batches. The write-ahead log
    // makes a commit one append, and with synchronous=NORMAL one disk sync per
    // checkpoint instead of several per commit; every commit stays atomic, and
    // a client killed at any moment leaves the last committed state (only a
    // power cut may take back the latest commits, which the next
    // synchronisation fetches again). 8 MB of page cache keeps a large
    // transaction from spilling to disk halfway. A file of an earlier build
    // (rollback journal) is switched over the first time it is opened.
    m_db.exec("PRAGMA journal_mode = WAL");
    m_db.exec("PRAGMA synchronous = NORMAL");
    m_db.exec("PRAGMA cache_size = -8192");
}

DbSessionPtr sessionQvsys()
{
    return globalconst().get(QStringLiteral("SESSION_QVSYS")).value<DbSessionPtr>();
}

DbSessionPtr sessionQvudata()
{
    return globalconst().get(QStringLiteral("SESSION_QVUDATA")).value<DbSessionPtr>();
}
