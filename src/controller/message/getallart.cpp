/*
 * Downloads animations on one low-priority thread that mixes a walk over the albums with requests
 * from other threads. request() queues an id under m_guard; serveRequests() empties that queue
 * before each album and each expression, and after the walk the thread sleeps until an id or a
 * stop arrives. shutdown() lets the download under way finish before it deletes the object.
 */
#include "getallart.h"

#include "controller/message/interface/cexpression.h"
#include "controller/message/interface/msgfolders.h"
#include "lib/serviceconv.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

GetAllArt *g_instance = nullptr;

} // namespace

GetAllArt *GetAllArt::instance()
{
    if (!g_instance) {
        g_instance = new GetAllArt;
        static bool routineAdded = false;
        // instance() can build a new object after shutdown(), so the exit routine is added once
        // per process, while the aboutToQuit connection is made for each object.
        if (!routineAdded) {
            qAddPostRoutine(&GetAllArt::shutdown);
            routineAdded = true;
        }
        if (auto *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, g_instance, &GetAllArt::shutdown);
        g_instance->start(QThread::LowPriority);
    }
    return g_instance;
}

void GetAllArt::shutdown()
{
    if (!g_instance)
        return;
    GetAllArt *art = g_instance;
    // aboutToQuit and the exit routine both lead here; the later call finds null and returns.
    g_instance = nullptr;
    art->stop();
    art->wait();
    delete art;
}

void GetAllArt::stop()
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_stop = true;
    m_wake.notify_all();
}

void GetAllArt::request(const QString &expressionId)
{
    std::lock_guard<std::mutex> lock(m_guard);
    m_wanted.push_back(expressionId);
    m_wake.notify_all();
}

bool GetAllArt::serveRequests()
{
    for (;;) {
        QString id;
        {
            std::lock_guard<std::mutex> lock(m_guard);
            if (m_stop)
                return false;
            if (m_wanted.empty())
                return true;
            id = m_wanted.front();
            m_wanted.pop_front();
        }
        // Fetched with the lock released, so request() and stop() do not wait for a download.
        fetch(id);
    }
}

void GetAllArt::fetch(const QString &expressionId)
{
    const bool ok = guardedOr(false, [&] { return CExpression::fetch_animation(expressionId); });
    if (ok)
        Q_EMIT animationReady(expressionId);
    else
        Q_EMIT animationMissing(expressionId);
}

void GetAllArt::run()
{
    try {
        for (const ExpAlbum &album : CExpression::get_albums()) {
            if (!serveRequests())
                return;
            for (const ExpItem &item : CExpression::get_expressions(album.id)) {
                if (!serveRequests())
                    return;
                const QString file = msgfolders::animationPath(item.id);
                if (file.isEmpty() || QFileInfo::exists(file))
                    continue;
                // No answer ends the walk (files already written stay); an
                // answer that is not an animation only skips this one.
                (void)CExpression::fetch_animation(item.id);
            }
        }
    } catch (const std::exception &error) {
        // A failure ends only the walk: the thread goes on to the loop below and keeps serving
        // requests.
        reportServiceError(error);
    }
    m_walkDone = true;
    Q_EMIT walkFinished();
    // Pointed-at animations are still served until the end.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_guard);
            // The condition is tested before sleeping, so an id queued since the last
            // serveRequests() is not missed.
            m_wake.wait(lock, [this] { return m_stop || !m_wanted.empty(); });
        }
        if (!serveRequests())
            return;
    }
}
