#pragma once

#include <QString>

#include <stdexcept>

// Raised at start-up when another client already runs on this installation.
class InstanceRunningError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One client per installation folder: the lock file in the data folder is
// held (an advisory lock on an open descriptor) for as long as the object
// lives. The system drops the lock when the process ends however it ends, so
// a crashed client never blocks the next start.
class InstanceLock final {
public:
    // Opens (creating, 0600) the lock file and tries to take its lock without waiting.
    explicit InstanceLock(const QString &lockFilePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    [[nodiscard]] bool isHeld() const { return m_fd >= 0; }
    // True when another holder has the lock (false when the file cannot be opened at all).
    [[nodiscard]] bool isBusy() const { return m_busy; }

    // Takes the installation's lock for the rest of the process; throws
    // InstanceRunningError when another client holds it, std::runtime_error
    // when the lock file cannot be opened.
    static void holdForProcess(const QString &dataDir);

private:
    int m_fd = -1;
    bool m_busy = false;
};
