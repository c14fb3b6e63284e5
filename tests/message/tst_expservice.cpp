// The expression albums of the service as the client reads them, and the
// pictures and animations the development service draws for them.
#include "devserver.h"
#include "signin.h"
#include "tempinstallation.h"

#include "base/globalconst.h"
#include "controller/message/interface/cexpression.h"
#include "controller/message/interface/msgfolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonObject>
#include <QtTest>

// Checks the CExpression client against a development server that is started once and then shared
// by the tests. Before a test or data row runs, the process moves into a new temporary
// installation, signs in, and clears the server's faults and request log. The tests then steer the
// server with stored records or faults, and judge the client by its return values, exceptions,
// files on disk and the log. Relative paths such as data/u10001/myart resolve only because the
// working directory was changed first.
class TestExpService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void albumsAndExpressions();
    void animationsAreGifsWrittenWhole();
    void answersThatAreNotAnimations_data();
    void answersThatAreNotAnimations();
    void refusalsThrow();
    void cleanupTestCase() { QDir::setCurrent(m_saved); }

private:
    DevServer m_server;
    // Taken at construction, before a test changes the directory, so init() and cleanupTestCase()
    // can return to it.
    QString m_saved = QDir::currentPath();
    std::unique_ptr<TempInstallation> m_install;
};

// A failure here makes Qt Test skip the test functions, so the server's own error text is given as
// the reason.
void TestExpService::initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

void TestExpService::init()
{
    // Leave the old installation before it is replaced, so that the process does not stand in a
    // directory whose owner is being destroyed.
    QDir::setCurrent(m_saved);
    m_install = std::make_unique<TempInstallation>();
    QVERIFY(QDir::setCurrent(m_install->path()));
    signInAs(m_server);
    QVERIFY(QDir().mkpath("data/u10001/myart"));
    QVERIFY(m_server.clearFaults());
    // Cleared last, so that nothing logged during the set-up counts as a request of the test.
    QVERIFY(m_server.clearLog());
}

void TestExpService::albumsAndExpressions()
{
    const auto albums = CExpression::get_albums();
    QCOMPARE(int(albums.size()), 3);
    QCOMPARE(albums[0].id, QStringLiteral("1"));
    QCOMPARE(albums[0].name, QStringLiteral("经典表情"));
    QCOMPARE(int(CExpression::get_expressions("1").size()), 12);
    QCOMPARE(int(CExpression::get_expressions("2").size()), 30);
    // An unknown album gives an empty list, not an exception.
    QCOMPARE(int(CExpression::get_expressions("none").size()), 0);

    const auto first = CExpression::get_expressions("3").front();
    // Bytes that cannot be decoded give a null image of size 0 × 0, so the size check covers the
    // download as well.
    const QImage still = QImage::fromData(CExpression::get_picture(first.stillUrl));
    QCOMPARE(still.size(), QSize(120, 120));
    const QImage portrait = QImage::fromData(CExpression::get_picture(albums[0].portrait));
    QVERIFY(!portrait.isNull());

    // The service keeps to rowcount; the client never takes more than 500 either.
    for (int i = 0; i < 503; ++i)
        QVERIFY(m_server.putRecord("expressions", QJsonObject{{"id", QStringLiteral("m%1").arg(i)},
                                                              {"album_id", "many"},
                                                              {"img_s_url", " "}}));
    const auto many = CExpression::get_expressions("many");
    // Of the 503 records m0 to m502 the last three are cut off, and the stored order is kept.
    QCOMPARE(int(many.size()), 500);
    QCOMPARE(many.front().id, QStringLiteral("m0"));
    QCOMPARE(many.back().id, QStringLiteral("m499"));
    // The album id goes into the filter quoted and escaped; one that would
    // split the query is refused before anything is sent.
    QCOMPARE(int(CExpression::get_expressions("1\"}]}").size()), 0);
    QVERIFY(m_server.clearLog());
    // Pasted in raw, the & would end the filter and add a rowcount parameter of its own.
    QVERIFY_EXCEPTION_THROWN((void)CExpression::get_expressions("1&rowcount=1"), std::runtime_error);
    QVERIFY(m_server.requestLog("/exp/").isEmpty());
}

void TestExpService::animationsAreGifsWrittenWhole()
{
    QVERIFY(CExpression::fetch_animation("e1"));
    const QString file = msgfolders::animationPath("e1");
    QCOMPARE(file, QStringLiteral("./data/u10001/myart/myarte1.gif"));
    QFile gif(file);
    QVERIFY(gif.open(QIODevice::ReadOnly));
    QByteArray bytes = gif.readAll();
    QVERIFY(bytes.startsWith("GIF89a"));
    // The buffer works on bytes itself, without a copy, so bytes has to outlive the reader.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.imageCount(), 8);
    QImage previous;
    int changed = 0;
    for (int i = 0; i < 8; ++i) {
        const QImage frame = reader.read();
        QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(frame.size(), QSize(120, 120));
        QCOMPARE(frame.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(frame.pixelColor(60, 40) != QColor(Qt::white));
        // The first frame has no predecessor, so eight frames give at most seven changes; the
        // check below tolerates one pair of equal neighbours.
        changed += !previous.isNull() && frame != previous ? 1 : 0;
        previous = frame;
    }
    QVERIFY(changed >= 6);
    // Present: never fetched again.
    QVERIFY(m_server.clearLog());
    // True also means that the file is already there, so callers need not tell the two cases
    // apart.
    QVERIFY(CExpression::fetch_animation("e1"));
    QVERIFY(m_server.requestLog("/stg/").isEmpty());
}

void TestExpService::answersThatAreNotAnimations_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Tells whether the id is good enough for a request to go out at all.
    QTest::addColumn<bool>("requested");
    QTest::newRow("error page") << "e2" << 0 << QByteArray("<html>no</html>") << true;
    QTest::newRow("server error") << "e2" << 500 << QByteArray() << true;
    // Two levels up from data/u10001/myart is data, which is why the test also looks for
    // data/x.gif.
    QTest::newRow("path in the id") << "../../x" << 0 << QByteArray() << false;
    QTest::newRow("space in the id") << "e 2" << 0 << QByteArray() << false;
    QTest::newRow("too long an id") << QString(65, 'a') << 0 << QByteArray() << false;
}

void TestExpService::answersThatAreNotAnimations()
{
    QFETCH(QString, id);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, requested);
    DevServerFault fault;
    fault.httpStatus = status;
    fault.body = body;
    QVERIFY(m_server.setFault("/stg/v1/expressions", fault));
    QVERIFY(!CExpression::fetch_animation(id));
    QCOMPARE(!m_server.requestLog("/stg/v1/expressions").isEmpty(), requested);
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    QCOMPARE(QDir("data/u10001/myart").entryList(QDir::Files | QDir::Hidden).size(), 0);
    QVERIFY(!QFile::exists("data/x.gif"));
    // Nothing blocks it for good: a good answer later is written.
    if (requested) {
        QVERIFY(m_server.clearFaults());
        QVERIFY(CExpression::fetch_animation(id));
    }
}

// A refusal in a well-formed answer and a body that is not JSON both surface as
// std::runtime_error, whereas fetch_animation() reports its failures by returning false.
void TestExpService::refusalsThrow()
{
    DevServerFault refused;
    refused.result = 1;
    QVERIFY(m_server.setFault("/exp/v1/albums", refused));
    QVERIFY_EXCEPTION_THROWN((void)CExpression::get_albums(), std::runtime_error);
    DevServerFault notJson;
    notJson.body = "oops";
    QVERIFY(m_server.setFault("/exp/v1/expressions", notJson));
    QVERIFY_EXCEPTION_THROWN((void)CExpression::get_expressions("1"), std::runtime_error);
}

QTEST_GUILESS_MAIN(TestExpService)
#include "tst_expservice.moc"
