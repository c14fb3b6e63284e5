/*
 * Fetches reservation members on pool threads and posts them to the GUI thread; workers get only
 * the row's id and a guarded pointer.
 */
#include "memberlookups.h"

#include "controller/meeting/qvmainright.h"
#include "lib/serviceconv.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

MemberLookups::MemberLookups(QObject *parent) : QObject(parent) { m_pool.setMaxThreadCount(kAtOnce); }

MemberLookups::~MemberLookups()
{
    // Clearing first limits the wait to look-ups already running, at most three.
    m_pool.clear();
    m_pool.waitForDone();
}

void MemberLookups::request(QVMainRight *row)
{
    QPointer<QVMainRight> target(row);
    const QString seqid = row->seqid();
    // The answer is handed over on the GUI thread, where the row lives.
    m_pool.start([target, seqid] {
        std::optional<QVMainRight::Record> members = guarded([&] { return QVMainRight::fetchMembers(seqid); });
        if (!members)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, list = std::move(*members)] {
                // Checked here, after the hand-over, because the row may be deleted during the
                // fetch.
                if (target)
                    target->setMembers(list);
            },
            Qt::QueuedConnection);
    });
}

void MemberLookups::dropPending() { m_pool.clear(); }

void MemberLookups::waitForDone() { m_pool.waitForDone(); }
