// The picture viewer and the details dialog against the development service.

#include "boxanswerer.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/transfer/stgtransferqueue.h"
#include "controller/storage/viewer/cpicviewer.h"
#include "controller/storage/viewer/cstgfileinfo.h"
#include "devserver.h"
#include "drivefixture.h"
#include "model/sys/sqlitepicturestore.h"
#include "screenshot.h"
#include "signin.h"
#include "toplevelwindows.h"

#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

// The tests share one service and the ids looked up at the start. Each gets an empty request log
// and its own picture cache, because many checks count downloads to tell whether a picture came
// from the viewer, the cache or the service.
class TestStgViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shownSizes_data();
    void shownSizes();
    void stepsAndStoredPictures();
    void picturesDecodedAtShownSize();
    void noticesKeepDownloadOffered();
    void boundedStoreRefillsFromPictureCache();
    void staleAnswerIsDropped();
    void documentPagesActOnDocument();
    void emptyPageListShowsNotice();
    void detailsDialogLayoutAndShareList();
    void detailsDialogLooksFinished();
    void detailsShowServiceTextAsPlainText();
    void failedDetailsShowBox();

private:
    [[nodiscard]] QStringList pictureIds() const;
    bool waitShown(CPicViewer &viewer);

    DevServer m_server;
    QTemporaryDir m_dir;
    QString m_photos;
    // Tests pick pictures by position: 0 is the big one, 1 the panorama, and 2 to 5 the small
    // ones. Reordering the names in initTestCase() would break them.
    QStringList m_pictures; // 大图, 全景, 小图1..4
    // Raised for each test and each data row to name a new cache location inside the temporary
    // folder.
    int m_cacheNumber = 0;
};

// Finds the picture folder and the six pictures once. A missing one fails with its name, and
// QtTest then runs no test function.
void TestStgViewer::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
    signInAs(m_server);
    m_photos = folderNamed(QString(), QStringLiteral("照片"));
    QVERIFY(!m_photos.isEmpty());
    for (const QString &name :
         {QStringLiteral("大图.png"), QStringLiteral("全景.png"), QStringLiteral("小图1.png"),
          QStringLiteral("小图2.png"), QStringLiteral("小图3.png"), QStringLiteral("小图4.png")}) {
        m_pictures << fileNamed(m_photos, name);
        QVERIFY2(!m_pictures.last().isEmpty(), qPrintable(name));
    }
}

void TestStgViewer::init()
{
    signInAs(m_server);
    // A picture cache of its own for every test: what one test fetched is
    // not in the next one's cache.
    CQvHttp::init_cache(
        std::make_unique<SqlitePictureStore>(m_dir.filePath(QStringLiteral("qvpic%1").arg(++m_cacheNumber))));
    // Faults stay set when a test ends, so they are removed here. The log is emptied last, which
    // keeps the sign-in requests out of the counts.
    QVERIFY(m_server.clearFaults());
    QVERIFY(m_server.clearLog());
}

// Also closes dialogs and viewers that a failed test left open, which topLevel() could otherwise
// find in the next one.
void TestStgViewer::cleanup()
{
    closeTopLevelWindows();
}

// The spy sees only signals sent after this call. It is therefore called right after the step that
// loads a picture, and it relies on itemShown coming through the event loop, even for a picture
// already held in the store.
bool TestStgViewer::waitShown(CPicViewer &viewer)
{
    QSignalSpy shown(&viewer, &CFileViewerBase::itemShown);
    return shown.wait(20000);
}

// The frame is 600 x 556. A picture larger than it in either direction is divided by the larger of
// width / 600 and height / 556, then loses 40 in both directions. The result is centred, halves
// rounded down.
void TestStgViewer::shownSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QPoint>("at");
    // 1200 / 600 = 2 gives 600 x 278, less 40 is 560 x 238. Centred: (600 - 560) / 2 = 20 and (556
    // - 238) / 2 = 159.
    QTest::newRow("wider than the frame") << QSize(1200, 556) << QSize(560, 238) << QPoint(20, 159);
    // Smaller pictures are neither enlarged nor given a margin: (600 - 300) / 2 = 150 and (556 -
    // 200) / 2 = 178.
    QTest::newRow("fits") << QSize(300, 200) << QSize(300, 200) << QPoint(150, 178);
    // The boundary case: a picture of just the frame's size counts as fitting, so the 40 are not
    // taken off.
    QTest::newRow("exactly the frame") << QSize(600, 556) << QSize(600, 556) << QPoint(0, 0);
    // By the plain rule the panorama's height would be 30 - 40 = -10.
    QTest::newRow("panorama") << QSize(6000, 300) << QSize(560, 1) << QPoint(20, 277);
    // 20000 / 556 is about 36, which leaves under 3 pixels of width before the 40 are taken off,
    // so the width is held at 1. The height is 556 - 40 = 516.
    QTest::newRow("tall strip") << QSize(100, 20000) << QSize(1, 516) << QPoint(299, 20);
}

void TestStgViewer::shownSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QFETCH(QPoint, at);
    // Both functions are static and work from the sizes alone, so no viewer is opened.
    QCOMPARE(CPicViewer::shown_size(picture.width(), picture.height()), shown);
    QCOMPARE(CPicViewer::shown_position(shown), at);
}

// Steps through three small pictures and back, counting downloads to show when the store is used,
// then replaces the list in the open viewer.
void TestStgViewer::stepsAndStoredPictures()
{
    const QStringList three = m_pictures.mid(2, 3);
    CPicViewer viewer(three, 0);
    QVERIFY(waitShown(viewer));
    auto *back = viewer.back_button();
    auto *forward = viewer.forward_button();
    // At the first of three pictures there is nothing to go back to.
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());

    // The tool row: eight buttons of 40 x 40, "入" hidden.
    QStringList texts;
    // The captions are joined in the order in which the children are found, so the comparison
    // below checks the order of the buttons as well as their number.
    for (auto *b : viewer.findChildren<QPushButton *>()) {
        QCOMPARE(b->size(), QSize(40, 40));
        texts << b->text();
        // isVisibleTo() asks whether the button would show if the viewer did, so the result does
        // not depend on the viewer being on screen.
        QCOMPARE(b->isVisibleTo(&viewer), b->text() != QStringLiteral("入"));
    }
    QCOMPARE(texts.join(QString()), QStringLiteral("<>详分下菜出入"));
    // 40 more than the 600 x 556 picture frame in each direction.
    QCOMPARE(viewer.findChild<QWidget *>(QStringLiteral("CFileViewer_wg_content"))->size(), QSize(640, 596));

    QTest::mouseClick(forward, Qt::LeftButton);
    QVERIFY(waitShown(viewer));
    QTest::mouseClick(forward, Qt::LeftButton);
    QVERIFY(waitShown(viewer));
    QCOMPARE(viewer.int_file_pos, 2);
    QVERIFY(!forward->isEnabled());
    QVERIFY(back->isEnabled());
    // Three pictures seen, three downloads: none was fetched twice or ahead of its turn.
    QCOMPARE(requestsTo(m_server, "/stg/v1/filedownload/"), 3);

    // Going back shows what the store holds: no request.
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(waitShown(viewer));
    QCOMPARE(viewer.int_file_pos, 1);
    // The second small picture is 128 x 96, unlike the first with 64 x 48, so the size shows which
    // picture is on display.
    QCOMPARE(viewer.picture_size(), QSize(128, 96));
    QCOMPARE(requestsTo(m_server, "/stg/v1/filedownload/"), 3);

    // The same list again keeps the store; a new one empties it.
    viewer.show_pictures(three, {}, 0);
    QVERIFY(waitShown(viewer));
    // Slot 2 was filled by stepping forward earlier. The viewer is now back at position 0, so the
    // slot can only be full because the store was kept.
    QVERIFY(!viewer.lst_file_stream.at(2).isEmpty());
    viewer.show_pictures(m_pictures.mid(2, 2), {}, 1);
    QVERIFY(waitShown(viewer));
    // The new list starts at position 1 and its slot 0 has not been viewed. The old list had the
    // same picture in slot 0, so an empty slot shows that the store was reset.
    QVERIFY(viewer.lst_file_stream.at(0).isEmpty());
    QVERIFY(!forward->isEnabled());

    CPicViewer single(QStringList{m_pictures.at(2)}, 0);
    QVERIFY(waitShown(single));
    // With one picture the position is first and last at once, so both directions are closed.
    QVERIFY(!single.back_button()->isEnabled());
    QVERIFY(!single.forward_button()->isEnabled());
}

// Loads the big picture and then the panorama, comparing the size the viewer reports with the size
// of the pixmap actually held by its label.
void TestStgViewer::picturesDecodedAtShownSize()
{
    CPicViewer viewer(m_pictures, 0);
    QVERIFY(waitShown(viewer));
    // 4000 x 3000: s = 4000 / 600, shown 600 - 40 by 450 - 40.
    const QSize expected(560, 410);
    QCOMPARE(viewer.picture_size(), expected);
    // The label is kept from picture to picture, so this pointer is used again after the step
    // forward.
    const auto *label = viewer.findChild<QLabel *>(QStringLiteral("CFileViewer_lb_pic"));
    // The pixmap was decoded at the shown size, not at 4000 x 3000.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), expected);
    QCOMPARE(viewer.picture_position(), CPicViewer::shown_position(expected));
    QVERIFY(viewer.notice().isEmpty());
    grabIfAsked(&viewer, QStringLiteral("viewer-picture"));

    viewer.navigat_forward();
    QVERIFY(waitShown(viewer));
    // The panorama is reduced to a single row of pixels, as in the table of shown sizes, and must
    // still count as a picture.
    QCOMPARE(viewer.picture_size(), QSize(560, 1));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(560, 1));
}

// Three items the viewer cannot or will not show: too many pixels, not a picture, too many bytes.
// Each must give a notice in place of a picture and still be downloadable.
void TestStgViewer::noticesKeepDownloadOffered()
{
    // A picture claiming 20000 x 20000 pixels: its header and a scrap of data.
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        const QByteArray body = type + data;
        // CRC-32 as PNG uses it, over type and data but not over the length. The checksum has to
        // be right, or the file could be turned away as damaged before its dimensions matter.
        quint32 crc = 0xffffffffu;
        for (const char byte : body) {
            crc ^= quint8(byte);
            // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied only to a set bit.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        QByteArray out;
        // Writes length and checksum, most significant byte first, into eight bytes. The return
        // line then puts type and data between the two halves, which gives the chunk order length,
        // type, data, checksum.
        for (const quint32 v : {quint32(data.size()), crc}) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.append(char((v >> shift) & 0xff));
        }
        return out.left(4) + body + out.mid(4);
    };
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") +
                           chunk("IHDR", QByteArray::fromHex("00004e2000004e200806000000")) +
                           chunk("IDAT", QByteArray::fromHex("789c030000000001")) + chunk("IEND", QByteArray());
    QFile huge(m_dir.filePath(QStringLiteral("巨图.png")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(png);
    // Closed before the upload, so that the buffered bytes are on disk when the file is read
    // again.
    huge.close();
    const QString hugeId = memberTextOr(CFiles::upload(m_photos, huge.fileName()), "fileid");
    QVERIFY(!hugeId.isEmpty());
    const QString project = folderNamed(QString(), QStringLiteral("项目资料"));
    const QString sheet = fileNamed(project, QStringLiteral("季度报表.xlsx"));
    QVERIFY(!sheet.isEmpty());

    // "size" is what the viewer is told beforehand, which need not be the item's real size.
    // "fetched" says whether it should ask for the item at all, and "says" is a part of the
    // expected notice.
    struct Case {
        const char *what;
        QString id;
        qint64 size;
        bool fetched;
        QString says;
    };
    // The first claims 20000 x 20000, or 400 megapixels, in a file of few bytes, so it passes the
    // size check and fails on its dimensions. The last is an ordinary small picture announced with
    // 60 MB, so only the announced size can stop it.
    const QList<Case> cases{
        {"above 100 megapixels", hugeId, png.size(), true, QStringLiteral("太大")},
        {"not a picture", sheet, 10, true, QStringLiteral("无法显示")},
        {"above 50 MB by its size", m_pictures.at(2), 60LL * 1024 * 1024, false, QStringLiteral("太大")}};
    for (const Case &c : cases) {
        QVERIFY(m_server.clearLog());
        CPicViewer viewer(QStringList(), 0);
        viewer.show_pictures({c.id}, {c.size}, 0);
        // An item refused by its size is not loaded, so there is no itemShown to wait for; the
        // notice has to be there when show_pictures() returns.
        if (c.fetched)
            QVERIFY2(waitShown(viewer), c.what);
        QVERIFY2(viewer.notice().contains(c.says), qPrintable(viewer.notice()));
        QVERIFY2(viewer.picture_size().isEmpty(), c.what);
        QCOMPARE(requestsTo(m_server, "/stg/v1/filedownload/"), c.fetched ? 1 : 0);
        if (QByteArray(c.what) == "above 50 MB by its size")
            grabIfAsked(&viewer, QStringLiteral("viewer-notice"));

        // "下" still downloads the item.
        QTemporaryDir target;
        viewer.transfer_queue()->setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
        QSignalSpy done(viewer.transfer_queue(), &StgTransferQueue::batchFinished);
        auto buttons = viewer.findChildren<QPushButton *>();
        auto *download = *std::find_if(buttons.begin(), buttons.end(),
                                       [](QPushButton *b) { return b->text() == QStringLiteral("下"); });
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY2(done.wait(20000), c.what);
        // The limits hold for showing only: the item announced with 60 MB is downloaded as well.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 1);
    }
}

// Limits the store so that stepping through four pictures pushes the first out, then goes back to
// it and checks that no new download is needed.
void TestStgViewer::boundedStoreRefillsFromPictureCache()
{
    const QStringList four = m_pictures.mid(2, 4);
    CPicViewer viewer(four, 0);
    QVERIFY(waitShown(viewer));
    // With one picture loaded this is the size of the first small picture, and the limit below is
    // two and a half times that.
    const qint64 one = viewer.store_bytes();
    QVERIFY(one > 0);
    // Room for about two small pictures.
    viewer.set_store_limit(one * 2 + one / 2);
    for (int i = 1; i < four.size(); ++i) {
        viewer.navigat_forward();
        QVERIFY(waitShown(viewer));
        // The limit may be passed only when a single picture is left: three empty slots out of
        // four. The picture on display is kept even if it is larger than the limit by itself.
        QVERIFY(viewer.store_bytes() <= one * 2 + one / 2 || viewer.lst_file_stream.count(QByteArray()) == 3);
    }
    QVERIFY(viewer.lst_file_stream.at(0).isEmpty()); // dropped
    QVERIFY(!viewer.lst_file_stream.at(3).isEmpty());

    // Every picture was fetched once through the picture cache; coming back
    // to a dropped one asks the cache, not the service.
    QVERIFY(m_server.clearLog());
    // Sets the position directly rather than stepping back, so the pictures in between are not
    // loaded again and cannot affect the store.
    viewer.int_file_pos = 0;
    viewer.view_file();
    QVERIFY(waitShown(viewer));
    QCOMPARE(viewer.picture_size(), QSize(64, 48));
    QVERIFY(!viewer.lst_file_stream.at(0).isEmpty());
    QCOMPARE(requestsTo(m_server, "/stg/v1/filedownload/"), 0);
}

// Leaves a slow picture before it has arrived. Its answer has to be stored under its own position
// and must not change the display.
void TestStgViewer::staleAnswerIsDropped()
{
    // 小图4 is slow to come; the user steps on before it arrives.
    DevServerFault slow;
    slow.delayMs = 1500;
    // The fault is set on the path of this one picture, so the other one is answered without
    // delay.
    QVERIFY(m_server.setFault(QStringLiteral("/stg/v1/filedownload/") + m_pictures.at(5), slow));
    const QStringList two{m_pictures.at(5), m_pictures.at(2)};
    CPicViewer viewer(two, 0);
    // Called straight after the viewer was built, before the event loop has run, so the first
    // request is still open.
    viewer.navigat_forward();
    QVERIFY(waitShown(viewer));
    QCOMPARE(viewer.picture_size(), QSize(64, 48));
    // The late answer fills its slot but does not replace what is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.lst_file_stream.at(0).isEmpty(), 20000);
    QCOMPARE(viewer.int_file_pos, 1);
    QCOMPARE(viewer.picture_size(), QSize(64, 48));
}

// A document is shown as a list of page pictures with ids of their own. Details and download must
// nevertheless act on the document, which current_target_id() names.
void TestStgViewer::documentPagesActOnDocument()
{
    const QString project = folderNamed(QString(), QStringLiteral("项目资料"));
    const QString doc = fileNamed(project, QStringLiteral("需求说明.docx"));
    QVERIFY(!doc.isEmpty());
    QVERIFY(m_server.clearLog());

    CPicViewer viewer(QStringList(), 0);
    viewer.open_document(doc);
    QVERIFY(waitShown(viewer));
    // The viewer's list now holds the pages, so stepping moves through them as through pictures.
    QCOMPARE(viewer.lst_file_ids.size(), 3);
    QCOMPARE(viewer.int_file_pos, 0);
    QVERIFY(viewer.lst_file_ids.first() != doc);
    QVERIFY(!viewer.picture_size().isEmpty());
    QCOMPARE(viewer.current_target_id(), doc);
    grabIfAsked(&viewer, QStringLiteral("viewer-document"));

    // "详" asks the details of the document, not of its page picture.
    viewer.show_file_detail();
    // The dialog comes up only after the details have been answered, hence the waiting.
    QTRY_VERIFY_WITH_TIMEOUT(topLevel<CStgFileInfo>() != nullptr, 20000);
    const auto details = m_server.requestLog("/mds/v1/files");
    QCOMPARE(details.size(), 1);
    // Reads the id from the logged request itself, so the check does not depend on what the dialog
    // displays.
    QCOMPARE(details.first().jsonBody().value("fileid").toString(), doc);
    CStgFileInfo *info = topLevel<CStgFileInfo>();
    QCOMPARE(info->stg_fStgFileinfo_lb_file_name->text(), QStringLiteral("需求说明.docx"));
    QCOMPARE(info->windowModality(), Qt::ApplicationModal);
    grabIfAsked(info, QStringLiteral("details-dialog"));
    info->close();

    // "下" downloads the document under its own name.
    QTemporaryDir target;
    viewer.transfer_queue()->setFolderChooser([&](QWidget *, const QString &) { return target.path(); });
    QSignalSpy done(viewer.transfer_queue(), &StgTransferQueue::batchFinished);
    viewer.download_file();
    QVERIFY(done.wait(20000));
    QVERIFY(QFile::exists(target.filePath(QStringLiteral("需求说明.docx"))));

    // Cancelling the folder dialog sends nothing.
    QVERIFY(m_server.clearLog());
    viewer.transfer_queue()->setFolderChooser([](QWidget *, const QString &) { return QString(); });
    viewer.download_file();
    // A request that must not be sent cannot be waited for, so the event loop runs for 200 ms to
    // give a wrong one time to appear in the log.
    QTest::qWait(200);
    QCOMPARE(m_server.requestLog().size(), 0);
}

// Checks the viewer with nothing to step through: first a document without pages, then a viewer
// that was never given an item.
void TestStgViewer::emptyPageListShowsNotice()
{
    const QString project = folderNamed(QString(), QStringLiteral("项目资料"));
    const QString doc = fileNamed(project, QStringLiteral("需求说明.docx"));
    // Starts on the second of two pictures, so a picture, a position and enabled buttons have to
    // be cleared when the empty document replaces them.
    CPicViewer viewer(m_pictures.mid(2, 2), 1);
    QVERIFY(waitShown(viewer));
    viewer.show_document(doc, QStringList());
    QVERIFY(viewer.lst_file_ids.isEmpty());
    QVERIFY(!viewer.notice().isEmpty());
    QVERIFY(viewer.picture_size().isEmpty());
    QVERIFY(!viewer.back_button()->isEnabled());
    QVERIFY(!viewer.forward_button()->isEnabled());
    // Stepping over an empty list does nothing (no index into it).
    viewer.navigat_forward();
    viewer.navigat_back();
    viewer.view_file();
    // The document stays the target even without pages, so it can still be downloaded or asked for
    // its details.
    QCOMPARE(viewer.current_target_id(), doc);

    // A picture list whose viewer never saw an item: the targets are empty.
    CPicViewer none(QStringList(), 0);
    QCOMPARE(none.current_target_id(), QString());
    QVERIFY(m_server.clearLog());
    // With an empty target neither call may send a request; the short wait below gives a wrong one
    // time to show up in the log.
    none.download_file();
    none.show_file_detail();
    QTest::qWait(100);
    QCOMPARE(m_server.requestLog().size(), 0);
}

// Fixes the dialog's size and the places of its widgets, then fills one dialog as a file and
// another as a folder.
void TestStgViewer::detailsDialogLayoutAndShareList()
{
    CStgFileInfo dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("stg_fStgFileInfo"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("文件属性"));
    QCOMPARE(dialog.minimumSize(), QSize(300, 450));
    // The width is fixed at 300, while the height may vary between 450 and 500.
    QCOMPARE(dialog.maximumSize(), QSize(300, 500));
    const QList<QPair<QString, QRect>> geometry{
        {"graphicsView", {30, 30, 41, 41}},
        {"stg_fStgFileinfo_lb_file_name", {90, 40, 181, 16}},
        {"stg_fStgFileinfo_lb_file_size", {110, 100, 161, 16}},
        {"stg_fStgFileinfo_lb_file_modifytime", {110, 250, 161, 16}},
        {"stg_fStgFileinfo_lv_share", {20, 300, 256, 121}},
    };
    for (const auto &g : geometry) {
        auto *w = dialog.findChild<QWidget *>(g.first);
        QVERIFY2(w, qPrintable(g.first));
        QCOMPARE(w->geometry(), g.second);
    }
    // Captions keep their places and show their whole text, the colon included.
    const QList<QPair<QString, QPoint>> captions{
        {"label_2", {40, 100}},  {"label_4", {40, 130}},  {"label_6", {40, 160}},  {"label_8", {40, 190}},
        {"label_11", {40, 220}}, {"label_13", {40, 250}}, {"label_14", {20, 280}},
    };
    for (const auto &c : captions) {
        auto *label = dialog.findChild<QLabel *>(c.first);
        QVERIFY2(label, qPrintable(c.first));
        QCOMPARE(label->pos(), c.second);
        // The captions end in the full-width colon, the last character to be cut off when a label
        // is too narrow, so the width is measured over the whole text.
        QVERIFY(label->text().endsWith(QStringLiteral("：")));
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(), qPrintable(label->text()));
        QVERIFY(label->width() >= 54);
    }
    // Beside its value, and short of it.
    QCOMPARE(dialog.label_11->height(), dialog.stg_fStgFileinfo_lb_file_createtime->height());
    QVERIFY(dialog.label_11->geometry().right() < dialog.stg_fStgFileinfo_lb_file_createtime->x());
    // Nothing has been filled in yet, so the value still has the default text that Qt Designer
    // gives a label.
    QCOMPARE(dialog.stg_fStgFileinfo_lb_file_owner->text(), QStringLiteral("TextLabel"));
    QCOMPARE(dialog.label_8->text(), QStringLiteral("所有者："));

    // The creation time has a fraction and the size is exactly 3 x 1024 x 1024 bytes, so the
    // expected texts show dropped fractions and a whole "3M".
    const Json info = Json::parse(R"({"result":0,"filename":"a.png","filesize":3145728,"filetype":"png",
        "parentfoldername":"照片","ownername":"张伟","createtime":1700000000.5,"modifytime":1700000060,
        "share":[{"username":"王芳"},{"username":"李强"}],"enterpriseshare":[{"username":"企业用户"}]})");
    dialog.fill_file(info);
    QCOMPARE(dialog.stg_fStgFileinfo_lb_file_size->text(), QStringLiteral("3M"));
    // The expected text is made in local time like the dialog's, so the test does not depend on
    // the machine's time zone.
    QCOMPARE(dialog.stg_fStgFileinfo_lb_file_createtime->text(),
             QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    auto *model = qobject_cast<QStringListModel *>(dialog.stg_fStgFileinfo_lv_share->model());
    QVERIFY(model);
    // Both kinds of share go into one list, the personal ones first, each in the order received.
    QCOMPARE(model->stringList(), (QStringList{"王芳", "李强", "企业用户"}));

    // A folder's answer uses other keys than a file's, such as parentname for parentfoldername,
    // and has no size, which is shown as "-".
    CStgFileInfo folder;
    folder.fill_folder(Json::parse(R"({"foldername":"照片","parentname":"我的网盘","share":[],"enterpriseshare":[]})"));
    QCOMPARE(folder.windowTitle(), QStringLiteral("文件夹信息"));
    QCOMPARE(folder.stg_fStgFileinfo_lb_file_size->text(), QStringLiteral("-"));
    QCOMPARE(folder.stg_fStgFileinfo_lb_file_position->text(), QStringLiteral("我的网盘"));
}

void TestStgViewer::detailsDialogLooksFinished()
{
    CStgFileInfo dialog;
    // Its size is given: a title and a close button, nothing to maximise; the product's icon.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!dialog.windowIcon().isNull());
    const QString longName = QStringLiteral("二〇二六年第四季度全体员工大会会议纪要与行动计划终稿.docx");
    // Leaves out size, owner, times and shares, so the dialog also has to cope with an answer in
    // which they are missing.
    dialog.fill_file(Json::parse(QStringLiteral(R"({"filename":"%1","filetype":"docx","parentfoldername":"项目资料"})")
                                     .arg(longName)
                                     .toStdString()));
    // The picture place shows the file's icon.
    QGraphicsScene *scene = dialog.graphicsView->scene();
    QVERIFY(scene);
    QCOMPARE(scene->items().size(), 1);
    auto *picture = qgraphicsitem_cast<QGraphicsPixmapItem *>(scene->items().first());
    QVERIFY(picture);
    // Data key 0 of the item holds the name of the icon's image, so the choice for "docx" can be
    // checked without comparing pixels.
    QCOMPARE(picture->data(0).toString(), QStringLiteral("Cloud_Filetype_Word66_66.png"));
    // A name longer than its place ends in "…", whole in the tooltip; a short one is left alone.
    QLabel *name = dialog.stg_fStgFileinfo_lb_file_name;
    QVERIFY(name->text().endsWith(QChar(0x2026)));
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->contentsRect().width());
    QCOMPARE(name->toolTip(), longName);
    QCOMPARE(dialog.stg_fStgFileinfo_lb_file_position->text(), QStringLiteral("项目资料"));
    // A tooltip is set only for a text that had to be cut.
    QVERIFY(dialog.stg_fStgFileinfo_lb_file_position->toolTip().isEmpty());
}

// A QLabel left to itself guesses the format and would render such text as markup. Names come from
// other users, so the value labels must show the tags as they are.
void TestStgViewer::detailsShowServiceTextAsPlainText()
{
    CStgFileInfo dialog;
    dialog.fill_file(Json::parse(R"({"filename":"<b>粗</b>","ownername":"<img src=x>"})"));
    int values = 0;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // Skips the captions and checks just the labels that hold values from the service.
        if (!label->objectName().startsWith(QStringLiteral("stg_fStgFileinfo_lb_")))
            continue;
        ++values;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    // Without this count the loop would also pass if no label name matched. A new value label has
    // to be added to the number.
    QCOMPARE(values, 7);
    QCOMPARE(dialog.stg_fStgFileinfo_lb_file_name->text(), QStringLiteral("<b>粗</b>"));
}

void TestStgViewer::failedDetailsShowBox()
{
    DevServerFault refuse;
    // The refusal is in the result field of the answer and not in the HTTP status.
    refuse.result = 404;
    QVERIFY(m_server.setFault(QStringLiteral("/mds/v1/files"), refuse));
    CPicViewer viewer(QStringList{m_pictures.at(2)}, 0);
    // The picture has loaded by now, so the box awaited below comes from the request for the
    // details.
    QVERIFY(waitShown(viewer));
    // Must be in place before the details are asked for, to answer the error box when it opens.
    BoxAnswerer box;
    viewer.show_file_detail();
    QTRY_VERIFY_WITH_TIMEOUT(box.answered(), 20000);
    QCOMPARE(box.seen().title, QStringLiteral("出错"));
    // A failed request must end with the box and not also open an empty details dialog.
    QVERIFY(topLevel<CStgFileInfo>() == nullptr);
}

QTEST_MAIN(TestStgViewer)
#include "tst_stgviewer.moc"
