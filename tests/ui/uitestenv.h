#pragma once

// What the window tests share: a development service, a fresh installation
// folder as the working directory with the configuration loaded and the
// system database open, and catchers for modal boxes, web pages and the
// program's exit.

#include "boxanswerer.h"
#include "devserver.h"
#include "tempinstallation.h"

#include <QMessageBox>
#include <QObject>
#include <QUrl>

#include <memory>

// Records the pages handed to the system's web browser.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> opened;

public Q_SLOTS:
    void handle(const QUrl &url) { opened.push_back(url); }
};

// One installation per test; the service runs for the whole test case.
class UiTestEnv final {
public:
    UiTestEnv();
    ~UiTestEnv();

    // Starts the service (once per test case).
    [[nodiscard]] bool startServer();
    // A new installation as the working directory, its configuration in the
    // registry and the system database open.
    [[nodiscard]] bool newInstallation();

    DevServer &server() { return m_server; }
    int quits = 0;

    // Signs the demo user in at the service directly; returns the session id.
    [[nodiscard]] QString serviceSession();

    static constexpr const char *kWebSite = "https://web.chenghui.test/";

private:
    DevServer m_server;
    std::unique_ptr<TempInstallation> m_install;
    QString m_startDir;
};

Q_DECLARE_METATYPE(QMessageBox::StandardButton)
