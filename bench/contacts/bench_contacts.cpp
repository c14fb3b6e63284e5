// The contacts windows with the large account (5,000 friends, 500 groups of
// 500 members, 50,000 organisation members in 200 departments): the account
// synchronised into a user database, a cold picture cache, and the service
// delaying every avatar by 200 ms. Each figure is printed beside the bare
// local look-ups the same view needs (the baseline), with its target.
#include "benchmemory.h"
#include "devserver.h"

#include "base/globalconst.h"
#include "controller/basicdata/contactavatars.h"
#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cgroupinterface.h"
#include "controller/basicdata/interface/cgroupmemberinterface.h"
#include "controller/basicdata/interface/corginterface.h"
#include "controller/basicdata/interface/cusersetinterface.h"
#include "controller/basicdata/interface/versionedsync.h"
#include "controller/basicdata/ugrpmainform.h"
#include "controller/basicdata/ugrpright.h"
#include "controller/basicdata/uselect.h"
#include "controller/basicdata/viewportrows.h"
#include "lib/qvhttp.h"
#include "model/sys/sqlitepicturestore.h"
#include "model/initdb.h"
#include "model/sys/kvstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// start() has to wait until the service has generated the whole account, hence minutes rather than
// seconds.
constexpr int kGenerationTimeoutMs = 10 * 60 * 1000;

// Wall-clock time of one call of body; 1,500,000 ns come back as 1.5.
double msOf(const std::function<void()> &body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lets the queued row refresh run, then paints synchronously.
void settle(QWidget *widget)
{
    QCoreApplication::processEvents();
    widget->repaint();
}

// Counts the figures that missed their target; main() turns it into the exit status.
int failures = 0;

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Prints one figure and counts it when it is over its target; hitting the target exactly still
// passes. The look-ups are printed for comparison only and do not affect the verdict.
void figure(const char *name, double ms, double baselineMs, double targetMs)
{
    const bool ok = ms <= targetMs;
    failures += ok ? 0 : 1;
    std::printf("%-38s %9.1f ms  (look-ups %8.1f ms)  target <= %6.0f ms  %s\n", name, ms, baselineMs, targetMs,
                ok ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, which picks the platform plugin then. A value
    // from outside is kept, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug and info messages are dropped; warnings and worse go to stderr, apart from the figures
    // on stdout.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // QV_BENCH_DIR keeps the generated account and its user database between
    // runs (the picture cache is emptied each time, so it stays cold).
    QTemporaryDir scratch;
    const QString kept = qEnvironmentVariable("QV_BENCH_DIR");
    const QDir dir(kept.isEmpty() ? scratch.path() : kept);
    if (!kept.isEmpty()) {
        QDir().mkpath(kept);
        // Only the pictures go; service.db and the user database stay for the next run.
        QDir(dir.filePath("pictures")).removeRecursively();
    }
    std::printf("Generating the large account and synchronising it (not measured) ...\n");
    // Flushed because the next step can take minutes and a redirected stdout would hold the line
    // back.
    std::fflush(stdout);
    DevServer server;
    DevServer::Options options;
    options.storePath = dir.filePath("service.db");
    options.startTimeoutMs = kGenerationTimeoutMs;
    options.extraArguments = QStringList{"--large-account"};
    if (!server.start(options)) {
        std::fprintf(stderr, "bench_contacts: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // The reset comes first, so that the values set below stand.
    globalconst().resetToBuiltins();
    globalconst().set("DEV_ENV", true);
    globalconst().set("QV_DEV_SERVER", server.baseUrl());
    globalconst().set("PLATFORM_CODE", "QV");
    globalconst().set("CURRENT_USER_USERID", "20001");
    globalconst().set("CURRENT_USER", QVariantMap{{"id", "20001"}, {"username", "大账户"}, {"utel", "13900000000"}});
    globalconst().set("DB_QVUDATA", dir.filePath("u%s/qvudata.db"));
    init_db_user();
    // A kept database that already holds friends is used as it is. Otherwise each stored version
    // is put back to 0 first, so that the collection is fetched from its beginning.
    if (kept.isEmpty() || CFriendInterface::get_friends_count() == 0) {
        for (const SyncCollection *c : contactsync::collectionsInOrder()) {
            set_userkv(c->kvKey, 0);
            contactsync::synchronise(*c);
        }
    }
    CQvHttp::init_cache(std::make_unique<SqlitePictureStore>(dir.filePath("pictures")));
    // The delay is set only now, so that it does not slow the synchronisation, and it covers just
    // the avatar paths.
    DevServerFault slow;
    slow.delayMs = 200;
    server.setFault("/stg/v1/avatars/", slow);
    std::printf("friends %lld, groups %lld, enterprises %lld\n\n", static_cast<long long>(CFriendInterface::get_friends_count()),
                static_cast<long long>(CGroupInterface::get_groups_count()),
                static_cast<long long>(COrgInterface::get_orgs_count()));

    // Reset after the synchronisation, so that the peak printed at the end covers the windows and
    // not the loading of the account.
    resetPeak();
    const qint64 before = currentMemory();

    // Tab click to the first paint with rows, friend mode.
    const double tabLookups = msOf([] {
        (void)CUsersetInterface::get_native_labels();
        (void)COrgInterface::get_orgs_count();
        (void)CFriendInterface::get_friends_count();
        (void)CFriendInterface::get_native_friends();
    });
    std::unique_ptr<UGrpMainForm> form;
    // Building the form, showing it and its first paint all count. The form is declared outside
    // because the later measurements go on using it.
    const double tab = msOf([&] {
        form = std::make_unique<UGrpMainForm>();
        form->resize(1000, 647);
        form->show();
        settle(form.get());
    });
    figure("contacts tab shown (friend mode)", tab, tabLookups, 1000);
    if (form->rows()->shownCount() == 0)
        std::printf("  no rows were shown\n");

    // Paging through the friends, top to bottom; the event loop runs between
    // steps as it does between a user's wheel turns.
    QTreeWidget *tree = form->tree();
    QScrollBar *bar = tree->verticalScrollBar();
    std::vector<double> steps;
    // The maximum is read again for each step. setValue() clamps to it, so the last step may be
    // shorter than a page and then ends the loop.
    while (bar->value() < bar->maximum()) {
        steps.push_back(msOf([&] {
            bar->setValue(bar->value() + bar->pageStep());
            // Refreshing directly puts the filling of the rows inside the timed step instead of
            // leaving it to a later event.
            form->rows()->refresh();
            settle(tree->viewport());
        }));
    }
    // Sorted, the last step is the slowest and the middle one the median; with four steps that is
    // the third, the upper of the two middle ones.
    std::sort(steps.begin(), steps.end());
    const double slowest = steps.empty() ? 0 : steps.back();
    // Paging has no look-ups measured beside it, so its baseline is printed as 0.
    figure("slowest paging step", slowest, 0, 100);
    std::printf("  %zu steps, median %.1f ms; %d row widgets alive, %d avatars decoded on the way\n", steps.size(),
                steps.empty() ? 0 : steps[steps.size() / 2], form->rows()->shownCount(), form->avatars()->decoded());
    // The last page's avatars, each delayed by the service.
    const int decodedBefore = form->avatars()->decoded();
    QElapsedTimer avatarsIn;
    avatarsIn.start();
    // An avatar that has left the queue may still be running, so both counts must reach zero.
    // After ten seconds the wait is given up and the count so far is printed.
    while ((form->avatars()->queued() > 0 || form->avatars()->running() > 0) && avatarsIn.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("  last page: %d more avatars decoded %.0f ms after the last step\n",
                form->avatars()->decoded() - decodedBefore, double(avatarsIn.elapsed()));
    // Back to the top, so that the expansions below start from the first rows.
    bar->setValue(0);

    // Expansions.
    QTreeWidgetItem *labels = tree->topLevelItem(1);
    const double labelLookups = msOf([] {
        (void)CUsersetInterface::get_native_labels();
        (void)CUsersetInterface::get_native_labels4meet();
    });
    figure("expanding 标签", msOf([&] {
               labels->setExpanded(true);
               settle(form.get());
           }),
           labelLookups, 500);
    // Collapsed again, so that the label rows do not add to the next figures.
    labels->setExpanded(false);
    QTreeWidgetItem *orgs = tree->topLevelItem(2);
    // This level is opened outside any measurement; it only brings up the enterprise row needed
    // next.
    orgs->setExpanded(true);
    settle(form.get());
    QTreeWidgetItem *enterprise = orgs->child(0);
    const QString enterpriseId = enterprise->data(0, rowrole::Id).toString();
    // The look-ups run before the expansion they are compared with, so the expansion may gain from
    // database pages already cached.
    const double enterpriseLookups = msOf([&] { (void)COrgInterface::get_native_subsByID(enterpriseId); });
    figure("expanding the enterprise", msOf([&] {
               enterprise->setExpanded(true);
               settle(form.get());
           }),
           enterpriseLookups, 500);
    QTreeWidgetItem *dept = enterprise->child(0);
    const QString deptId = dept->data(0, rowrole::Id).toString();
    const double deptLookups = msOf([&] { (void)COrgInterface::get_native_subsByID(deptId); });
    int members = 0;
    const double deptMs = msOf([&] {
        dept->setExpanded(true);
        settle(form.get());
    });
    // Counted after the timing. The members are taken two levels below the department, as children
    // of its child rows.
    for (int i = 0; i < dept->childCount(); ++i)
        members += dept->child(i)->childCount();
    figure("expanding one department", deptMs, deptLookups, 500);
    std::printf("  (%d members)\n", members);

    // The pane of a 500-member group.
    const QString groupId = CGroupInterface::get_native_groups().value(0).toMap().value("id").toString();
    const double paneLookups = msOf([&] {
        (void)CGroupInterface::get_native_groupByID(groupId);
        (void)CGroupMemberInterface::get_native_groupmembers(groupId);
        (void)CFriendInterface::friendsByUserId();
    });
    std::unique_ptr<UGrpRight> pane;
    // The pane is given the form's avatar loader, so it shares the loader's work so far and must
    // not outlive the form.
    const double paneMs = msOf([&] {
        pane = std::make_unique<UGrpRight>(groupId, QStringLiteral("group"), form->avatars());
        pane->show();
        settle(pane.get());
    });
    figure("pane of a 500-member group", paneMs, paneLookups, 1000);
    // Counts whole rows of six, so a partly filled last row counts as full: 84 rows print 504.
    std::printf("  (%d members in the grid)\n", pane->grid()->rowCount() * 6);
    // Destroyed before the form, whose avatar loader it uses.
    pane.reset();

    // The people picker with friends and groups.
    const double pickerLookups = msOf([] {
        (void)CFriendInterface::get_native_friends();
        (void)CGroupInterface::get_native_groups();
    });
    uSelect *picker = nullptr;
    // Timed like the form and the pane: built, shown and painted in one go.
    const double pickerMs = msOf([&] {
        picker = new uSelect(std::nullopt, true, false, true, std::nullopt);
        picker->show();
        settle(picker);
    });
    figure("people picker, friends and groups", pickerMs, pickerLookups, 1000);
    picker->close();

    // The peak since the reset above, so it spans all the windows opened here; the start value is
    // the resident size just after that reset.
    std::printf("\npeak memory %.1f MB (start %.1f MB)\n", mb(peakMemory()),
                mb(before));
    // The form goes first, while the service it sends its requests to is still running.
    form.reset();
    server.stop();
    // A single missed target makes the exit status 1, so a script can tell.
    return failures == 0 ? 0 : 1;
}
