#pragma once

// The drive's pool for service calls: the browser, the viewer, the details
// dialog, the side windows and the transfer queue run their calls here, off
// the GUI thread. Each answer comes back on the GUI thread through a queued
// call; when the runner is gone by then (its window closed) the answer is
// dropped. The destructor waits for the calls in flight, so no worker
// outlives its window.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// How a refusal is told to the user: by its result code only (an invalid
// answer when it is not an envelope), never with the answer body.
[[nodiscard]] QString stgRefusalText(const nlohmann::ordered_json &answer);

// What a job of the named form gave: its value, or the failure's text (never
// an answer body).
struct StgJobResult {
    bool ok = false;
    nlohmann::ordered_json value;
    QString error;
};

class StgTaskRunner final : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<nlohmann::ordered_json()>;
    // Gets the result to keep (it may move the value out).
    using Done = std::function<void(StgJobResult &)>;

    explicit StgTaskRunner(QObject *parent = nullptr, int maxThreads = 1);
    ~StgTaskRunner() override;

    // `work` runs on a worker; `done` gets its result on the GUI thread, or
    // `failed` the short sentence a user can act on for the exception it
    // threw. The exception's own text goes to the console, after `what`.
    template <typename T>
    void run(std::function<T()> work, std::function<void(T)> done, std::function<void(const QString &)> failed,
             const QString &what = {})
    {
        auto shared = std::make_shared<std::pair<std::function<void(T)>, std::function<void(const QString &)>>>(
            std::move(done), std::move(failed));
        jobStarted();
        startJob([this, work = std::move(work), shared, what]() {
            try {
                T result = work();
                QMetaObject::invokeMethod(
                    this,
                    [this, shared, result = std::move(result)]() mutable {
                        jobEnded();
                        if (shared->first)
                            shared->first(std::move(result));
                    },
                    Qt::QueuedConnection);
            } catch (...) {
                const QString text = currentFailure(what);
                QMetaObject::invokeMethod(
                    this,
                    [this, shared, text]() {
                        jobEnded();
                        if (shared->second)
                            shared->second(text);
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    // A named call that gives JSON: a failure is written to the console
    // (naming `what`) and given to `done` as the sentence a user may see.
    void run(const QString &what, Work work, Done done);

    // Calls started whose answer has not come back yet.
    [[nodiscard]] int pending() const { return m_pending; }
    // Blocks until every call started has ended (their answers still queued).
    void waitForDone();
    [[nodiscard]] int activeCount() const;

Q_SIGNALS:
    // Calls are running (the window shows that it waits) or all have answered.
    void busyChanged(bool busy);

private:
    void startJob(std::function<void()> job);
    void jobStarted();
    void jobEnded();
    // The sentence a user may see for the exception being handled; its own
    // text goes to the console.
    [[nodiscard]] static QString currentFailure(const QString &what);

    QThreadPool m_pool;
    int m_pending = 0;
};
