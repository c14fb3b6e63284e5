/*
 * Runs a sign-in on a worker thread and reports it through signals emitted on the task's own
 * thread. start launches run, which has establishSession obtain the session, then synchronises the
 * collections one after another and ends with signedIn. Between these steps it looks at the cancel
 * flag and the deadline and leaves by exception, so the handlers at its end choose the closing
 * signal. Apart from the atomic m_cancelled the task's own members are const, so the two threads
 * need no lock for them.
 */
#include "signintask.h"

#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"
#include "lib/qvhttpdeadline.h"
#include "lib/serviceconv.h"
#include "model/basicdata/synccollections.h"
#include "model/initdb.h"
#include "model/loginprocess.h"

#include <QThread>

#include <SQLiteCpp/Exception.h>

#include <cstring>
#include <stdexcept>

namespace {

// Thrown between two steps of a cancelled sign-in.
class SignInCancelled final : public std::runtime_error {
public:
    SignInCancelled() : std::runtime_error("sign-in cancelled") {}
};

// Thrown between two steps once the deadline has passed: a synchronisation
// catches its own failures, so the time is looked at between them.
class SignInPastDeadline final : public std::runtime_error {
public:
    SignInPastDeadline() : std::runtime_error("sign-in past its time limit") {}
};

int collectionCount() { return int(contactsync::collectionsInOrder().size()); }

} // namespace

SignInTask::SignInTask(QString url, nlohmann::ordered_json body, bool autoLogin, Clock::time_point deadline)
    : SignInTask(false, std::move(url), std::move(body), autoLogin, deadline)
{
}

SignInTask::SignInTask(bool resume, QString url, nlohmann::ordered_json body, bool autoLogin,
                       Clock::time_point deadline)
    : m_resume(resume), m_url(std::move(url)), m_body(std::move(body)), m_autoLogin(autoLogin), m_deadline(deadline)
{
}

SignInTask *SignInTask::resumeRememberedSession(Clock::time_point deadline)
{
    // The empty address and body are not used: with m_resume set, establishSession takes the
    // refresh branch and returns before reaching them.
    return new SignInTask(true, QString(), nlohmann::ordered_json(), true, deadline);
}

template <typename F> void SignInTask::tell(F &&emitter)
{
    // The emitter runs later, when the worker's locals may be gone, so callers must capture what
    // they need by value.
    QMetaObject::invokeMethod(this, std::forward<F>(emitter), Qt::QueuedConnection);
}

// The number counts from 1. GRP_GROUPMEMBERS_URL with number 3 of seven collections gives
// 正在同步群成员（3/7）; a key not in the table falls back to 通讯录.
QString SignInTask::progressText(const SyncCollection &collection, int number)
{
    static const QList<QPair<const char *, QString>> names = {
        {"GRP_FRIENDS_URL", QStringLiteral("好友")},
        {"GRP_GROUPS_URL", QStringLiteral("群组")},
        {"GRP_GROUPMEMBERS_URL", QStringLiteral("群成员")},
        {"GRP_ORGS_URL", QStringLiteral("组织")},
        {"GRP_ORGMEMBERS_URL", QStringLiteral("组织成员")},
        {"GRP_ORGMEMBEREXTERNALS_URL", QStringLiteral("外部联系人")},
        {"SSO_USERSETS_URL", QStringLiteral("个人设置")},
    };
    QString name = QStringLiteral("通讯录");
    for (const auto &[key, text] : names) {
        // Both keys are C strings, so their contents are compared, not their addresses.
        if (std::strcmp(key, collection.urlKey) == 0)
            name = text;
    }
    return QStringLiteral("正在同步%1（%2/%3）").arg(name).arg(number).arg(collectionCount());
}

void SignInTask::start()
{
    QThread *thread = QThread::create([this] { run(); });
    // Deletion waits until the thread has finished. Signals queued by tell were posted before
    // that, so they are delivered before the task goes.
    connect(thread, &QThread::finished, this, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

bool SignInTask::establishSession()
{
    if (m_resume) {
        const SessionRefresh refresh = refreshRememberedSession();
        // cancel may have been called while the refresh was blocking, and a cancelled task must
        // not report the outcome.
        if (m_cancelled)
            return false;
        if (refresh.outcome == SessionRefresh::Refused) {
            tell([this, code = refresh.code] { Q_EMIT refused(code); });
            return false;
        }
        if (refresh.outcome == SessionRefresh::Failed) {
            if (QvHttpDeadline::reached())
                tell([this] { Q_EMIT timedOut(); });
            else
                tell([this] { Q_EMIT failed(Failure::Service); });
            return false;
        }
        init_db_user();
        return true;
    }
    const nlohmann::ordered_json answer = CQvHttp::put_json(m_url, m_body);
    const qint64 code = resultCode(answer);
    // Comes before the code is judged, so a cancelled sign-in neither reports a refusal nor has
    // its answer applied.
    if (m_cancelled)
        return false;
    if (code != qvresult::kSuccess) {
        tell([this, code] { Q_EMIT refused(code); });
        return false;
    }
    applySignInAnswer(answer, m_autoLogin);
    return true;
}

void SignInTask::run()
{
    // Made before the first request and outside the try block, so it still exists when the last
    // handler asks whether the deadline was reached.
    const QvHttpDeadline limit(m_deadline);
    // Both exceptions declared above derive from std::exception, so their handlers must stay ahead
    // of the general one; otherwise a plain cancellation would go to reportServiceError.
    try {
        if (!establishSession())
            return;
        const auto betweenSteps = [this] {
            if (m_cancelled)
                throw SignInCancelled();
            if (QvHttpDeadline::reached())
                throw SignInPastDeadline();
        };
        int number = 0;
        get_syncdata_after_login([&](const SyncCollection &collection) {
            betweenSteps();
            const QString text = progressText(collection, ++number);
            tell([this, text] { Q_EMIT progress(text); });
            contactsync::synchronise(collection);
        });
        // The check in the loop comes before each synchronisation, so this one covers the last.
        // Without it a task cancelled or overdue by then would still announce signedIn.
        betweenSteps();
        tell([this] { Q_EMIT signedIn(); });
    } catch (const SignInCancelled &) {
    } catch (const SignInPastDeadline &) {
        if (!m_cancelled)
            tell([this] { Q_EMIT timedOut(); });
    } catch (const std::exception &error) {
        reportServiceError(error);
        if (m_cancelled)
            return;
        // The databases refusing is no network failure: the user is told apart.
        const bool local = dynamic_cast<const DbOpenError *>(&error) || dynamic_cast<const SQLite::Exception *>(&error);
        // A database error is reported as LocalData even after the deadline; another error counts
        // as a timeout once the deadline has passed.
        if (QvHttpDeadline::reached() && !local)
            tell([this] { Q_EMIT timedOut(); });
        else
            tell([this, local] { Q_EMIT failed(local ? Failure::LocalData : Failure::Service); });
    }
}
