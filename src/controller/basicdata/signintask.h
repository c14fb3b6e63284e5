#pragma once

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>

struct SyncCollection;

// One sign-in off the GUI thread: the interactive sign-in request, or the
// refresh of a remembered session with its user fetch; then the stored
// session, the user's database and the first synchronisation of the seven
// contacts collections. Every request it makes ends by the deadline.
//
// Its signals are sent from the event loop of the thread that made the task,
// never from the worker: whoever connects before that loop next runs misses
// nothing, even when the task was started before its window was built. A
// cancelled task says nothing more and stops before its next step (each
// collection synchronised so far keeps its own commit).
class SignInTask final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // Why a sign-in ended without signing in (besides a refusal or the deadline).
    enum class Failure {
        Service,   // no usable answer
        LocalData, // the answer was fine, the local databases could not take it
    };
    Q_ENUM(Failure)

    // An interactive sign-in: `body` is put to `url`.
    SignInTask(QString url, nlohmann::ordered_json body, bool autoLogin, Clock::time_point deadline);
    // The refresh of the remembered session that the registry holds.
    [[nodiscard]] static SignInTask *resumeRememberedSession(Clock::time_point deadline);

    // Runs on a thread of its own; the task and its thread are deleted when it ends.
    void start();
    void cancel() { m_cancelled = true; }

    [[nodiscard]] bool isResume() const { return m_resume; }
    [[nodiscard]] Clock::time_point deadline() const { return m_deadline; }

    // "正在同步<collection>（n/7）" for the collection about to be synchronised.
    [[nodiscard]] static QString progressText(const SyncCollection &collection, int number);

Q_SIGNALS:
    void progress(const QString &text);
    // The service answered with a result other than success.
    void refused(qint64 code);
    void failed(SignInTask::Failure why);
    // The deadline passed before the sign-in was done.
    void timedOut();
    void signedIn();

private:
    SignInTask(bool resume, QString url, nlohmann::ordered_json body, bool autoLogin, Clock::time_point deadline);
    void run();
    // The sign-in request or the refresh; false when it ended the task (already told).
    bool establishSession();
    // Sends `emitter` to the task's own thread, where it emits.
    template <typename F> void tell(F &&emitter);

    const bool m_resume;
    const QString m_url;
    const nlohmann::ordered_json m_body;
    const bool m_autoLogin;
    const Clock::time_point m_deadline;
    std::atomic<bool> m_cancelled{false};
};
