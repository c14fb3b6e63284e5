/*
 * Sends the sign-in request directly and stores its answer as the key-value entries of a
 * remembered session. The working directory selects the installation, so it is switched before the
 * configuration and the database are used; the scope guard switches it back on either return.
 */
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
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    QDir::setCurrent(installationPath);
    // The installation's own machine id goes with the sign-in, as the client sends it.
    load_ini();
    CQvHttp::Json body = CQvHttp::Json::object();
    body["utel"] = utel.toStdString();
    // The service gets the lowercase hex MD5 of the password, not its text.
    body["password"] =
        QCryptographicHash::hash(DevServer::kDemoPassword, QCryptographicHash::Md5).toHex().toStdString();
    body["machineid"] = globalconst().text(QStringLiteral("MACHINEID")).toStdString();
    body["cversion"] = "1.0.0";
    const CQvHttp::Json answer = CQvHttp::put_json(QStringLiteral("sso/v1/users/login"), body);
    const CQvHttp::Json &record = firstRecord(answer);
    const QString userId = memberText(record, "id");
    const QString session = memberText(record, "sessionid");
    const QString expiry = memberText(record, "expireat");
    // Checked before the first set_qvkv(), so a refused sign-in leaves the remembered values as
    // they were.
    if (session.isEmpty() || expiry.isEmpty())
        return false;
    init_db_qvsys();
    set_qvkv(QStringLiteral("CURRENT_USER_USERID"), userId);
    set_qvkv(QStringLiteral("CURRENT_USER_UTEL"), utel);
    set_qvkv(QStringLiteral("CURRENT_USER_SESSIONID"), session);
    set_qvkv(QStringLiteral("CURRENT_USER_EXPIREAT"), expiry);
    set_qvkv(QStringLiteral("CURRENT_USER_AUTOLOGIN"), QStringLiteral("Y"));
    globalconst().remove(QStringLiteral("SESSION_QVSYS"));
    return true;
}
