#pragma once

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>

struct SyncCollection;

// One interactive sign-in off the GUI thread: the sign-in request, the stored
// session and the first synchronisation of the seven contacts collections.
// Every request it makes ends by the deadline. Its signals reach the window
// queued; a cancelled task says nothing more and stops before its next step
// (each collection synchronised so far keeps its own commit).
class SignInTask final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    SignInTask(QString url, nlohmann::ordered_json body, bool autoLogin, Clock::time_point deadline);

    // Runs on a thread of its own; the task and its thread are deleted when it ends.
    void start();
    void cancel() { m_cancelled = true; }

    // "正在同步<collection>（n/7）" for the collection about to be synchronised.
    [[nodiscard]] static QString progressText(const SyncCollection &collection, int number);

Q_SIGNALS:
    void progress(const QString &text);
    // The service answered with a result other than success.
    void refused(qint64 code);
    // No usable answer, or the session could not be stored.
    void failed();
    // The deadline passed before the sign-in was done.
    void timedOut();
    void signedIn();

private:
    void run();

    const QString m_url;
    const nlohmann::ordered_json m_body;
    const bool m_autoLogin;
    const Clock::time_point m_deadline;
    std::atomic<bool> m_cancelled{false};
};
