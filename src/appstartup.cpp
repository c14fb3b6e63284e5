/*
 * Brings the program from its arguments to its first window. sys_init() prepares the process in a
 * fixed order and stops at the first step that yields an exit status or throws.
 * startRememberedSession() may then hand a running task to makeLoginWindow(), and when that window
 * reports a sign-in, openMainWindow() takes its place.
 */
#include "appstartup.h"

#include "base/globalconst.h"
#include "controller/basicdata/clogin.h"
#include "controller/basicdata/signintask.h"
#include "controller/cmain.h"
#include "lib/cmdline.h"
#include "lib/file/filehelp.h"
#include "lib/instancelock.h"
#include "lib/qvhttp.h"
#include "lib/startup.h"
#include "model/initdb.h"
#include "model/loginprocess.h"
#include "model/sys/sqlitepicturestore.h"
#include "view/windowplacement.h"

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

SignInTask *startRememberedSession()
{
    if (!load_remembered_session())
        return nullptr;
    // The deadline is fixed before the thread starts, so the time spent building the login window
    // counts against the same limit.
    SignInTask *task = SignInTask::resumeRememberedSession(CLogin::signInDeadline());
    task->start();
    return task;
}

std::unique_ptr<CLogin> makeLoginWindow(SignInTask *resume, std::function<void(QWidget *)> mainOpened)
{
    auto login = std::make_unique<CLogin>();
    CLogin *window = login.get();
    QObject::connect(window, &CLogin::signedIn, window, [window, mainOpened = std::move(mainOpened)] {
        // The main window opens while the login window still exists, because it is centred on that
        // window's screen. It also keeps a window visible, as Qt by default ends the application
        // when the last one closes.
        CMain *main = openMainWindow(window);
        window->close();
        if (mainOpened)
            mainOpened(main);
    });
    // Resuming comes after the connection above, so a sign-in that ends quickly still opens the
    // main window.
    if (resume)
        window->resumeSession(resume);
    return login;
}

CMain *openMainWindow(const QWidget *opener)
{
    auto *main = new CMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->setStyleSheet(readQss(QStringLiteral("./resources/styleui.css")));
    windowplacement::showCentredOnScreen(main, opener);
    return main;
}
