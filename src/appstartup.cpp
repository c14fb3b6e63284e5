#include "appstartup.h"

#include "base/globalconst.h"
#include "lib/cmdline.h"
#include "lib/file/filehelp.h"
#include "lib/instancelock.h"
#include "lib/qvhttp.h"
#include "lib/startup.h"
#include "model/initdb.h"
#include "model/sys/sqlitepicturestore.h"

#include <iostream>

std::optional<int> sys_init(const QStringList &args)
{
    // The configuration first: one that is refused leaves everything as it was.
    load_ini();
    ensurePrivateDir(QString::fromLatin1(kDataDir));
    try {
        if (const auto status = deal_para(args, std::cout))
            return status;
    } catch (const std::exception &e) {
        std::cout << "deal_para error: " << e.what() << "\n"
                  << "sys to exit 1" << std::endl;
        // The user is told of a refused join link as well.
        if (dynamic_cast<const JoinLinkError *>(&e))
            throw;
        return 1;
    }
    // Before any database is opened: two clients must never write the same ones.
    InstanceLock::holdForProcess(QString::fromLatin1(kDataDir));
    init_db_qvsys();
    QString pictures = globalconst().text(QStringLiteral("DB_PIC"));
    if (pictures.isEmpty())
        pictures = QStringLiteral("./data/qvpic");
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(pictures));
    return std::nullopt;
}
