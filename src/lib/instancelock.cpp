/*
 * Keeps a second client off an installation by holding an exclusive, non-blocking flock on an open
 * descriptor, which holdForProcess parks in a static until the process ends.
 */
#include "instancelock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

InstanceLock::InstanceLock(const QString &lockFilePath)
{
    const int fd = ::open(QFile::encodeName(lockFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno has to be read before close(), which may overwrite it.
        m_busy = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void InstanceLock::holdForProcess(const QString &dataDir)
{
    // Assigned only once the lock is held, so a call that threw leaves it empty and a later call
    // tries again.
    static std::unique_ptr<InstanceLock> held;
    if (held)
        return;
    auto lock = std::make_unique<InstanceLock>(dataDir + QStringLiteral("/qvclient.lock"));
    if (!lock->isHeld() && !lock->isBusy())
        throw std::runtime_error("cannot open the lock file in the data folder");
    if (!lock->isHeld())
        throw InstanceRunningError("another client is running on this installation");
    held = std::move(lock);
}
