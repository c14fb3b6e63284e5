/*
 * Prepares what a contacts test starts from: it resets the global constants, optionally points
 * them at a development service, gives the user database a path of its own, initialises it and
 * zeroes the version keys last.
 */
#pragma once

#include "base/globalconst.h"
#include "lib/timeutil.h"
#include "model/basicdata/basicdatarows.h"
#include "model/dbsession.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

// A fresh user database for user 10001 in a temporary data folder, with every
// contacts version key at 0, talking to the given service address.
inline void openFreshUserDatabase(const QTemporaryDir &dir, const QString &serviceBase)
{
    globalconst().resetToBuiltins();
    if (!serviceBase.isEmpty()) {
        globalconst().set("DEV_ENV", true);
        globalconst().set("QV_DEV_SERVER", serviceBase);
    }
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("CURRENT_USER_USERID", "10001");
    // A new UUID folder for each call lets one QTemporaryDir serve many tests without two of them
    // sharing a database file.
    const QString folder = dir.path() + "/" + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(folder);
    // The %s is stored as it stands; nothing in this function fills it in.
    globalconst().set("DB_QVUDATA", folder + "/u%s/qvudata.db");
    init_db_user();
    for (const char *key : {"CURRENT_USER_FRIENDMAIN_VERSION", "CURRENT_USER_GROUPMAIN_VERSION",
                            "CURRENT_USER_GROUPMEMBER_VERSION", "CURRENT_USER_ORGMAIN_VERSION",
                            "CURRENT_USER_ORGMEMBER_VERSION", "CURRENT_USER_ORGMEMBEREXTERNAL_VERSION",
                            "CURRENT_USER_USERSET_VERSION"})
        set_userkv(key, 0);
}
