// The drive browser against a development service: the history, failures and
// stale answers, the context menus by folder kind, and the operations with
// the requests they send and the refusals they report.

#include "browserfixture.h"
#include "consolecapture.h"

#include "lib/failurekind.h"
#include "lib/userfailure.h"

#include "controller/storage/interface/cfolders.h"
#include "controller/storage/stgdriveport.h"
#include "controller/storage/stgfilepane.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/viewer/cpicviewer.h"
#include "view/messagebox.h"

#include <QScreen>
#include <QFileDialog>
#include <QRegularExpression>

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

// The fault column of the failure table is stored in a QVariant, and addColumn and QFETCH need the
// type declared to Qt's meta-type system for that.
Q_DECLARE_METATYPE(DevServerFault)

class TestStgBrowser : public QObject
{
    Q_OBJECT
    BrowserFixture f;

private Q_SLOTS:
    // Qt Test calls this before each test, and again before each row of a data-driven one. A test
    // therefore starts with the root listed and a new browser whose history holds only the root.
    // If it fails, Qt Test skips the test body.
    void init() { QVERIFY2(f.start(), qPrintable(f.server.errorString())); }
    // Runs after a test that stopped early at a failed check too, so windows left open are closed
    // before the browser is destroyed.
    void cleanup() { f.stop(); }

    // Qt Test runs the slots in the order declared here. None may rely on another's browser, as
    // init makes a new one each time.
    void historyMovesOnlyWhenListingsArrive();
    void failedListingKeepsFolderAndTells();
    // Qt Test pairs this slot with the next by its _data suffix: it fills a table, and the test
    // then runs once per row.
    void failureBoxesSayWhatUserCanDo_data();
    void failureBoxesSayWhatUserCanDo();
    void answerForFolderNoLongerAskedIsDropped();
    void windowStaysResponsiveDuringSlowListing();
    void menuFollowsFolderKind();
    void menuKindFromCacheWhenListingHasNone();
    void clipboardCopyCutPaste();
    void pasteStopsAtRefusalAndKeepsRest();
    void renameKeepsExtensionAndRefusesBadNames();
    void deleteEmptiesClipboardAndRecycles();
    void foreverDeleteAsksFirst();
    void unpreviewableFileShowsItsPane();
    void picturesAndDocumentsOpenInTheViewer();
    void archiveDoubleClickDownloadsThatEntry();
    void uploadGoesToFolderShownWhenChosen();
    void uploadIntoFolderNoLongerShownIsTold();
    void sideWindowsOpenOverTheBrowser();
    void closingDuringDownloadCancelsAndEndsWorkers();
};

// Walks two folders down, back to the root and forward again, then branches off. Each move is made
// through waitListed or open, because folder, history and buttons are checked only once the new
// listing is in.
void TestStgBrowser::historyMovesOnlyWhenListingsArrive()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(!b->backButton()->isEnabled());
    QVERIFY(!b->forwardButton()->isEnabled());
    QVERIFY(f.names().contains("照片"));
    // Folders first, then files, each in the order received.
    QVERIFY(f.find("项目资料")->isFolder());
    // The last entry being a file, while 项目资料 is a folder, shows the grouping. This relies on the
    // root of the development service holding at least one file.
    QVERIFY(!b->browserModel()->entries().back().isFolder());

    QVERIFY(f.open("企业网盘"));
    const QString a = b->browserModel()->currentFolderId();
    QVERIFY(f.open("研发部"));
    const QString dept = b->browserModel()->currentFolderId();
    // The root's id is the empty string, so two opens give three history entries, with the
    // position on the last.
    QCOMPARE(b->browserModel()->history(), (QStringList{QString(), a, dept}));
    QVERIFY(b->backButton()->isEnabled());
    QVERIFY(!b->forwardButton()->isEnabled());

    // The position goes from 2 to 1 here and from 1 to 0 on the next line. Each step waits for its
    // listing, so the second starts from the folder the first arrived at.
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QCOMPARE(b->browserModel()->currentFolderId(), QString());
    QVERIFY(!b->backButton()->isEnabled());
    QVERIFY(b->forwardButton()->isEnabled());
    QVERIFY(f.waitListed([b] { b->navigat_forward(); }));
    QVERIFY(f.waitListed([b] { b->navigat_forward(); }));
    QCOMPARE(b->browserModel()->currentFolderId(), dept);
    QVERIFY(!b->forwardButton()->isEnabled());

    // Back twice, then another folder: what lay ahead is dropped.
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    // Opened from position 0, 照片 replaces the two folders ahead: the history becomes the root and
    // 照片, hence size 2 and position 1.
    QVERIFY(f.open("照片"));
    QCOMPARE(b->browserModel()->history().size(), 2);
    QCOMPARE(b->browserModel()->historyPos(), 1);
    QVERIFY(!b->forwardButton()->isEnabled());

    // Refresh lists again without touching the history.
    f.server.clearLog();
    // The log was cleared just before, so the single call counted next is the refresh itself.
    QVERIFY(f.waitListed([b] { b->refresh_data(); }));
    QCOMPARE(f.calls().size(), 1);
    QCOMPARE(b->browserModel()->history().size(), 2);
}

// Has the service refuse one folder and compares the browser with its state before the attempt:
// same folder, history, number of entries and back button.
void TestStgBrowser::failedListingKeepsFolderAndTells()
{
    CStgMain2 *b = f.browser.get();
    // The id is copied out because find returns a pointer into the model's entries, which a new
    // listing may replace.
    const QString photos = f.find("照片")->id;
    DevServerFault refuse;
    refuse.result = 9;
    QVERIFY(f.server.setFault("/stg/v1/folders/" + photos, refuse));
    const int before = int(b->browserModel()->entries().size());
    // The answerer has to exist before the request is made, so that it is in place when the error
    // box opens.
    BoxAnswerer box;
    QSignalSpy failed(b->browserModel(), &StgBrowserModel::failed);
    // The fixture's open would not do here: it waits for a listed signal, which a refused listing
    // does not bring, and would return false after 20 seconds.
    QVERIFY(f.pick("照片"));
    b->open_folder_file();
    QVERIFY(failed.wait(20000));
    QCOMPARE(box.seen().title, QStringLiteral("出错"));
    QVERIFY(box.seen().text.contains("9"));
    QCOMPARE(b->browserModel()->currentFolderId(), QString());
    QCOMPARE(b->browserModel()->history(), QStringList{QString()});
    QCOMPARE(int(b->browserModel()->entries().size()), before);
    QVERIFY(!b->backButton()->isEnabled());
}

// Each row pairs a fault with the exact box text it must lead to. Qt Test calls this before init,
// when there is no browser to look the folder up in, so the paths carry the placeholder {photos}
// and the test fills in the id.
void TestStgBrowser::failureBoxesSayWhatUserCanDo_data()
{
    QTest::addColumn<QString>("path"); // under /stg/v1/; {photos} is the folder 照片
    QTest::addColumn<DevServerFault>("fault");
    QTest::addColumn<bool>("rename"); // a rename of 照片 instead of opening it
    QTest::addColumn<QString>("box");
    // A failing service answers with its own error page, not an envelope.
    DevServerFault status;
    status.httpStatus = 500;
    status.body = "<html>internal error</html>";
    DevServerFault notJson;
    notJson.body = "<html>busy</html>";
    DevServerFault dropped;
    dropped.drop = true;
    DevServerFault refused;
    refused.result = 9;
    // The expected text is this lead-in plus a reason from the same helpers the program has for
    // its messages. The rows thus check which reason is chosen, while the test body checks the
    // wording for foreign characters.
    const QString open = QStringLiteral("无法打开文件夹：");
    const QString invalid = userFailureText(ClassifiedError(FailureKind::InvalidAnswer, ""));
    QTest::newRow("service error") << "folders/{photos}" << status << false << open + userStatusText(500);
    QTest::newRow("answer not JSON") << "folders/{photos}" << notJson << false << open + invalid;
    QTest::newRow("connection dropped") << "folders/{photos}" << dropped << false
                                        << open + userFailureText(ClassifiedError(FailureKind::Transport, ""));
    QTest::newRow("refused") << "folders/{photos}" << refused << false << open + userRefusalText("9");
    // Rename rows fault a different path, and their lead-in names the folder, so a listing error
    // shown by mistake would not match.
    QTest::newRow("rename refused") << "foldersname/{photos}/" << refused << true
                                    << QStringLiteral("重命名“照片”失败：") + userRefusalText("9");
    QTest::newRow("rename not JSON") << "foldersname/{photos}/" << notJson << true
                                     << QStringLiteral("重命名“照片”失败：") + invalid;
}

// Runs one row: sets the fault, triggers the request by opening or renaming 照片, then compares the
// box and the console. Both branches end in the model's failed signal, so the rest is shared.
void TestStgBrowser::failureBoxesSayWhatUserCanDo()
{
    QFETCH(QString, path);
    QFETCH(DevServerFault, fault);
    QFETCH(bool, rename);
    QFETCH(QString, box);
    CStgMain2 *b = f.browser.get();
    const QString photos = f.find("照片")->id;
    // Capturing starts before the request, so that the lines logged on failure are among those
    // searched at the end.
    ConsoleCapture console;
    // QString::replace changes the string in place, so it works on a copy. With the id X,
    // "folders/{photos}" becomes "/stg/v1/folders/X".
    QVERIFY(f.server.setFault("/stg/v1/" + QString(path).replace("{photos}", photos), fault));
    BoxAnswerer answerer;
    QSignalSpy failed(b->browserModel(), &StgBrowserModel::failed);
    QVERIFY(f.pick("照片"));
    if (rename) {
        // The answerer is gone at the end of this block, so the name prompt has to be answered
        // while rename_folder_file is still running.
        InputAnswerer input("相片");
        b->rename_folder_file();
    } else {
        b->open_folder_file();
    }
    QVERIFY(failed.wait(20000));
    // The failed signal can arrive before the box has been shown and answered, so the text is read
    // only after this wait.
    QTRY_VERIFY(answerer.answered());
    const QString text = answerer.seen().text;
    QCOMPARE(text, box);
    // No request, address or library words: Chinese a user can act on, the
    // number of a status or result code at most.
    QVERIFY2(!text.contains(QRegularExpression("[A-Za-z/:]")), qPrintable(text));
    // The console keeps what a developer needs: which folder's request failed.
    bool named = false;
    for (const QString &line : console.lines())
        named = named || line.contains(photos);
    QVERIFY2(named, qPrintable(console.lines().join('\n')));
}

// Opens a slow folder and, without waiting, a quick one. The later request must win, and the late
// answer must not add a listing, change the folder or enter the history.
void TestStgBrowser::answerForFolderNoLongerAskedIsDropped()
{
    CStgMain2 *b = f.browser.get();
    const QString photos = f.find("照片")->id;
    DevServerFault slow;
    slow.delayMs = 1500;
    QVERIFY(f.server.setFault("/stg/v1/folders/" + photos, slow));
    QSignalSpy listed(b->browserModel(), &StgBrowserModel::listed);
    QVERIFY(f.pick("照片"));
    b->open_folder_file();
    // The root is still the folder shown, as the first open has not been answered, so 项目资料 can be
    // picked from its entries.
    QVERIFY(f.pick("项目资料"));
    const QString project = f.find("项目资料")->id;
    b->open_folder_file();
    QVERIFY(listed.wait(20000));
    QCOMPARE(b->browserModel()->currentFolderId(), project);
    // The slow answer comes and changes nothing.
    QTest::qWait(2000);
    // The delay is 1500 ms and the pause above 2000 ms, so the slow answer has had time to arrive.
    // A count still at 1 means it was not listed.
    QCOMPARE(listed.count(), 1);
    QCOMPARE(b->browserModel()->currentFolderId(), project);
    QCOMPARE(b->browserModel()->history(), (QStringList{QString(), project}));
}

// A timer on the window's own thread counts how often the event loop gets a turn while a listing
// is held back for 1500 ms.
void TestStgBrowser::windowStaysResponsiveDuringSlowListing()
{
    CStgMain2 *b = f.browser.get();
    DevServerFault slow;
    slow.delayMs = 1500;
    QVERIFY(f.server.setFault("/stg/v1/folders/", slow));
    int ticks = 0;
    QTimer timer;
    // At one tick every 20 ms, 1500 ms leave room for about 75. The check asks for 10, so a loaded
    // machine still passes while a blocked loop does not.
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QSignalSpy listed(b->browserModel(), &StgBrowserModel::listed);
    b->refresh_data();
    // Being busy straight after the call shows that refresh_data starts the request and returns
    // without waiting for the answer.
    QVERIFY(b->browserModel()->busy());
    QVERIFY(listed.wait(20000));
    QVERIFY(!b->browserModel()->busy());
    // Blocked, the timer would have fired at most once.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

// Compares whole menus, in order, for one entry of each folder kind. menuTexts adds "(off)" to a
// disabled item, so a change in what is enabled fails the test as well as a change of text.
void TestStgBrowser::menuFollowsFolderKind()
{
    CStgMain2 *b = f.browser.get();
    // A shared folder entry gets no menu; an ordinary one the general menu with paste off.
    QVERIFY(f.pick("王芳的共享"));
    // show_context_menu returns while the menu is still open, so the test can read it through
    // shownMenu and then has to close it. Here no menu may be left to read.
    b->show_context_menu({});
    QVERIFY(!b->shownMenu());
    QVERIFY(f.pick("照片"));
    b->show_context_menu({});
    QCOMPARE(menuTexts(b->shownMenu()),
             (QStringList{"打开", "下载", "共享(off)", "复制", "剪切", "粘贴(off)", "移动到(off)", "删除", "重命名", "属性"}));
    b->shownMenu()->close();

    QVERIFY(f.open("会议文件"));
    QVERIFY(f.pick("每周例会"));
    b->show_context_menu({});
    QCOMPARE(menuTexts(b->shownMenu()), (QStringList{"加星", "删除"}));
    b->shownMenu()->close();
    QVERIFY(f.open("每周例会"));
    QVERIFY(f.pick("例会纪要.docx"));
    b->show_context_menu({});
    QCOMPARE(menuTexts(b->shownMenu()),
             (QStringList{"转发(off)", "复制", "加星", "重命名", "移动到(off)", "文件详情", "删除"}));
    b->shownMenu()->close();

    // Two steps back, from 每周例会 through 会议文件 to the root, because 企业网盘 can only be found among the
    // root's entries.
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QVERIFY(f.open("企业网盘"));
    QVERIFY(f.open("研发部"));
    QVERIFY(f.pick("研发规范.pdf"));
    b->show_context_menu({});
    QCOMPARE(menuTexts(b->shownMenu()), QStringList{"删除"});
    b->shownMenu()->close();
}

void TestStgBrowser::menuKindFromCacheWhenListingHasNone()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.open("企业网盘"));
    QVERIFY(f.open("研发部"));
    const QString folder = b->browserModel()->currentFolderId();
    QCOMPARE(b->browserModel()->currentFolderKind(), int(FT_DEPARTMENT));
    // The kind just listed must have reached the cache before the next listing leaves it out, or
    // there would be nothing to fall back on.
    b->browserModel()->waitForCache();

    // The same folder listed again without its kind: the cached kind still
    // chooses the department menu, though this listing then caches a 0.
    StgBrowserModel::Json listing = CFolders::query(folder, QStringLiteral("name"));
    // The folder kind comes from this field, and 0 means that the listing does not tell it.
    listing["system"] = 0;
    // Hands the altered answer straight to the model, since the service itself would send the
    // kind.
    b->browserModel()->showListing(folder, listing);
    // Once this write is done the cache holds 0, and the check that follows shows that the kind
    // already chosen for the shown folder stays.
    b->browserModel()->waitForCache();
    QCOMPARE(b->browserModel()->currentFolderKind(), int(FT_DEPARTMENT));
    QVERIFY(f.pick("研发规范.pdf"));
    b->show_context_menu({});
    QCOMPARE(menuTexts(b->shownMenu()), QStringList{"删除"});
    b->shownMenu()->close();

    // Neither the listing nor the cache knows the folder: kind 0, the general menu.
    listing["folderid"] = "no-such-folder";
    // Only the folder id is changed. The rows are still those of 研发部, which is why 研发规范.pdf can be
    // picked below.
    b->browserModel()->showListing(QStringLiteral("no-such-folder"), listing);
    QCOMPARE(b->browserModel()->currentFolderKind(), 0);
    QVERIFY(f.pick("研发规范.pdf"));
    b->show_context_menu({});
    // value(0) gives an empty string for an empty menu, so a missing menu ends in a failed
    // comparison and not in an index error.
    QCOMPARE(menuTexts(b->shownMenu()).value(0), QStringLiteral("打开"));
    b->shownMenu()->close();
}

// Follows the clipboard through copies and cuts, then pastes a mixture of both into another folder
// and checks the requests, the message and the emptied clipboard.
void TestStgBrowser::clipboardCopyCutPaste()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.check({"说明.txt"}));
    b->copy_folder_file();
    QVERIFY(f.check({"演示.mp4", "照片"}));
    b->cut_folder_file();
    // One copied file plus two cut entries make three. The copied one keeps index 0 because cut
    // appends.
    QCOMPARE(b->browserModel()->clipboard().size(), 3);
    QCOMPARE(b->browserModel()->clipboard().at(0).operation, QStringLiteral("copy"));
    QCOMPARE(b->browserModel()->clipboard().at(2).operation, QStringLiteral("cut"));

    // Copy starts the clipboard afresh; cut adds to it.
    QVERIFY(f.check({"资料包.zip"}));
    b->copy_folder_file();
    QCOMPARE(b->browserModel()->clipboard().size(), 1);
    QVERIFY(f.check({"说明.txt", "项目资料"}));
    b->cut_folder_file();
    QVERIFY(f.check({"照片"}));
    b->copy_folder_file();
    // The copy drops the three entries held before it, one copied and two cut, and leaves only 照片.
    QCOMPARE(b->browserModel()->clipboard().size(), 1);
    QCOMPARE(b->browserModel()->clipboard().at(0).type, QStringLiteral("folder"));

    QVERIFY(f.check({"说明.txt"}));
    // The clipboard now holds 照片 as a copy and 说明.txt as a cut. Opening another folder must keep
    // both for the paste.
    b->cut_folder_file();
    QVERIFY(f.open("项目资料"));
    const QString project = b->browserModel()->currentFolderId();
    f.server.clearLog();
    BoxAnswerer box;
    QVERIFY(f.waitListed([b] { b->paste_folder_file(); }));
    // The copied folder: no request, the user is told; the cut file moves.
    QCOMPARE(f.calls(), (QStringList{"PUT /stg/v1/files/" + f.find("说明.txt")->id + "/",
                                      "GET /stg/v1/folders/" + project + "/"}));
    QCOMPARE(box.count(), 1);
    QVERIFY(box.seen().text.contains("照片"));
    // The folder that could not be copied is dropped as well, so a second paste would not report
    // it again.
    QVERIFY(b->browserModel()->clipboard().isEmpty());
}

// Pastes two copies of which the service refuses the second. What succeeded must be shown, and
// what did not must stay on the clipboard.
void TestStgBrowser::pasteStopsAtRefusalAndKeepsRest()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.check({"说明.txt", "演示.mp4"}));
    b->copy_folder_file();
    // Names are taken from the clipboard because check marks rows in the order of the list view,
    // not in the order of the names passed to it.
    const QString first = b->browserModel()->clipboard().at(0).name;
    const QString second = b->browserModel()->clipboard().at(1).name;
    QVERIFY(f.open("项目资料"));
    DevServerFault refuse;
    refuse.result = 3;
    refuse.after = 1; // the first copy passes, the second is refused
    QVERIFY(f.server.setFault("/stg/v1/filescopy", refuse));
    BoxAnswerer box;
    // The folder is listed again even though the paste stopped, which is how the first copy can be
    // found among the names below.
    QVERIFY(f.waitListed([b] { b->paste_folder_file(); }));
    QCOMPARE(box.seen().title, QStringLiteral("出错"));
    QVERIFY2(box.seen().text.contains(second), qPrintable(box.seen().text));
    QCOMPARE(b->browserModel()->clipboard().size(), 1);
    QCOMPARE(b->browserModel()->clipboard().at(0).name, second);
    QVERIFY(f.names().contains(first));
    QVERIFY(!f.names().contains(second));
}

// Each case sits in its own block so that its answerers are gone before the next prompt opens.
void TestStgBrowser::renameKeepsExtensionAndRefusesBadNames()
{
    CStgMain2 *b = f.browser.get();
    {
        InputAnswerer input("摘要");
        QVERIFY(f.pick("说明.txt"));
        QVERIFY(f.waitListed([b] { b->rename_folder_file(); }));
        // The answerer records title, prompt and initial text, joined by bars. The prompt offers
        // 说明 without its extension, and .txt is put back after the answer: 摘要 becomes 摘要.txt.
        QCOMPARE(input.seen, QStringList{"重命名|请输入新的名称:|说明"});
        QVERIFY(f.names().contains("摘要.txt"));
    }
    {
        // The unchanged name sends nothing.
        f.server.clearLog();
        InputAnswerer input("摘要");
        QVERIFY(f.pick("摘要.txt"));
        b->rename_folder_file();
        QCOMPARE(input.seen.size(), 1);
        // No signal tells that nothing was sent, so a short pause gives a stray request time to
        // reach the log.
        QTest::qWait(100);
        QVERIFY(f.calls().isEmpty());
    }
    // Covers a blank name, both slashes and a control character. The messages are compared by
    // their beginning only.
    const struct {
        const char *text;
        const char *message;
    } bad[] = {{"  ", "新的名称不可为空！"}, {"a/b", "新的名称不可包含"}, {"a\\b", "新的名称不可包含"}, {"a\tb", "新的名称不可包含"}};
    for (const auto &c : bad) {
        f.server.clearLog();
        InputAnswerer input(c.text);
        BoxAnswerer box;
        QVERIFY(f.pick("项目资料"));
        b->rename_folder_file();
        QCOMPARE(box.seen().title, QStringLiteral("出错"));
        QVERIFY2(box.seen().text.startsWith(QString::fromUtf8(c.message)), c.text);
        QVERIFY(f.calls().isEmpty());
    }
    {
        // New folder: the same rules, then the folder appears.
        f.server.clearLog();
        InputAnswerer input("");
        BoxAnswerer box;
        b->create_new_folders();
        // The prompt proposes 新建文件夹, but the empty answer is what counts: it is refused before a
        // request is made.
        QCOMPARE(input.seen, QStringList{"新建文件夹|请输入新建文件夹的名称:|新建文件夹"});
        QCOMPARE(box.seen().text, QStringLiteral("新建文件夹的名称不可为空！"));
        QVERIFY(f.calls().isEmpty());
    }
    // A space inside a name is accepted, unlike the name made only of spaces that was refused
    // above.
    InputAnswerer input("资料 2026");
    QVERIFY(f.waitListed([b] { b->create_new_folders(); }));
    QVERIFY(f.find("资料 2026") && f.find("资料 2026")->isFolder());
}

// Deletes a file and a folder while a third entry is on the clipboard, then repeats the deletion
// against a refusal.
void TestStgBrowser::deleteEmptiesClipboardAndRecycles()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.check({"资料包.zip"}));
    b->copy_folder_file();
    QVERIFY(f.check({"说明.txt", "照片"}));
    f.server.clearLog();
    QVERIFY(f.waitListed([b] { b->delete_folder_file(); }));
    // 资料包.zip was copied but not deleted, so this shows that a delete clears the whole clipboard
    // and not just the deleted entries.
    QVERIFY(b->browserModel()->clipboard().isEmpty());
    const QList<RequestLogEntry> log = f.server.requestLog("/stg/v1/recycles");
    // Both entries go in one request. The folder comes first in it although it was checked second
    // by name, as folders stand above files in the list.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).method, QByteArray("POST"));
    const QJsonArray list = log.at(0).jsonBody().value("recyclelist").toArray();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toObject().value("recycletype").toString(), QStringLiteral("folder"));
    QVERIFY(!f.find("说明.txt") && !f.find("照片"));

    // A refusal names what was not deleted, and the folder is listed again.
    DevServerFault refuse;
    refuse.result = 4;
    QVERIFY(f.server.setFault("/stg/v1/recycles", refuse));
    BoxAnswerer box;
    QVERIFY(f.check({"演示.mp4"}));
    // The wait succeeds only if the folder is listed after the refusal too.
    QVERIFY(f.waitListed([b] { b->delete_folder_file(); }));
    QVERIFY(box.seen().text.contains("演示.mp4"));
    QVERIFY(f.find("演示.mp4"));
}

// Runs the same deletion twice on one checked row, first declined and then confirmed. The row is
// not checked again in between, so declining has to leave the selection as it was.
void TestStgBrowser::foreverDeleteAsksFirst()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.open("企业网盘"));
    QVERIFY(f.open("研发部"));
    QVERIFY(f.check({"研发规范.pdf"}));
    f.server.clearLog();
    {
        BoxAnswerer no(QMessageBox::Cancel);
        b->delete_forever_department_recycle_file();
        QCOMPARE(no.seen().title, QStringLiteral("永久删除"));
        QTest::qWait(100);
        QVERIFY(f.calls().isEmpty());
    }
    BoxAnswerer yes(QMessageBox::Ok);
    QVERIFY(f.waitListed([b] { b->delete_forever_department_recycle_file(); }));
    // Only the first call is compared, because the new listing adds a request after the deletion.
    QCOMPARE(f.calls().first(), "DELETE /stg/v1/departmentrecycle/");
    QVERIFY(!f.names().contains("研发规范.pdf"));
}

void TestStgBrowser::unpreviewableFileShowsItsPane()
{
    CStgMain2 *b = f.browser.get();
    // The browser is not shown in this test, so isVisible would be false for its children.
    // isVisibleTo asks whether they would be visible if it were.
    QVERIFY(b->placeholder()->isVisibleTo(b));
    QVERIFY(f.open("演示.mp4"));
    QVERIFY(!b->placeholder()->isVisibleTo(b));
    StgFilePane *pane = b->filePane();
    QVERIFY(pane && pane->isVisibleTo(b));
    QCOMPARE(pane->nameLabel()->text(), QStringLiteral("演示.mp4"));
    // A label left to detect its format could render a file name containing markup as rich text.
    QCOMPARE(pane->nameLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(pane->sizeLabel()->text(), QStringLiteral("4K"));
    QCOMPARE(pane->downloadButton()->text(), QStringLiteral("下载"));
}

// Opens two pictures and then a document in one viewer, checking its file list, its position and
// what it keeps between them.
void TestStgBrowser::picturesAndDocumentsOpenInTheViewer()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    QVERIFY(f.open("照片"));
    QStringList pictures;
    for (const StgEntry &e : b->browserModel()->entries())
        pictures << e.id;
    QVERIFY(f.open("小图2.png"));
    CPicViewer *viewer = b->port()->viewer();
    QVERIFY(viewer && viewer->isVisibleTo(b));
    QVERIFY(!b->placeholder()->isVisibleTo(b));
    // The viewer gets the whole folder in listing order, so its position is the index of the
    // opened picture and it can step to the neighbours.
    QCOMPARE(viewer->lst_file_ids, pictures);
    const int second = pictures.indexOf(f.find("小图2.png")->id);
    QCOMPARE(viewer->int_file_pos, second);
    // Picture data is fetched after the viewer opens, so an empty stream is normal at first.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->lst_file_stream.at(second).isEmpty(), 20000);
    // The viewer fits the right pane: the form keeps its size and every tool button shows whole.
    QApplication::processEvents();
    // A viewer with too large a minimum size would have pushed the window beyond the size
    // showBrowser gave it.
    QCOMPARE(b->size(), QSize(1000, 647));
    for (QPushButton *button : viewer->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(viewer))
            QVERIFY2(b->rect().contains(QRect(button->mapTo(b, QPoint(0, 0)), button->size())),
                     qPrintable(button->text()));
    }

    // Another picture of the same folder: the same viewer keeps what it fetched.
    QVERIFY(f.open("小图3.png"));
    QCOMPARE(b->port()->viewer(), viewer);
    QCOMPARE(viewer->int_file_pos, pictures.indexOf(f.find("小图3.png")->id));
    QVERIFY(!viewer->lst_file_stream.at(second).isEmpty());

    // A document: its pages, and its own id for details and download.
    QVERIFY(f.waitListed([b] { b->navigat_back(); }));
    QVERIFY(f.open("项目资料"));
    const QString pdf = f.find("设计评审.pdf")->id;
    QVERIFY(f.open("设计评审.pdf"));
    // The list of pictures is replaced by one id per page, five for this document, once the pages
    // are known.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->lst_file_ids.size(), 5, 20000);
    QCOMPARE(viewer->int_file_pos, 0);
    // Page ids differ from the document's id, so current_target_id is what leads back to the file
    // itself.
    QCOMPARE(viewer->current_target_id(), pdf);
    QVERIFY(!viewer->lst_file_ids.contains(pdf));
}

void TestStgBrowser::archiveDoubleClickDownloadsThatEntry()
{
    CStgMain2 *b = f.browser.get();
    QTemporaryDir target;
    StgTransferQueue *queue = b->port()->queue();
    // Stands in for the folder dialog, which would otherwise wait for a user.
    queue->setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
    QSignalSpy finished(queue, &StgTransferQueue::batchFinished);
    // A different entry is checked on purpose: a download that went by the checked rows would
    // fetch 说明.txt and fail the file list below.
    QVERIFY(f.check({"说明.txt"}));
    // The pointer leads into the model's entries and is used until the last check, so nothing in
    // between may list the folder again.
    const StgEntry *zip = f.find("资料包.zip");
    QVERIFY(zip);
    CTableViewer *list = b->listView();
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->entryAt(row)->id == zip->id)
            list->double_clicked(list->model()->index(row, 0));
    }
    // The right pane shows the archive, not the empty placeholder.
    QVERIFY(!b->placeholder()->isVisibleTo(b));
    QVERIFY(b->filePane() && b->filePane()->isVisibleTo(b));
    QCOMPARE(b->filePane()->nameLabel()->text(), QStringLiteral("资料包.zip"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"资料包.zip"});
    QCOMPARE(QFileInfo(target.filePath("资料包.zip")).size(), zip->bytes);
}

// Uploads through the real file dialog, answered by a timer, and checks that the batch goes to the
// folder open at the time and that this folder is then listed once.
void TestStgBrowser::uploadGoesToFolderShownWhenChosen()
{
    CStgMain2 *b = f.browser.get();
    QTemporaryDir source;
    const QString path = source.filePath("上传测试.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("upload from the browser\n");
    file.close();
    QVERIFY(f.open("项目资料"));
    const QString project = b->browserModel()->currentFolderId();

    // upload_file does not return until its dialog is closed, but timers still fire in the
    // dialog's own event loop, so this one can answer it.
    QTimer answer;
    QStringList titles;
    QPointer<QFileDialog> answered;
    connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The timer fires every 10 ms, so it may find no dialog, one not yet visible, or the one
        // it has already answered.
        if (!dialog || !dialog->isVisible() || dialog == answered)
            return;
        answered = dialog;
        titles << dialog->windowTitle();
        dialog->selectFile(path);
        // Queued, so the dialog closes after this handler has returned rather than from within it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(10);
    QSignalSpy finished(b->port()->queue(), &StgTransferQueue::batchFinished);
    QSignalSpy listed(b->browserModel(), &StgBrowserModel::listed);
    b->upload_file();
    answer.stop();
    QCOMPARE(titles, QStringList{"上传文件"});
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toString(), project);
    // Listed once at the end, as the folder is still shown.
    QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, 20000);
    QVERIFY(f.find("上传测试.txt"));
}

// Uploads into a folder other than the one on screen. The shown folder must stay as it is, and a
// notice tells where the file went.
void TestStgBrowser::uploadIntoFolderNoLongerShownIsTold()
{
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    QTemporaryDir source;
    const QString path = source.filePath("别处.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("uploaded while another folder is shown\n");
    file.close();
    const QString project = f.find("项目资料")->id;
    b->browserModel()->waitForCache();

    // The root stays shown while the files go into 项目资料.
    QSignalSpy finished(b->port()->queue(), &StgTransferQueue::batchFinished);
    QSignalSpy listed(b->browserModel(), &StgBrowserModel::listed);
    // Goes to the port directly with the folder's id, so no dialog is involved and the browser
    // stays at the root.
    b->port()->upload(project, {path});
    QVERIFY(finished.wait(20000));
    MessageBox *notice = nullptr;
    // The notice may open after the batch has finished, so the search is repeated until it returns
    // a window.
    QTRY_VERIFY((notice = topLevel<MessageBox>()) != nullptr);
    QCOMPARE(notice->objectName(), QStringLiteral("CStgMain_upload_notice"));
    QCOMPARE(notice->text(), QStringLiteral("已上传到“项目资料”"));
    QVERIFY(notice->isVisible());
    // Over the browser, and the shown folder is not listed again for it.
    QVERIFY(b->frameGeometry().contains(notice->geometry().center()));
    QCOMPARE(listed.count(), 0);
    // Opened again, the folder shows what arrived.
    QVERIFY(f.open("项目资料"));
    QVERIFY(f.find("别处.txt"));
}

void TestStgBrowser::sideWindowsOpenOverTheBrowser()
{
    CStgMain2 *b = f.browser.get();
    // Placed away from the screen's corner, so that a window centred on the browser can be told
    // from one left at the default position.
    b->setGeometry(300, 200, 1000, 647);
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(b));
    const std::vector<std::pair<std::function<void()>, QString>> modes{
        {[b] { b->change_mode_to_recycle(); }, QStringLiteral("回收站")},
        {[b] { b->change_mode_to_starfile(); }, QStringLiteral("星标文件")},
        {[b] { b->change_mode_to_downloaded(); }, QStringLiteral("已下载")},
        {[b] { b->change_mode_to_transport(); }, QStringLiteral("文件传输")},
        {[this, b] {
             // attribute_folder_file works on the current entry, so one has to be picked first.
             QVERIFY(f.pick("照片"));
             b->attribute_folder_file();
         },
         QStringLiteral("文件夹信息")},
    };
    for (const auto &mode : modes) {
        // The side window of the previous pass took the focus, so the browser is brought to the
        // front before the next one opens.
        b->activateWindow();
        mode.first();
        QWidget *window = nullptr;
        const auto find = [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == mode.second)
                    window = w;
            }
            return window != nullptr;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(find(), qPrintable(mode.second), 20000);
        // Centred on the browser, not at the screen's top left, with the product's icon.
        // Where centring would put part of it off the screen, it is kept on it.
        const QRect screen = window->screen()->availableGeometry();
        // Works out where exact centring would put the window. The browser's centre is (799, 523),
        // so a 600 by 400 window would start at (500, 324).
        QRect centred = window->geometry();
        centred.moveCenter(b->geometry().center());
        if (screen.contains(centred)) {
            const QPoint offset = window->geometry().center() - b->geometry().center();
            // Four pixels in total, across and down, allow for rounding: an offset of (2, 2)
            // passes and (3, 2) does not.
            QVERIFY2(offset.manhattanLength() <= 4, qPrintable(mode.second));
        } else {
            QVERIFY2(screen.contains(window->geometry()), qPrintable(mode.second));
        }
        QVERIFY2(!window->windowIcon().isNull(), qPrintable(mode.second));
        window->close();
    }
}

namespace {

// Threads of this process now.
int threadCount()
{
    // Linux keeps one directory per thread of the process here. Where the path does not exist the
    // count is 0.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

// Closes the browser in the middle of a delayed download and checks three things: the file is
// reported as cancelled, the threads end, and the file already in the target folder keeps its
// contents.
void TestStgBrowser::closingDuringDownloadCancelsAndEndsWorkers()
{
    // A browser of its own, so that every thread it starts can be counted.
    f.browser.reset();
    // Stops the test where threads cannot be counted, since the later comparisons would mean
    // nothing with a count of 0.
    QTRY_VERIFY(threadCount() > 0);
    const int before = threadCount();
    QVERIFY(f.makeBrowser());
    CStgMain2 *b = f.browser.get();
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(b));

    QTemporaryDir target;
    const QString existing = target.filePath(QStringLiteral("资料包.zip"));
    {
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the archive kept from before");
    }
    DevServerFault slow;
    // Three seconds hold the download in its transfer phase long enough for the close to come in
    // the middle of it.
    slow.delayMs = 3000;
    for (const QString &path : {QStringLiteral("/stg/v1/filedownload/"), QStringLiteral("/zuul/stg/v1/filedownload/")})
        QVERIFY(f.server.setFault(path, slow));
    StgTransferQueue *queue = b->port()->queue();
    queue->setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
    {
        // Agrees to replace the existing archive. The question is asked within
        // download_folder_file, as the answerer ends with this block.
        BoxAnswerer replace(QMessageBox::Yes);
        QVERIFY(f.check({"资料包.zip"}));
        b->download_folder_file();
    }
    // The list is tested first because last() must not be called on an empty one.
    QTRY_VERIFY_WITH_TIMEOUT(!queue->batches().isEmpty()
                                 && queue->batches().last().phase == StgBatchState::Transfer,
                             20000);
    // Without extra threads at this point, the count falling back at the end would prove nothing.
    QVERIFY(threadCount() > before);

    // The main window closes: the transfer stops, the workers end with it. A
    // close that waited for the slow answer instead would end it completed.
    b->close();
    // What the worker last reported reaches the window: the file was cancelled.
    QTRY_COMPARE(queue->batches().last().phase, StgBatchState::Finished);
    QCOMPARE(queue->batches().last().outcomes.size(), 1);
    QCOMPARE(queue->batches().last().outcomes.first().kind, StgTransferOutcome::Cancelled);
    // The queue was reached through this browser, so its batches are read before the reset and not
    // after it.
    f.browser.reset();
    // Threads may take a moment to leave the process list. The count may also fall below the
    // starting value if an older thread has ended meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= before, 5000);
    // The file that was there is untouched, and nothing half-written is left beside it.
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the archive kept from before"));
    // Hidden files are listed too, so a partial download under a dotted name would be noticed.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"资料包.zip"});
}

// Provides main with a QApplication and runs the slots. The class is declared in a .cpp file, so
// its moc output has to be included below.
QTEST_MAIN(TestStgBrowser)
#include "tst_stgbrowser.moc"
