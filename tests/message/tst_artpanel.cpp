// The expression panel and the animation downloader against the development
// service: albums, the grid, pictures in the background, hovering, downloads
// and refusals, and panes switched while the downloader runs.
#include "chattestenv.h"
#include "consolecapture.h"
#include "devserver.h"
#include "toplevelwindows.h"

#include "controller/message/artpictures.h"
#include "controller/message/getallart.h"
#include "controller/message/interface/cexpression.h"
#include "controller/message/mytextedit.h"
#include "controller/message/uartistsform.h"
#include "controller/message/uchatform.h"
#include "controller/message/umsgmainform.h"

#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTreeWidget>
#include <QUrl>
#include <QElapsedTimer>
#include <QUrlQuery>
#include <QtTest>

namespace {

QList<QLabel *> cells(const UartistsForm &panel)
{
    QList<QLabel *> out;
    for (int i = 0; i < panel.grid()->count(); ++i)
        if (auto *cell = qobject_cast<QLabel *>(panel.grid()->itemAt(i)->widget());
            cell && cell->objectName() != QLatin1String("art_failure"))
            out << cell;
    return out;
}

QPoint positionOf(const UartistsForm &panel, QLabel *cell)
{
    int row = -1, column = -1, rs = 0, cs = 0;
    panel.grid()->getItemPosition(panel.grid()->indexOf(cell), &row, &column, &rs, &cs);
    return {column, row};
}

QLabel *cellNamed(const UartistsForm &panel, const QString &id)
{
    for (QLabel *cell : cells(panel))
        if (cell->objectName() == id)
            return cell;
    return nullptr;
}

void enter(QWidget *w)
{
    QEvent event(QEvent::Enter);
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

int animationFiles()
{
    return QDir(QStringLiteral("data/u10001/myart")).entryList({QStringLiteral("*.gif")}, QDir::Files).size();
}

// Requests for exactly that path, or under it when it ends with "/".
int requestsFor(DevServer &server, const QByteArray &path)
{
    int n = 0;
    for (const RequestLogEntry &entry : server.requestLog(path))
        n += path.endsWith('/') || entry.path() == path ? 1 : 0;
    return n;
}

} // namespace

class TestArtPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void albumsBarTitleAndGrid();
    void gridShape_data();
    void gridShape();
    void stillsArriveInTheBackground();
    void hoverPlaysTheAnimation();
    void walkDownloadsEveryAnimationOnce();
    void refusedAnimationsAreNeverWritten();
    void failedAlbumCallsLeaveThePanelEmpty();
    void panesSwitchedWhileDownloading();
    void clickingAnExpressionPutsItsStillAtTheCursor();

private:
    QTemporaryDir m_stores;
    int m_runs = 0;
    DevServer m_server;
    ChatTestEnv m_env;
};

void TestArtPanel::initTestCase()
{
    // Seeding a store takes long on a busy machine: seed one, then start each
    // test from a copy of it.
    QVERIFY(m_stores.isValid());
    DevServer::Options options;
    options.storePath = m_stores.filePath(QStringLiteral("seeded.db"));
    options.startTimeoutMs = 120000;
    QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
    m_server.stop();
}

void TestArtPanel::init()
{
    // A fresh service each time: records added by one test stay out of the next.
    const QString store = m_stores.filePath(QStringLiteral("run%1.db").arg(++m_runs));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(m_stores.filePath(QStringLiteral("seeded.db")) + suffix))
            QVERIFY(QFile::copy(m_stores.filePath(QStringLiteral("seeded.db")) + suffix, store + suffix));
    }
    DevServer::Options options;
    options.storePath = store;
    options.startTimeoutMs = 60000;
    QVERIFY2(m_server.start(options), qPrintable(m_server.errorString()));
    QVERIFY(m_env.newInstallation(1, &m_server));
    QVERIFY(QDir().mkpath(QStringLiteral("data/u10001/mypic")));
    QVERIFY(QDir().mkpath(QStringLiteral("data/u10001/myart")));
    QVERIFY(m_server.clearLog());
}

void TestArtPanel::cleanup()
{
    closeTopLevelWindows();
    GetAllArt::shutdown();
    ArtPictures::instance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestArtPanel::albumsBarTitleAndGrid()
{
    UartistsForm panel;
    QCOMPARE(panel.objectName(), QStringLiteral("art"));
    QCOMPARE(panel.size(), QSize(460, 300));
    QCOMPARE(panel.title()->text(), QStringLiteral("经典表情"));
    const auto buttons = panel.albumButtons();
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons[0]->size(), QSize(60, 40));
    QCOMPARE(panel.findChild<QWidget *>(QStringLiteral("topFiller"))->minimumSize(), QSize(195, 40));
    QCOMPARE(cells(panel).size(), 12);
    QCOMPARE(positionOf(panel, cellNamed(panel, "e7")), QPoint(0, 1));

    // The filter names the album as the service spells it; at most 500.
    const auto listed = m_server.requestLog("/exp/v1/expressions");
    QVERIFY(!listed.isEmpty());
    const QUrlQuery query(QString::fromUtf8(listed.first().query()));
    QCOMPARE(query.queryItemValue("filter", QUrl::FullyDecoded), QStringLiteral("{\"and\":[{\"album_id\":\"1\"}]}"));
    QCOMPARE(query.queryItemValue("rowcount"), QStringLiteral("500"));

    // The album shown is marked in the bar; the icons are named for their album.
    QVERIFY(buttons[0]->isChecked());
    QVERIFY(!buttons[1]->isChecked());
    QCOMPARE(buttons[1]->accessibleName(), QStringLiteral("萌宠乐园"));
    QCOMPARE(buttons[1]->toolTip(), QStringLiteral("萌宠乐园"));
    buttons[1]->click();
    QVERIFY(buttons[1]->isChecked());
    QVERIFY(!buttons[0]->isChecked());
    QCOMPARE(panel.title()->text(), QStringLiteral("萌宠乐园"));
    QTRY_COMPARE(cells(panel).size(), 30);
    QCOMPARE(panel.gridFrame()->minimumSize(), QSize(410, 350));
    QTRY_VERIFY(!buttons[1]->icon().isNull());
}

void TestArtPanel::gridShape_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("blankAt"); // -1: none
    QTest::addColumn<int>("cellsShown");
    QTest::addColumn<int>("minimumHeight");
    QTest::newRow("13: three rows") << 13 << -1 << 13 << 190;
    QTest::newRow("25: five rows") << 25 << -1 << 25 << 350;
    QTest::newRow("a blank picture leaves its place empty") << 8 << 2 << 7 << 190;
    QTest::newRow("more than 500") << 503 << -1 << 500 << 190 + (84 - 3) * 80;
}

void TestArtPanel::gridShape()
{
    QFETCH(int, count);
    QFETCH(int, blankAt);
    QFETCH(int, cellsShown);
    QFETCH(int, minimumHeight);
    const QString album = QStringLiteral("g");
    QVERIFY(m_server.putRecord("albums", QJsonObject{{"id", album}, {"name", "网格"}}));
    for (int i = 0; i < count; ++i) {
        const QString id = album + "-" + QString::number(i);
        QVERIFY(m_server.putRecord("expressions", QJsonObject{{"id", id},
                                                              {"album_id", album},
                                                              {"img_s_url", i == blankAt ? " " : "/exp/v1/stills/" + id}}));
    }
    UartistsForm panel;
    panel.event_arf(album, "网格");
    QCOMPARE(panel.title()->text(), QStringLiteral("网格"));
    QTRY_COMPARE(cells(panel).size(), cellsShown);
    QCOMPARE(panel.gridFrame()->minimumSize(), QSize(410, minimumHeight));
    if (blankAt >= 0) {
        QVERIFY(!cellNamed(panel, album + "-" + QString::number(blankAt)));
        QCOMPARE(positionOf(panel, cellNamed(panel, album + "-" + QString::number(blankAt + 1))), QPoint(blankAt + 1, 0));
    }
    if (count > 500)
        QVERIFY(!cellNamed(panel, album + "-500"));
}

void TestArtPanel::stillsArriveInTheBackground()
{
    // Pictures are slow: the panel is there before them, with empty cells.
    DevServerFault slow;
    slow.delayMs = 300;
    QVERIFY(m_server.setFault("/exp/v1/stills", slow));
    QElapsedTimer clock;
    clock.start();
    UartistsForm panel;
    QVERIFY(clock.elapsed() < 300 * 12);
    QLabel *cell = cellNamed(panel, "e1");
    QVERIFY(cell);
    QVERIFY(cell->pixmap(Qt::ReturnByValue).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!cell->pixmap(Qt::ReturnByValue).isNull(), 15000);
    const QPixmap still = cell->property("pix").value<QPixmap>();
    QVERIFY(!still.isNull());
    QVERIFY(still.width() <= 60 && still.height() <= 60);
    QCOMPARE(std::max(still.width(), still.height()), 60);
}

void TestArtPanel::hoverPlaysTheAnimation()
{
    // One animation is on disk before the panel comes.
    QVERIFY(CExpression::fetch_animation("e3"));
    QCOMPARE(requestsFor(m_server, "/stg/v1/expressions/e3"), 1);
    // Keep the downloader's walk out of the way: animations are slow.
    DevServerFault slow;
    slow.delayMs = 400;
    QVERIFY(m_server.setFault("/stg/v1/expressions", slow));
    UartistsForm panel;
    panel.show();

    // It plays at once, without any request.
    QLabel *three = cellNamed(panel, "e3");
    const int before = requestsFor(m_server, "/stg/v1/expressions/e3");
    enter(three);
    QVERIFY(three->movie());
    QCOMPARE(requestsFor(m_server, "/stg/v1/expressions/e3"), before);
    leave(three);
    QVERIFY(!three->movie());

    // A missing one is asked for first and played when it arrives, while the
    // pointer is still there.
    QLabel *five = cellNamed(panel, "e5");
    enter(five);
    QVERIFY(!five->movie());
    QTRY_VERIFY_WITH_TIMEOUT(five->movie() && five->movie()->state() == QMovie::Running, 15000);
    QVERIFY(QFile::exists("data/u10001/myart/myarte5.gif"));
    leave(five);

    // Gone before it arrived: the still stays.
    QLabel *six = cellNamed(panel, "e6");
    enter(six);
    leave(six);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("data/u10001/myart/myarte6.gif"), 15000);
    QTest::qWait(50);
    QVERIFY(!six->movie());
}

void TestArtPanel::walkDownloadsEveryAnimationOnce()
{
    UartistsForm panel;
    QSignalSpy done(GetAllArt::instance(), &GetAllArt::walkFinished);
    QVERIFY(GetAllArt::instance()->walkDone() || done.wait(60000));
    QCOMPARE(animationFiles(), 48);
    for (const QString &file : QDir(QStringLiteral("data/u10001/myart")).entryList(QDir::Files)) {
        QFile f(QStringLiteral("data/u10001/myart/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.read(4) == "GIF8", qPrintable(file));
    }
    QCOMPARE(requestsFor(m_server, "/stg/v1/expressions/"), 48);

    // A second panel (another pane) starts no second walk and fetches nothing again.
    QVERIFY(m_server.clearLog());
    UartistsForm second;
    QTest::qWait(200);
    QCOMPARE(requestsFor(m_server, "/stg/v1/expressions/"), 0);
}

void TestArtPanel::refusedAnimationsAreNeverWritten()
{
    QVERIFY(m_server.putRecord("albums", QJsonObject{{"id", "r"}, {"name", "拒绝"}}));
    const QStringList ids{"bad1", "bad2", "../../evil", "x y"};
    for (const QString &id : ids)
        QVERIFY(m_server.putRecord("expressions", QJsonObject{{"id", id}, {"album_id", "r"}, {"img_s_url", " "}}));
    DevServerFault page;
    page.body = "<html>not here</html>";
    QVERIFY(m_server.setFault("/stg/v1/expressions/bad1", page));
    DevServerFault broken;
    broken.httpStatus = 500;
    QVERIFY(m_server.setFault("/stg/v1/expressions/bad2", broken));

    UartistsForm panel;
    QSignalSpy done(GetAllArt::instance(), &GetAllArt::walkFinished);
    QVERIFY(GetAllArt::instance()->walkDone() || done.wait(60000));
    QVERIFY(!QFile::exists("data/u10001/myart/myartbad1.gif"));
    QVERIFY(!QFile::exists("data/u10001/myart/myartbad2.gif"));
    // Ids that cannot be file names are never fetched nor written: only the
    // 48 demo animations and the two refused ones were asked for.
    QCOMPARE(requestsFor(m_server, "/stg/v1/expressions/"), 48 + 2);
    QDirIterator it(m_env.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().contains("evil"), qPrintable(it.filePath()));
    // The refused ones are asked for again later: nothing blocks them for good.
    QVERIFY(m_server.clearFaults());
    GetAllArt::instance()->request("bad1");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("data/u10001/myart/myartbad1.gif"), 15000);
}

void TestArtPanel::failedAlbumCallsLeaveThePanelEmpty()
{
    ConsoleCapture console;
    DevServerFault fault;
    fault.body = "not json";
    QVERIFY(m_server.setFault("/exp/v1/albums", fault));
    UartistsForm panel;
    QCOMPARE(panel.title()->text(), QStringLiteral("表情管理"));
    QVERIFY(panel.albumButtons().isEmpty());
    QVERIFY(cells(panel).isEmpty());
    QVERIFY(console.lines().filter(QStringLiteral("出错")).size() >= 1);
    // The user reads a sentence to act on; what went wrong is the console's.
    const QString told = panel.failureText();
    QVERIFY(!told.isEmpty());
    for (const char *detail : {"http", "127.0.0.1", "JSON", "/exp/"})
        QVERIFY2(!told.contains(QLatin1String(detail), Qt::CaseInsensitive), qPrintable(told));

    // A failed album list of one album leaves the grid empty under the album's name.
    QVERIFY(m_server.clearFaults());
    DevServerFault refused;
    refused.result = 1;
    QVERIFY(m_server.setFault("/exp/v1/expressions", refused));
    panel.event_arf("2", "萌宠乐园");
    QCOMPARE(panel.title()->text(), QStringLiteral("萌宠乐园"));
    QVERIFY(cells(panel).isEmpty());
    QVERIFY(!panel.failureText().isEmpty());
}

void TestArtPanel::clickingAnExpressionPutsItsStillAtTheCursor()
{
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    UartistsForm *panel = pane.artPanel();
    QVERIFY(!panel->isVisible());
    pane.albums_pop();
    QVERIFY(panel->isVisible());
    // The panel opens inside the pane and takes its room from the rows: it covers none of them.
    QVERIFY(!panel->isWindow());
    QTRY_VERIFY(panel->geometry().top() >= pane.messageList()->geometry().bottom());

    QLabel *cell = cellNamed(*panel, "e2");
    QVERIFY(cell);
    QTRY_VERIFY_WITH_TIMEOUT(!cell->property("pix").value<QPixmap>().isNull(), 15000);
    pane.input()->setPlainText(QStringLiteral("前后"));
    QTextCursor cursor = pane.input()->textCursor();
    cursor.setPosition(1);
    pane.input()->setTextCursor(cursor);
    QTest::mouseClick(cell, Qt::LeftButton);

    QCOMPARE(pane.input()->toPlainText(), QStringLiteral("前\uFFFC后"));
    QTextImageFormat picture;
    for (auto it = pane.input()->document()->begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            picture = it.fragment().charFormat().toImageFormat();
    QVERIFY(picture.isValid());
    QCOMPARE(QUrl(picture.name()).path(), QStringLiteral("e2"));
    QCOMPARE(qMax(picture.width(), picture.height()), qreal(UchatForm::kExpressionSide));
    const QImage drawn =
        pane.input()->document()->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
    QCOMPARE(drawn.size(), cell->property("pix").value<QPixmap>().size());
    // The panel has done its work; the button opens it again and closes it.
    QVERIFY(!panel->isVisible());
    pane.albums_pop();
    QVERIFY(panel->isVisible());
    pane.albums_pop();
    QVERIFY(!panel->isVisible());
}

void TestArtPanel::panesSwitchedWhileDownloading()
{
    DevServerFault slow;
    slow.delayMs = 100;
    QVERIFY(m_server.setFault("/stg/v1/expressions", slow));
    QVERIFY(m_server.setFault("/exp/v1/stills", slow));
    UmsgMainForm form;
    QTreeWidgetItem *conversation = form.tree()->topLevelItem(1)->child(0);
    for (int i = 0; i < 3; ++i) {
        form.ontree_clicked(conversation, 0);
        QTest::qWait(150);
    }
    QTRY_COMPARE(form.rightPane()->findChildren<UchatForm *>().size(), 1);
    // The downloader outlived the panes it was started by and keeps going.
    QSignalSpy done(GetAllArt::instance(), &GetAllArt::walkFinished);
    QVERIFY(GetAllArt::instance()->walkDone() || done.wait(60000));
    QCOMPARE(animationFiles(), 48);
}

QTEST_MAIN(TestArtPanel)
#include "tst_artpanel.moc"
