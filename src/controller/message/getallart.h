#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// The one downloader of expression animations of a run. It walks every
// album's expressions and fetches each missing animation, one request at a
// time; an animation somebody is pointing at is fetched before the rest.
// It is started by the first expression panel, owned by no pane, and asked
// to stop between requests and waited for when the application ends.
class GetAllArt final : public QThread {
    Q_OBJECT
public:
    // The downloader, started on first use.
    [[nodiscard]] static GetAllArt *instance();
    // Stops and deletes the downloader (at exit; tests call it between cases).
    static void shutdown();

    // Fetch this animation next (its file is missing). animationReady or
    // animationMissing follows.
    void request(const QString &expressionId);
    [[nodiscard]] bool walkDone() const { return m_walkDone; }

Q_SIGNALS:
    void animationReady(const QString &expressionId);
    void animationMissing(const QString &expressionId);
    // The walk over every album has ended (done, or ended by a failure).
    void walkFinished();

protected:
    void run() override;

private:
    GetAllArt() = default;
    // Serves requests waiting; false once asked to stop.
    bool serveRequests();
    void fetch(const QString &expressionId);
    void stop();

    std::mutex m_guard;
    std::condition_variable m_wake;
    std::deque<QString> m_wanted;
    bool m_stop = false;
    std::atomic<bool> m_walkDone{false};
};
