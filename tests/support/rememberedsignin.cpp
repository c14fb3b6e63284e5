#include "rememberedsignin.h"

#include "devserver.h"

#include "base/globalconst.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "lib/startup.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>

bool rememberSignIn(const QString &installationPath, const QString &utel)
{
    CQvHttp::Json body = CQvHttp::Json::object();
    body["utel"] = utel.toStdString();
    body["password"] =
        QCryptographicHash::hash(DevServer::kDemoPassword, QCryptographicHash::Md5).toHex().toStdString();
    body["machineid"] = "0123456789ABCDEF0123456789ABCDEF";
    body["cversion"] = "1.0.0";
    const CQvHttp::Json answer = CQvHttp::put_json(QStringLiteral("sso/v1/users/login"), body);
    const CQvHttp::Json &record = firstRecord(answer);
    const QString userId = memberText(record, "id");
    const QString session = memberText(record, "sessionid");
    const QString expiry = memberText(record, "expireat");
    if (session.isEmpty() || expiry.isEmpty())
        return false;
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    QDir::setCurrent(installationPath);
    load_ini();
    init_db_qvsys();
    set_qvkv(QStringLiteral("CURRENT_USER_USERID"), userId);
    set_qvkv(QStringLiteral("CURRENT_USER_UTEL"), utel);
    set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), session);
    set_qvkv(QStringLiteral("CURRENT_USER_EXPIREAT"), expiry);
    set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
    globalconst().remove(QStringLiteral("SESSION_QVSYS"));
    return true;
}
