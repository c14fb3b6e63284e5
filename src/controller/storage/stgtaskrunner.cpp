/*
 * Runs service calls on a thread pool and turns what they throw into text for the user. The JSON
 * form of run wraps the template in the header, so both share the same counting and failure
 * handling. An exception is split in two: its own words go to the console, a short sentence goes
 * to the caller.
 */
#include "controller/storage/stgtaskrunner.h"

#include "lib/serviceconv.h"
#include "lib/userfailure.h"

QString stgRefusalText(const nlohmann::ordered_json &answer)
{
    // An answer without a result code is worded like an invalid service answer.
    if (const std::optional<qint64> code = refusalCode(answer))
        return userRefusalText(QString::number(*code));
    return userFailureText(ServiceAnswerError("no envelope"));
}

StgTaskRunner::StgTaskRunner(QObject *parent, int maxThreads) : QObject(parent)
{
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(5000);
}

StgTaskRunner::~StgTaskRunner()
{
    m_pool.waitForDone();
}

void StgTaskRunner::run(const QString &what, Work work, Done done)
{
    // The explicit template argument selects the header's template; success and failure are both
    // folded into one StgJobResult for `done`.
    run<nlohmann::ordered_json>(
        std::move(work),
        [done](nlohmann::ordered_json value) {
            StgJobResult result;
            result.ok = true;
            result.value = std::move(value);
            if (done)
                done(result);
        },
        [done](const QString &error) {
            StgJobResult result;
            result.error = error;
            if (done)
                done(result);
        },
        what);
}

void StgTaskRunner::waitForDone()
{
    m_pool.waitForDone();
}

int StgTaskRunner::activeCount() const
{
    return m_pool.activeThreadCount();
}

void StgTaskRunner::startJob(std::function<void()> job)
{
    m_pool.start(QRunnable::create(std::move(job)));
}

void StgTaskRunner::jobStarted()
{
    // Only the first call and the last answer signal: three overlapping calls give one true and
    // one false.
    if (++m_pending == 1)
        Q_EMIT busyChanged(true);
}

void StgTaskRunner::jobEnded()
{
    if (--m_pending == 0)
        Q_EMIT busyChanged(false);
}

QString StgTaskRunner::currentFailure(const QString &what)
{
    try {
        // Rethrows the exception being handled, so this may be called only from inside a catch
        // block; elsewhere a bare throw ends the program.
        throw;
    } catch (const std::exception &error) {
        // The request, its address and the library's words stay on the console.
        reportServiceFailure((what.isEmpty() ? QString() : what + QStringLiteral(": ")) +
                             QString::fromUtf8(error.what()));
        return userFailureText(error);
    } catch (...) {
        reportServiceFailure(what + QStringLiteral(": a failure of unknown kind"));
        return userFailureText(std::runtime_error("unknown"));
    }
}
