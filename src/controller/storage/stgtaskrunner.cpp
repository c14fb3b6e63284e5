#include "controller/storage/stgtaskrunner.h"

#include "lib/serviceconv.h"

namespace {

// The text a user may see for a failure: a refusal names its code only, so
// that no answer body reaches a box or the console.
QString failureText(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon > 0 && text.mid(colon + 1).trimmed().startsWith(QLatin1Char('{'))) {
        const auto answer = nlohmann::ordered_json::parse(text.mid(colon + 1).toStdString(), nullptr, false);
        return answer.is_object() && answer.contains("result") ? stgRefusalText(answer) : text.left(colon);
    }
    return text;
}

} // namespace

QString stgRefusalText(const nlohmann::ordered_json &answer)
{
    return QStringLiteral("服务返回 %1")
        .arg(answer.is_object() && answer.contains("result") ? QString::fromStdString(answer["result"].dump())
                                                             : QStringLiteral("无效应答"));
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
    run<nlohmann::ordered_json>(
        std::move(work),
        [done](nlohmann::ordered_json value) {
            StgJobResult result;
            result.ok = true;
            result.value = std::move(value);
            if (done)
                done(result);
        },
        [what, done](const QString &error) {
            StgJobResult result;
            result.error = error;
            reportServiceFailure(what + QStringLiteral(" ") + result.error);
            if (done)
                done(result);
        });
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
    if (++m_pending == 1)
        Q_EMIT busyChanged(true);
}

void StgTaskRunner::jobEnded()
{
    if (--m_pending == 0)
        Q_EMIT busyChanged(false);
}

QString StgTaskRunner::currentFailure()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return failureText(QString::fromUtf8(error.what()));
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}
