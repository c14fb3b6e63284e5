#include "appstartup.h"
#include "controller/basicdata/clogin.h"
#include "controller/runningclient.h"
#include "help/help.h"
#include "lib/cmdline.h"
#include "lib/file/filehelp.h"
#include "lib/iniconfig.h"
#include "lib/instancelock.h"
#include "lib/startup.h"
#include "startupwarmup.h"
#include "view/firstpaint.h"
#include "view/qttranslations.h"
#include "view/qvdialogs.h"
#include "view/windowplacement.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

#include <iostream>

namespace
{

int show_login(int argc, char **argv, StartupWarmup &warmup)
{
    QApplication app(argc, argv);
    warmup.applicationReady();
    // The warm-up thread uses Qt until it is finished: before the application
    // object goes away, whatever happens.
    const auto warmupDone = qScopeGuard([&warmup] { warmup.finish(); });
    if (!installQtChineseTexts(app))
        std::cerr << "Qt's Chinese translation is not installed: standard buttons stay in English" << std::endl;
    // Later starts on this installation come here, and so does a join link.
    RunningClient running;

    std::unique_ptr<CLogin> login;
    // The product's font is added once the start has settled on a window:
    // added earlier, it would hold up the main window being built.
    const auto settledOn = [&warmup](QWidget *window) {
        firstpaint::whenPainted(window, [&warmup] { warmup.addProductFont(); });
    };
    try {
        // Started before the first window is built: the refresh runs while the
        // font database fills, and the window shows while it runs.
        SignInTask *resume = startRememberedSession();
        warmup.waitForFonts();
        // Start-up timing only: 0 once the main window is painted, 3 when the
        // sign-in window is left waiting for the user (the remembered session
        // was not used). A busy sign-in window is not the end of the start.
        login = makeLoginWindow(resume, [settledOn](QWidget *main) {
            firstpaint::exitAfterFirstPaint(main, 0);
            settledOn(main);
        });
        CLogin *window = login.get();
        const auto waitsForUser = [window, settledOn] {
            firstpaint::exitAfterFirstPaint(window, 3);
            settledOn(window);
            window->update();
        };
        if (resume)
            QObject::connect(window, &CLogin::resumeFailed, window, waitsForUser);
        else
            waitsForUser();
    } catch (const std::exception &e) {
        std::cerr << "start-up failed: " << e.what() << std::endl;
        return 1;
    }
    windowplacement::showCentredOnScreen(login.get());
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Without its configuration the client is not installed here: leave quietly.
    if (!QFileInfo::exists(QString::fromLatin1(kConfigPath)))
        return 1;
    StartupWarmup warmup;
    setProgramName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        if (const auto status = sys_init(args))
            return *status;
    } catch (const InstanceRunningError &e) {
        std::cerr << "start-up stopped: " << e.what() << std::endl;
        QApplication app(argc, argv);
        installQtChineseTexts(app);
        return RunningClient::startAgain(args);
    } catch (const JoinLinkError &) {
        // Already printed; a link mostly comes from the desktop, where no console is seen.
        QApplication app(argc, argv);
        installQtChineseTexts(app);
        qvdialogs::inform(nullptr, QStringLiteral("提示"), QStringLiteral("会议链接无效：会议号应为1到20位数字。"));
        return 1;
    } catch (const IniError &e) {
        std::cerr << "start-up failed: " << e.what() << std::endl;
        // A console command prints and ends; it never waits for a click.
        if (isConsoleCommand(args))
            return 1;
        // Started from the desktop, the user sees no console: the refusal is shown too.
        QApplication app(argc, argv);
        installQtChineseTexts(app);
        qvdialogs::inform(nullptr, QStringLiteral("提示"),
                          QStringLiteral("配置文件有误，客户端无法启动：\n%1").arg(QString::fromUtf8(e.what())));
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "start-up failed: " << e.what() << std::endl;
        return 1;
    }
    return show_login(argc, argv, warmup);
}
