#include "signintask.h"

#include "controller/basicdata/interface/versionedsync.h"
#include "lib/qvhttp.h"
#include "lib/qvhttpdeadline.h"
#include "lib/serviceconv.h"
#include "model/basicdata/synccollections.h"
#include "model/loginprocess.h"

#include <QThread>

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
    : m_url(std::move(url)), m_body(std::move(body)), m_autoLogin(autoLogin), m_deadline(deadline)
{
}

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
        if (std::strcmp(key, collection.urlKey) == 0)
            name = text;
    }
    return QStringLiteral("正在同步%1（%2/%3）").arg(name).arg(number).arg(collectionCount());
}

void SignInTask::start()
{
    QThread *thread = QThread::create([this] { run(); });
    connect(thread, &QThread::finished, this, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void SignInTask::run()
{
    const QvHttpDeadline limit(m_deadline);
    try {
        const nlohmann::ordered_json answer = CQvHttp::put_json(m_url, m_body);
        const qint64 code = resultCode(answer);
        if (m_cancelled)
            return;
        if (code != qvresult::kSuccess) {
            Q_EMIT refused(code);
            return;
        }
        applySignInAnswer(answer, m_autoLogin);
        const auto betweenSteps = [this] {
            if (m_cancelled)
                throw SignInCancelled();
            if (QvHttpDeadline::reached())
                throw SignInPastDeadline();
        };
        int number = 0;
        get_syncdata_after_login([&](const SyncCollection &collection) {
            betweenSteps();
            Q_EMIT progress(progressText(collection, ++number));
            contactsync::synchronise(collection);
        });
        betweenSteps();
        Q_EMIT signedIn();
    } catch (const SignInCancelled &) {
    } catch (const SignInPastDeadline &) {
        if (!m_cancelled)
            Q_EMIT timedOut();
    } catch (const std::exception &error) {
        reportServiceError(error);
        if (m_cancelled)
            return;
        if (QvHttpDeadline::reached())
            Q_EMIT timedOut();
        else
            Q_EMIT failed();
    }
}
