// The drive's local cache: listings stored as rows, replaced by id, read
// back by folder, and written by one worker thread in arrival order.

#include "base/globalconst.h"
#include "model/initdb.h"
#include "model/storage/stgcache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Json = nlohmann::ordered_json;

namespace {

// 5000000000 does not fit into 32 bits and 1700000000.5 has a fraction, so storage that narrows
// either value shows up in listingMapsToRows().
Json fileEntry(const std::string &id, const std::string &folder, const std::string &name)
{
    return Json{{"fileid", id}, {"filename", name}, {"filesize", 5000000000LL}, {"modifytime", 1700000000.5},
                {"parentfolder", folder}, {"pages", 3}};
}

// A listing of `count` files named prefix + number, in folder `id`.
Json bigListing(const std::string &id, int count, const std::string &prefix)
{
    Json files = Json::array();
    // Ids are built from the folder and the number, "d1-0", "d1-1" and so on, without the prefix.
    // Two listings of one folder therefore share their ids and differ only in names, which the
    // replacement tests below depend on.
    for (int i = 0; i < count; ++i)
        files.push_back(fileEntry(id + "-" + std::to_string(i), id, prefix + std::to_string(i)));
    return Json{{"result", 0}, {"folderid", id}, {"foldername", prefix}, {"parentfolderid", "root"},
                {"system", 6}, {"files", files}, {"folders", Json::array()}};
}

} // namespace

class TestStgCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void listingMapsToRows();
    void listingStoredTwiceKeepsTheSecond();
    void rootIsTheOneNullParent();
    void writerKeepsArrivalOrder();
    void readsNeverSeeHalfAListing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and gives it a database in a new directory, so no rows carry over. User id
// and path are set before init_db_user() is called.
void TestStgCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    globalconst().resetToBuiltins();
    globalconst().set("CURRENT_USER_USERID", "10001");
    globalconst().set("DB_QVUDATA", m_dir->path() + "/u%s/qvudata.db");
    init_db_user();
}

void TestStgCache::listingMapsToRows()
{
    const Json listing = {
        {"result", 0},
        {"files", Json::array({Json{{"fileid", 7}, {"filename", "a.txt"}, {"parentfolder", "p"}},
                               Json{{"filename", "no id"}, {"parentfolder", "p"}}})},
        {"folders", Json::array({Json{{"folderid", "p"}, {"foldername", "子"}, {"parentfolderid", nullptr},
                                      {"meetinginfo", Json{{"confid", 1}}},
                                      {"files", Json::array({fileEntry("deep", "p", "深.txt")})}},
                                 Json{{"folderid", "q"}}})}};
    save_folder(listing);

    // No folderid at the top: only the entries. Ids as numbers become text.
    const std::vector<CM_Files> files = get_files("p");
    // Two of the three file entries: 7 from the top list and "deep" from the list nested in folder
    // p. The entry without a fileid is left out.
    QCOMPARE(int(files.size()), 2);
    for (const CM_Files &f : files) {
        if (f.id == "7") {
            QCOMPARE(f.pages, 1.0); // missing pages
            QCOMPARE(f.modifytime, 0.0);
        } else {
            QCOMPARE(f.id, QStringLiteral("deep"));
            QCOMPARE(f.filesize, 5000000000LL);
            QCOMPARE(f.modifytime, 1700000000.5);
        }
    }
    const auto p = get_folder("p");
    QVERIFY(p);
    QVERIFY(!p->parentfolderid); // sent as null, stored as null
    QCOMPARE(p->meetinginfo, QStringLiteral("{\"confid\":1}"));
    const auto q = get_folder("q");
    QVERIFY(q);
    // Null and missing must stay apart: a null parent marks the root for get_folder(QString()), so
    // q would pass for a root if its missing parent were stored as null.
    QCOMPARE(q->parentfolderid, std::optional<QString>(QString())); // missing: the empty text
    QCOMPARE(q->system, qint64(0));
    QVERIFY(!get_folder("nosuch"));
}

void TestStgCache::listingStoredTwiceKeepsTheSecond()
{
    // Both listings use the ids d1-0 to d1-2, so three rows must remain, not six, and each must
    // carry the second name.
    save_folder(bigListing("d1", 3, "旧"));
    save_folder(bigListing("d1", 3, "新"));
    const std::vector<CM_Files> files = get_files("d1");
    QCOMPARE(int(files.size()), 3);
    for (const CM_Files &f : files)
        QVERIFY(f.filename.startsWith("新"));
    QCOMPARE(get_folder("d1")->foldername, QStringLiteral("新"));

    upsert(CM_Folders{"d1", "单独", 1, "10001", QString("root"), 6, "10001", 1, 0, 0, ""});
    QCOMPARE(get_folder("d1")->foldername, QStringLiteral("单独"));
}

void TestStgCache::rootIsTheOneNullParent()
{
    // A null id asks for the folder whose parent is null; an empty database has none.
    QVERIFY(!get_folder(QString()));
    save_folder(Json{{"folderid", "r"}, {"parentfolderid", nullptr}, {"system", 1}});
    QCOMPARE(get_folder(QString())->id, QStringLiteral("r"));
    // A second null parent makes the answer ambiguous: nothing.
    save_folder(Json{{"folderid", "r2"}, {"parentfolderid", nullptr}, {"system", 1}});
    QVERIFY(!get_folder(QString()));
}

void TestStgCache::writerKeepsArrivalOrder()
{
    StgCacheWriter writer;
    Json listing = bigListing("d2", 2000, "先");
    writer.enqueue(listing);
    // The writer has its own copy: changing ours changes nothing.
    listing["foldername"] = "改";
    writer.enqueue(bigListing("d2", 2000, "后"));
    // Without this wait the reads below could still find the first listing, or nothing. The 2000
    // shared ids must then all carry the later name, which fails if the two were stored in the
    // wrong order.
    writer.waitIdle();
    QCOMPARE(writer.failures(), 0);
    QCOMPARE(get_folder("d2")->foldername, QStringLiteral("后"));
    for (const CM_Files &f : get_files("d2"))
        QVERIFY(f.filename.startsWith("后"));
}

void TestStgCache::readsNeverSeeHalfAListing()
{
    StgCacheWriter writer;
    writer.enqueue(bigListing("d3", 10000, "甲"));
    writer.enqueue(bigListing("d3", 10000, "乙"));
    int reads = 0;
    bool mixed = false;
    // Reads on this thread while the worker writes.
    for (int i = 0; i < 20; ++i) {
        // Three answers are allowed: nothing yet, all 10000 files of the first listing, or all
        // 10000 of the second. Another count, or names with different first characters, means that
        // a read saw a listing half written.
        const std::vector<CM_Files> files = get_files("d3");
        ++reads;
        if (files.empty())
            continue;
        if (files.size() != 10000)
            mixed = true;
        const QString first = files.front().filename.left(1);
        for (const CM_Files &f : files)
            mixed = mixed || !f.filename.startsWith(first);
    }
    writer.waitIdle();
    QVERIFY(!mixed);
    QCOMPARE(reads, 20);
    QCOMPARE(int(get_files("d3").size()), 10000);
    // Once the writer is idle the second listing must have replaced the first completely.
    QCOMPARE(get_files("d3").front().filename.left(1), QStringLiteral("乙"));
}

QTEST_GUILESS_MAIN(TestStgCache)
#include "tst_stgcache.moc"
