/*
 * Runs jobs on a pool of two threads and delivers each result through the event loop of this
 * object's thread. run counts the job, the worker stores a value or an error text, and a queued
 * call lowers the count and hands the result over. With two threads, answers may arrive in another
 * order than their jobs were started.
 */
#include "stgtasks.h"

#include "controller/storage/interface/cstgbase.h"
#include "lib/serviceconv.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// The text a user may see for a failure: a refusal names its code only, so
// that no answer body reaches a box or the console.
QString failureText(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    const int colon = text.indexOf(QLatin1Char(':'));
    // For example, `list: {"result":5}` becomes "服务返回 5"; if the part after the colon does not
    // parse or has no result, only `list` is kept.
    if (colon > 0 && text.mid(colon + 1).trimmed().startsWith(QLatin1Char('{'))) {
        const auto answer = nlohmann::ordered_json::parse(text.mid(colon + 1).toStdString(), nullptr, false);
        if (answer.is_object() && answer.contains("result"))
            return QStringLiteral("服务返回 %1").arg(QString::fromStdString(answer["result"].dump()));
        return text.left(colon);
    }
    return text;
}

} // namespace

StgTasks::StgTasks(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
}

StgTasks::~StgTasks() { m_pool.waitForDone(); }

void StgTasks::waitForWorkers() { m_pool.waitForDone(); }

void StgTasks::run(const QString &what, Work work, Done done)
{
    if (++m_pending == 1)
        Q_EMIT busyChanged(true);
    QPointer<StgTasks> self(this);
    m_pool.start([self, what, work = std::move(work), done = std::move(done)]() {
        // Shared, so that the queued call can still read the result after the worker's function
        // has returned.
        auto result = std::make_shared<StgJobResult>();
        try {
            result->value = work();
            result->ok = true;
        } catch (const std::exception &error) {
            result->error = failureText(error);
            reportServiceFailure(what + QStringLiteral(" ") + result->error);
        } catch (...) {
            result->error = QStringLiteral("未知错误");
            reportServiceFailure(what);
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, done]() {
                if (!self)
                    return;
                // The count drops before `done` runs, so a `done` that starts another job sees
                // busy go false and then true again.
                if (--self->m_pending == 0)
                    Q_EMIT self->busyChanged(false);
                if (done)
                    done(*result);
            },
            Qt::QueuedConnection);
    });
}
