#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

// Runs service calls of a window off the GUI thread. The answer comes back on
// the GUI thread through a queued call; when the runner is gone by then (its
// window closed) the answer is dropped. The destructor waits for the calls in
// flight, so no worker outlives its window.
class StgTaskRunner final : public QObject
{
public:
    explicit StgTaskRunner(QObject *parent = nullptr, int maxThreads = 1);
    ~StgTaskRunner() override;

    // `work` runs on a worker; `done` gets its result on the GUI thread, or
    // `failed` the text of the exception it threw.
    template <typename T>
    void run(std::function<T()> work, std::function<void(T)> done, std::function<void(const QString &)> failed)
    {
        auto shared = std::make_shared<std::pair<std::function<void(T)>, std::function<void(const QString &)>>>(
            std::move(done), std::move(failed));
        startJob([this, work = std::move(work), shared]() {
            try {
                T result = work();
                QMetaObject::invokeMethod(
                    this, [shared, result = std::move(result)]() mutable { shared->first(std::move(result)); },
                    Qt::QueuedConnection);
            } catch (const std::exception &error) {
                const QString text = QString::fromUtf8(error.what());
                QMetaObject::invokeMethod(
                    this,
                    [shared, text]() {
                        if (shared->second)
                            shared->second(text);
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    // Blocks until every call started has ended (their answers still queued).
    void waitForDone();
    [[nodiscard]] int activeCount() const;

private:
    void startJob(std::function<void()> job);

    QThreadPool m_pool;
};
