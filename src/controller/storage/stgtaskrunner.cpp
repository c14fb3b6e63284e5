#include "controller/storage/stgtaskrunner.h"

StgTaskRunner::StgTaskRunner(QObject *parent, int maxThreads) : QObject(parent)
{
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(5000);
}

StgTaskRunner::~StgTaskRunner()
{
    m_pool.waitForDone();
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
