// The friend window and the small friend and group windows: what they write,
// what they refuse, and that a failure keeps the user's edits.
#include "formfixture.h"

#include "controller/basicdata/interface/cfriendinterface.h"
#include "controller/basicdata/interface/cgroupinterface.h"
#include "controller/basicdata/interface/cusersetinterface.h"

#include "controller/basicdata/addfriend.h"
#include "controller/basicdata/friendrequest.h"
#include "controller/basicdata/listeditor.h"
#include "controller/basicdata/quitgroup.h"
#include "controller/basicdata/ufriendwindow.h"
#include "lib/userfailure.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Drives the friend, add-friend, friend-request and quit-group windows through their own widgets
// against a local test server. A test opens a window, edits its fields, then calls submit() or
// presses the confirm button. The result is read from three sides: the outcome signal or toast,
// the rows in the user database through stored(), and the server's request log through
// settingWrites(). stored() answers "absent" when there is no row, so a removed setting can be
// told from an empty one. Faults are set on the server after the window is built and before the
// action that should meet them.
QString stored(const QString &fuserid, const char *kind)
{
    const auto rows = rowsOf(CUserSet::tableDef(), Cond::eq("sbig", "friend") && Cond::eq("stiny", fuserid)
                                                       && Cond::eq("ssmall", kind));
    return rows.empty() ? QStringLiteral("absent") : rows.front().text("sinfo");
}

// Requests that changed settings (anything but reads).
int settingWrites(DevServer &server)
{
    int writes = 0;
    // A window may read settings while it opens, so GET entries are left out; each other request
    // adds 1 because the comparison converts to 0 or 1.
    for (const RequestLogEntry &e : server.requestLog("/sso/v1/usersets"))
        writes += e.method != "GET";
    return writes;
}

} // namespace

// Qt Test calls init() before and cleanup() after each private slot and each data row, so no
// stored setting, fault or toast carries over from one to the next.
class TestContactDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactsFixture> m_fx;

private Q_SLOTS:
    void init()
    {
        QVERIFY(startFixture(m_fx));
    }

    void cleanup()
    {
        // This also runs after a check has failed. A failed check returns from the test at once,
        // so heap windows it left behind are closed here.
        stopFixture(m_fx);
    }

    void listEditorRowsAndSizes()
    {
        uFriendWindow window(friendshipOf("10004"));
        ListEditor *tels = window.telsEditor();
        QCOMPARE(tels->rows(), 1);
        QWidget *first = tels->itemWidget(tels->item(0));
        // The window is never shown, so isVisible() would be false for everything; isHidden()
        // tells whether a button itself was hidden. A single row offers "plus" but cannot be
        // removed.
        QVERIFY(first->findChild<QPushButton *>("subbutton")->isHidden());
        QVERIFY(!first->findChild<QPushButton *>("plus_button")->isHidden());
        QCOMPARE(first->width(), 325);
        QCOMPARE(tels->height(), 48);
        // Only the last row has a visible plus button, so the last row is looked up again on each
        // turn: 1 row and 3 clicks give 4.
        for (int i = 0; i < 3; ++i)
            tels->itemWidget(tels->item(tels->rows() - 1))->findChild<QPushButton *>("plus_button")->click();
        QCOMPARE(tels->rows(), 4);
        // Four rows narrow each row from 325 to 315, and going back to three restores 325.
        QCOMPARE(tels->itemWidget(tels->item(0))->width(), 315);
        QCOMPARE(tels->height(), 120);
        QVERIFY(tels->itemWidget(tels->item(0))->findChild<QPushButton *>("plus_button")->isHidden());
        tels->itemWidget(tels->item(2))->findChild<QPushButton *>("subbutton")->click();
        QCOMPARE(tels->rows(), 3);
        QCOMPARE(tels->itemWidget(tels->item(0))->width(), 325);
    }

    void friendWindowWritesOnlyWhatChanged()
    {
        // The window deletes itself after a successful submit(), so it must live on the heap.
        auto *window = new uFriendWindow(friendshipOf("10002"));
        window->show();
        QCOMPARE(window->remarkEdit()->text(), QStringLiteral("芳姐"));
        // The spy has to exist before submit(): the signal comes during that call, and the result
        // is taken right after it without waiting.
        QSignalSpy outcome(window, &uFriendWindow::before_close_signal);
        QPointer<uFriendWindow> alive(window);
        // Nothing changed: success without a request.
        window->submit();
        QCOMPARE(outcome.takeFirst().first().toString(), QStringLiteral("success"));
        QCOMPARE(settingWrites(m_fx->server), 0);
        // Deletion is deferred to the event loop, so the pointer clears only once events have run.
        QTRY_VERIFY(!alive);

        window = new uFriendWindow(friendshipOf("10003"));
        QSignalSpy second(window, &uFriendWindow::before_close_signal);
        // Labels shown: 同事, 羽毛球. A blank row is dropped; markup is kept as typed.
        window->labelsEditor()->edit(1)->setText("球友");
        // The list now holds 同事, 球友 and an empty row; two labels reach the database.
        window->labelsEditor()->appendRow();
        window->telsEditor()->edit(0)->setText("13911112222");
        window->descriptionEdit()->setPlainText("<b>老同学</b>");
        window->submit();
        QCOMPARE(second.takeFirst().first().toString(), QStringLiteral("success"));
        // The stored text is compared character by character, so the space after each comma and
        // colon is part of what is fixed here.
        QCOMPARE(stored("10003", "label"), QStringLiteral("[\"同事\", \"球友\"]"));
        QCOMPARE(stored("10003", "tels"), QStringLiteral("[{\"phone\": \"13911112222\", \"phoneType\": \"手机\"}]"));
        QVERIFY(stored("10003", "describe").contains("<b>老同学</b>"));
        // The remark was not touched, so submit() must not create a row for it.
        QCOMPARE(stored("10003", "remark"), QStringLiteral("absent"));
    }

    void clearedRemarkAndListAreRemoved()
    {
        auto *window = new uFriendWindow(friendshipOf("10002"));
        window->remarkEdit()->clear();
        QSignalSpy outcome(window, &uFriendWindow::before_close_signal);
        window->submit();
        QCOMPARE(outcome.takeFirst().first().toString(), QStringLiteral("success"));
        // An emptied remark removes its row; an empty value left in the table would fail here.
        QCOMPARE(stored("10002", "remark"), QStringLiteral("absent"));

        window = new uFriendWindow(friendshipOf("10004"));
        QCOMPARE(window->labelsEditor()->texts(), QStringList({"羽毛球"}));
        // This was the only label, so the editor has nothing left to store and the whole row goes
        // instead of becoming an empty list.
        window->labelsEditor()->edit(0)->clear();
        window->submit();
        QCOMPARE(stored("10004", "label"), QStringLiteral("absent"));
    }

    void telephoneRowsKeepTheirKind()
    {
        // Seeds a number whose kind differs from the 手机 given to newly typed rows. It must be
        // stored before the window is built, which loads it then.
        QVERIFY(CUsersetInterface::update_userset(
                    "10005", "friend",
                    {QVariantMap{{"tels", QVariantList{QVariantMap{{"phone", "010-1234"}, {"phoneType", "办公"}}}}}})
                == QStringLiteral("success"));
        auto *window = new uFriendWindow(friendshipOf("10005"));
        QCOMPARE(window->telsEditor()->texts(), QStringList({"010-1234"}));
        // texts() gives numbers only, so the kind has to travel with its row: the loaded one stays
        // 办公, the appended one becomes 手机.
        window->telsEditor()->appendRow("13700000000");
        window->submit();
        QCOMPARE(stored("10005", "tels"),
                 QStringLiteral("[{\"phone\": \"010-1234\", \"phoneType\": \"办公\"}, "
                                "{\"phone\": \"13700000000\", \"phoneType\": \"手机\"}]"));
    }

    void failedWriteKeepsTheWindowAndEdits()
    {
        auto *window = new uFriendWindow(friendshipOf("10004"));
        window->show();
        QPointer<uFriendWindow> alive(window);
        window->remarkEdit()->setText("强哥");
        DevServerFault refuse;
        // The server answers, but with a refusing result code, which the outcome signal must turn
        // into the user's text.
        refuse.result = 5;
        QVERIFY(m_fx->server.setFault("/sso/v1/usersets", refuse));
        QSignalSpy outcome(window, &uFriendWindow::before_close_signal);
        window->submit();
        QCOMPARE(outcome.takeFirst().first().toString(), userRefusalText(QStringLiteral("5")));
        // One turn of the event loop carries out any deletion already scheduled; without it the
        // next check would pass even for a window about to vanish.
        QTest::qWait(0);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(window->remarkEdit()->text(), QStringLiteral("强哥"));
    }

    void pictureThatIsNotAPictureIsRefused()
    {
        // The name ends in .png while the contents are plain text, so the refusal has to come from
        // the contents.
        QTemporaryFile file(QDir::tempPath() + "/XXXXXX.png");
        QVERIFY(file.open());
        file.write("not a picture");
        file.close();
        uFriendWindow window(friendshipOf("10004"));
        QSignalSpy done(&window, &uFriendWindow::pictureUploaded);
        window.uploadPicture(file.fileName());
        // No wait is needed: this refusal is signalled before uploadPicture() returns, unlike a
        // real upload.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(toasts(), QStringList{"上传失败"});
        QCOMPARE(window.picture()->text(), QStringLiteral("描述图片"));
        QCOMPARE(settingWrites(m_fx->server), 0);
    }

    void pictureUploadKeptBySubmit()
    {
        QTemporaryDir dir;
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString file = dir.filePath("note.png");
        QVERIFY(image.save(file));
        auto *window = new uFriendWindow(friendshipOf("10004"));
        window->show();
        QSignalSpy done(window, &uFriendWindow::pictureUploaded);
        window->uploadPicture(file);
        // The upload finishes in the background, so the test waits up to five seconds for its
        // signal.
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), true);
        // The upload has already written the picture's id into the description setting, before any
        // submit(). The later submit() must merge its text into that object and not replace it
        // with what the window loaded at the start.
        const QJsonObject describe = QJsonDocument::fromJson(stored("10004", "describe").toUtf8()).object();
        const QString fileid = describe.value("imgurl").toString();
        QVERIFY(!fileid.isEmpty());
        // The text written afterwards keeps the picture uploaded meanwhile.
        window->descriptionEdit()->setPlainText("羽毛球搭档");
        window->submit();
        const QJsonObject after = QJsonDocument::fromJson(stored("10004", "describe").toUtf8()).object();
        QCOMPARE(after.value("imgurl").toString(), fileid);
        QCOMPARE(after.value("txt").toString(), QStringLiteral("羽毛球搭档"));
        // A new window shows the stored picture.
        uFriendWindow again(friendshipOf("10004"));
        // The picture is fetched after the window opens, so the label gets its pixmap some time
        // later.
        QTRY_VERIFY(!again.picture()->pixmap(Qt::ReturnByValue).isNull());
        grabIfAsked(&again, "friend_window");

        // A failed upload says so and shows the picture from before.
        DevServerFault refuse;
        // This failure is at the HTTP level, with a body that is not JSON, unlike the result codes
        // used elsewhere.
        refuse.httpStatus = 500;
        refuse.body = "down";
        QVERIFY(m_fx->server.setFault("/stg/v1/usernotepic", refuse));
        QSignalSpy failed(&again, &uFriendWindow::pictureUploaded);
        again.uploadPicture(file);
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.first().first().toBool(), false);
        QVERIFY(toasts().contains("上传失败"));
        QCOMPARE(QJsonDocument::fromJson(stored("10004", "describe").toUtf8()).object().value("imgurl").toString(),
                 fileid);
        QVERIFY(!again.picture()->pixmap(Qt::ReturnByValue).isNull());
    }

    void addFriendSearch_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("button");
        // An empty button text means that no result row is expected at all.
        QTest::newRow("a friend") << "13800000001" << "已添加";
        QTest::newRow("someone else") << "13800000000" << "添加";
        QTest::newRow("nobody") << "13012345678" << "";
    }
    void addFriendSearch()
    {
        QFETCH(QString, number);
        QFETCH(QString, button);
        addFriend window;
        window.show();
        window.searchEdit()->setText(number);
        QTest::keyClick(window.searchEdit(), Qt::Key_Return);
        if (button.isEmpty()) {
            // With no row to wait for, the test first waits until the search has reached the
            // server, then leaves 200 ms for the answer to be handled. Checking at once would pass
            // before any row could have appeared.
            QTRY_VERIFY(!m_fx->server.requestLog("/sso/v1/users").isEmpty());
            QTest::qWait(200);
            QVERIFY(!window.resultRow());
            return;
        }
        QTRY_VERIFY(window.resultRow());
        auto *b = window.resultRow()->findChild<QPushButton *>();
        QCOMPARE(b->text(), button);
        b->click();
        // Pressing 添加 must open a request window, while pressing 已添加 must leave request() null.
        QCOMPARE(window.request() != nullptr, button == "添加");
    }

    void friendRequestFailureKeepsTheWindow()
    {
        // The greeting is built from this user's name, so it has to be set before the window is
        // created: 张伟 gives 我是张伟.
        globalconst().set("CURRENT_USER", QVariantMap{{"id", "10001"}, {"username", "张伟"}});
        auto *window = new friendRequest("10013");
        window->show();
        QPointer<friendRequest> alive(window);
        QCOMPARE(window->greeting()->toPlainText(), QStringLiteral("我是张伟"));
        window->remark()->setText("会议室");
        DevServerFault refuse;
        refuse.result = 9;
        QVERIFY(m_fx->server.setFault("/grp/v1/actionrequests", refuse));
        window->findChild<QPushButton *>("Btn00")->click();
        QCOMPARE(toasts(), QStringList{"发送失败"});
        QTest::qWait(0);
        QVERIFY(alive && alive->isVisible());
        // The same window is used again with nothing retyped, so the remark stored at the end
        // proves that the refused attempt kept the input.
        QVERIFY(m_fx->server.clearFaults());
        window->findChild<QPushButton *>("Btn00")->click();
        QTRY_VERIFY(!alive);
        QCOMPARE(stored("10013", "remark"), QStringLiteral("{\"remark\": \"会议室\"}"));
    }

    void quitGroupWithoutMembershipCloses()
    {
        // The demo user is no member of a group it does not hold: nothing is reported.
        auto *window = new quitGroup("424242");
        QPointer<quitGroup> alive(window);
        QSignalSpy outcome(window, &quitGroup::before_close_signal);
        window->findChild<QPushButton *>("Btn00")->click();
        // The outcome signal stays silent, yet the window must still close itself.
        QVERIFY(outcome.isEmpty());
        QTRY_VERIFY(!alive);
    }
};

QTEST_MAIN(TestContactDialogs)
#include "tst_contactdialogs.moc"
