// The drive browser's two views over the folder of 10,000 entries, from the
// parsed listing to the view painted, each against a baseline measured in the
// same run:
//   list view: the browser's entries built and its table filled and painted,
//     against a bare QStandardItemModel with the same rows (same texts, the
//     same shared icons, check states) in a QTableView of the same size;
//   thumbnail view: the first screen of thumbnails, against the same model in
//     a QListView in icon mode of the same size.
// Median of five runs after a warm-up. Target: each at most 2 x its baseline.

#include "base/globalconst.h"
#include "controller/storage/cstgmain2.h"
#include "controller/storage/cstgviewer.h"
#include "controller/storage/interface/cfolders.h"
#include "model/initdb.h"

#include "devserver.h"
#include "signin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QListView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using Json = nlohmann::ordered_json;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Warm-up, then five timed runs; the median in milliseconds. `prepare` runs
// before each, outside the clock.
double timed(const std::function<void()> &run, const std::function<void()> &prepare = {})
{
    if (prepare)
        prepare();
    run();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// The same rows as the list view, built from the same listing into a model
// that no view watches yet (the cheapest way to fill it).
std::unique_ptr<QStandardItemModel> baselineModel(const Json &listing)
{
    auto owned = std::make_unique<QStandardItemModel>();
    QStandardItemModel &model = *owned;
    model.setHorizontalHeaderLabels({QStringLiteral("全部文件"), QStringLiteral("上传时间"), QStringLiteral("大小")});
    const std::vector<StgEntry> entries = stgEntriesOf(listing);
    model.setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        const StgEntry &e = entries[std::size_t(row)];
        auto *name = new QStandardItem(sharedStgIcon(e.picture), e.name);
        name->setCheckable(true);
        name->setCheckState(Qt::Unchecked);
        model.setItem(row, 0, name);
        model.setItem(row, 1, new QStandardItem(e.str_modifytime));
        model.setItem(row, 2, new QStandardItem(e.size));
    }
    return owned;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The views load their pictures from ./resources, as the client does from
    // its installation folder: run from the staged one.
    if (!QDir(QStringLiteral("resources/icon")).exists())
        QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/../stage"));
    if (!QDir(QStringLiteral("resources/icon")).exists()) {
        std::fprintf(stderr, "the staged pictures (resources/icon) are missing: build and stage first\n");
        return 1;
    }
    DevServer server;
    DevServer::Options options;
    options.extraArguments = QStringList{QStringLiteral("--large-folder")};
    options.startTimeoutMs = 600000;
    if (!server.start(options)) {
        std::fprintf(stderr, "development service: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    signInAs(server);
    QTemporaryDir dir;
    globalconst().set("DB_QVUDATA", dir.path() + "/u%s/qvudata.db");
    init_db_user();

    QString bigId;
    for (const StgEntry &e : stgEntriesOf(CFolders::query())) {
        if (e.name == QStringLiteral("大量文件"))
            bigId = e.id;
    }
    if (bigId.isEmpty()) {
        std::fprintf(stderr, "the folder of 10,000 entries is missing\n");
        return 1;
    }
    const Json listing = CFolders::query(bigId);
    const int count = int(listing["folders"].size() + listing["files"].size());

    CStgMain2 browser;
    browser.resize(MAIN_WIDTH, MAIN_HEIGHT);
    browser.show();
    QApplication::processEvents();
    const QSize listSize = browser.listView()->size();

    // The browser takes the listing over as it arrives from the worker.
    Json arrived;
    // The cache writer's thread is idle when the clock starts.
    const auto handOver = [&] {
        browser.browserModel()->waitForCache();
        arrived = listing;
    };
    const double list = timed(
        [&] {
            browser.browserModel()->showListing(bigId, std::move(arrived));
            (void)browser.listView()->grab();
        },
        handOver);
    std::unique_ptr<QStandardItemModel> model;
    QTableView table;
    table.resize(listSize);
    table.setIconSize(QSize(40, 40));
    table.verticalHeader()->setDefaultSectionSize(50);
    table.verticalHeader()->setVisible(false);
    table.show();
    const double listBase = timed([&] {
        auto next = baselineModel(listing);
        table.setModel(next.get());
        model = std::move(next);
        (void)table.grab();
    });

    browser.change_view_thum();
    QApplication::processEvents();
    const QSize thumSize = browser.thumArea()->size();
    const double thum = timed(
        [&] {
            browser.browserModel()->showListing(bigId, std::move(arrived));
            (void)browser.thumArea()->grab();
        },
        handOver);
    QListView icons;
    icons.setViewMode(QListView::IconMode);
    icons.setUniformItemSizes(true);
    icons.setGridSize(QSize(76, 76));
    icons.setIconSize(QSize(40, 40));
    icons.resize(thumSize);
    icons.show();
    const double thumBase = timed([&] {
        auto next = baselineModel(listing);
        icons.setModel(next.get());
        model = std::move(next);
        (void)icons.grab();
    });

    std::printf("entries: %d (list view %dx%d, thumbnails %dx%d)\n", count, listSize.width(), listSize.height(),
                thumSize.width(), thumSize.height());
    std::printf("list view:  %.1f ms; baseline QStandardItemModel + QTableView %.1f ms; ratio %.2f (target <= 2)\n",
                list, listBase, list / listBase);
    std::printf(
        "thumbnails: %.1f ms; baseline QStandardItemModel + QListView (icons) %.1f ms; ratio %.2f (target <= 2)\n",
        thum, thumBase, thum / thumBase);
    return 0;
}
