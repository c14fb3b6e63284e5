#include "help/help.h"
#include "lib/startup.h"

#include <QApplication>
#include <QFileInfo>

#include <iostream>

namespace {

int show_login(int argc, char **argv)
{
    QApplication app(argc, argv);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Without its configuration the client is not installed here: leave quietly.
    if (!QFileInfo::exists(QString::fromLatin1(kConfigPath)))
        return 1;
    setProgramName(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        if (const auto status = sys_init(args))
            return *status;
    } catch (const std::exception &e) {
        std::cerr << "start-up failed: " << e.what() << std::endl;
        return 1;
    }
    return show_login(argc, argv);
}
