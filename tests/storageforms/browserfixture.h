#pragma once

// What the drive browser tests share: a development service, a signed-in
// registry with a fresh user database, a browser that has listed the root,
// and ways to pick entries, open them and answer the name dialogs.

#include "boxanswerer.h"
#include "devserver.h"
#include "signin.h"
#include "toplevelwindows.h"

#include "base/globalconst.h"
#include "controller/storage/cstgmain2.h"
#include "controller/storage/cstgviewer.h"
#include "model/initdb.h"

#include <QApplication>
#include <QInputDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Answers every text input dialog raised while it lives with `text` (or
// cancels it), recording the title, label and pre-filled text it saw.
class InputAnswerer final {
public:
    explicit InputAnswerer(QString text, bool accept = true) : m_text(std::move(text)), m_accept(accept)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList seen; // "title|label|prefill"

private:
    void poll()
    {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_last)
            return;
        m_last = dialog;
        seen << dialog->windowTitle() + "|" + dialog->labelText() + "|" + dialog->textValue();
        if (m_accept) {
            dialog->setTextValue(m_text);
            dialog->accept();
        } else {
            dialog->reject();
        }
    }
    QString m_text;
    bool m_accept;
    QTimer m_timer;
    QPointer<QInputDialog> m_last;
};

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
        QSignalSpy listed(browser.get(), &CStgModelBase::listed);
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
        for (const StgEntry &e : browser->entries()) {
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
        browser->currentView()->dic_current_opt_obj = *e;
        return true;
    }

    // Opens the named folder (or file) and waits for the listing (folders only).
    bool open(const QString &name)
    {
        const StgEntry *e = find(name);
        if (!e || !pick(name))
            return false;
        const bool folder = e->isFolder();
        QSignalSpy listed(browser.get(), &CStgModelBase::listed);
        browser->open_folder_file();
        return !folder || !listed.isEmpty() || listed.wait(20000);
    }

    bool waitListed(const std::function<void()> &action)
    {
        QSignalSpy listed(browser.get(), &CStgModelBase::listed);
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
        for (const StgEntry &e : browser->entries())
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
