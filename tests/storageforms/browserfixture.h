#pragma once

// What the drive browser tests share: a development service, a signed-in
// registry with a fresh user database, a browser that has listed the root,
// and ways to pick entries and open them.

#include "boxanswerer.h"
#include "devserver.h"
#include "inputanswerer.h"
#include "signin.h"
#include "toplevelwindows.h"

#include "base/globalconst.h"
#include "controller/storage/cstgmain2.h"
#include "controller/storage/cstgviewer.h"
#include "model/initdb.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct BrowserFixture {
    DevServer server;
    QTemporaryDir dir;
    std::unique_ptr<CStgMain2> browser;

    bool start(const DevServer::Options &options = {})
    {
        if (!server.start(options))
            return false;
        signInAs(server);
        globalconst().set("DB_QVUDATA", dir.path() + "/u%s/qvudata.db");
        init_db_user();
        return makeBrowser();
    }

    bool makeBrowser()
    {
        browser = std::make_unique<CStgMain2>();
        QSignalSpy listed(browser->browserModel(), &StgBrowserModel::listed);
        return listed.wait(20000);
    }

    // Shows the browser at the form's size and waits until it is on screen.
    bool showBrowser()
    {
        browser->resize(1000, 647);
        browser->show();
        return QTest::qWaitForWindowExposed(browser.get());
    }

    void stop()
    {
        closeTopLevelWindows();
        browser.reset();
    }

    [[nodiscard]] const StgEntry *find(const QString &name) const
    {
        for (const StgEntry &e : browser->browserModel()->entries()) {
            if (e.name == name)
                return &e;
        }
        return nullptr;
    }

    // Makes the named entry the current one, as a double click or right click would.
    bool pick(const QString &name)
    {
        const StgEntry *e = find(name);
        if (!e || !browser->currentView())
            return false;
        browser->browserModel()->setCurrentEntry(*e);
        return true;
    }

    // Opens the named folder (or file) and waits for the listing (folders only).
    bool open(const QString &name)
    {
        const StgEntry *e = find(name);
        if (!e || !pick(name))
            return false;
        const bool folder = e->isFolder();
        QSignalSpy listed(browser->browserModel(), &StgBrowserModel::listed);
        browser->open_folder_file();
        return !folder || !listed.isEmpty() || listed.wait(20000);
    }

    bool waitListed(const std::function<void()> &action)
    {
        QSignalSpy listed(browser->browserModel(), &StgBrowserModel::listed);
        action();
        // A click processes events, so a quick answer may be listed before
        // the wait begins; the wait only counts what comes after it starts.
        return !listed.isEmpty() || listed.wait(20000);
    }

    // Checks the rows of the named entries in the list view (and only those).
    bool check(const QStringList &names)
    {
        CTableViewer *list = browser->listView();
        list->set_all_item_unchecked();
        int found = 0;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (names.contains(list->entryAt(row)->name)) {
                list->set_item_checked(row);
                ++found;
            }
        }
        return found == names.size();
    }

    // "METHOD /path" of each request under the prefix since the last clearLog.
    QStringList calls(const QByteArray &prefix = "/stg")
    {
        QStringList out;
        for (const RequestLogEntry &e : server.requestLog(prefix))
            out << QString::fromUtf8(e.method + ' ' + e.path());
        return out;
    }

    [[nodiscard]] QStringList names() const
    {
        QStringList out;
        for (const StgEntry &e : browser->browserModel()->entries())
            out << e.name;
        return out;
    }
};

inline QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    if (menu) {
        for (const QAction *a : menu->actions())
            out << a->text() + (a->isEnabled() ? "" : "(off)");
    }
    return out;
}
