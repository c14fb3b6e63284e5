#pragma once

// Service calls of the drive browser run here, off the GUI thread: each job
// runs on the browser's own pool and its answer comes back through the event
// loop to the GUI thread. Destroying the runner waits for the jobs still
// running; their answers are dropped.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <functional>

// What a job gave: its value, or the failure's text (never an answer body).
struct StgJobResult {
    bool ok = false;
    nlohmann::ordered_json value;
    QString error;
};

class StgTasks final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<nlohmann::ordered_json()>;
    using Done = std::function<void(const StgJobResult &)>;

    explicit StgTasks(QObject *parent = nullptr);
    ~StgTasks() override;

    // Runs work on a worker; done runs on this object's thread afterwards,
    // unless the runner is gone. A failure of work is written to the console
    // (naming `what`, never the answer) and given to done as error text.
    void run(const QString &what, Work work, Done done);

    [[nodiscard]] int pending() const { return m_pending; }
    // Blocks until every job started so far has ended (their answers are still delivered later).
    void waitForWorkers();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QThreadPool m_pool;
    int m_pending = 0;
};
