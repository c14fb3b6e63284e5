// The messages tab and the chat pane: layout, the conversation tree, input
// keys, the bytes the peer receives, the rows the pane shows and its limits.
#include "chatpeer.h"
#include "chattestenv.h"
#include "localpeer.h"
#include "toplevelwindows.h"

#include "controller/message/getallart.h"
#include "controller/message/mytextedit.h"
#include "controller/message/wscreenshot.h"
#include "controller/message/uchatform.h"
#include "controller/message/umsgmainform.h"
#include "controller/message/interface/msgfolders.h"
#include "view/messagebox.h"
#include "view/qvcommonuilistview.h"
#include "view/qvcommonuiqlistview.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One line of the pane reduced to what the tests compare. Direction 1 is the user's own message
// and 2 the peer's; -1 marks a list item that carries no message widget.
struct Row {
    int direction;
    QString text;
    bool operator==(const Row &o) const { return direction == o.direction && text == o.text; }
};

// Reads the list from top to bottom. An item without the expected widget still gives a Row, so the
// size always equals the list's count.
QList<Row> rows(const UchatForm &pane)
{
    QList<Row> out;
    QListWidget *list = pane.messageList();
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<QVCommonUIQListView *>(list->itemWidget(list->item(i)));
        out << Row{row ? row->direction() : -1, row ? row->content().toString() : QString()};
    }
    return out;
}

QString lastText(const UchatForm &pane) { return rows(pane).isEmpty() ? QString() : rows(pane).last().text; }

// Counts UTF-16 units from index 3 on, past the three placeholder rows a new pane starts with. The
// sum holds only while no row has been dropped from the top, since dropping shifts the indexes.
int receivedChars(const UchatForm &pane)
{
    int total = 0;
    const auto all = rows(pane);
    for (int i = 3; i < all.size(); ++i)
        total += all[i].text.size();
    return total;
}

// Gives a port on which nobody listens, so a pane built with it stays unconnected and shows only
// what the test puts in. A test may later listen there itself, as sendingWithoutPeerKeepsTheText()
// does.
quint16 closedPort()
{
    QTcpServer probe;
    // Without a port argument the system picks a free one.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace


// Tests the real widgets, with the peer either in this process (LocalPeer), started through
// ChatPeer, or absent (closedPort()). Each test calls m_env.newInstallation() with the port before
// it builds a form or pane, so settings and the data folder are in place when the widget is made.
// Most row counts start from three, the placeholders of a new pane.
class TestChatForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, failed ones included, so
    // windows and process-wide state do not reach the next one.
    void cleanup()
    {
        closeTopLevelWindows();
        GetAllArt::shutdown();
        // The grabbers set below capture locals of their test by reference, so they must not
        // outlive it.
        WScreenshot::setGrabber({});
    }
    void messagesFormTreeAndPanes();
    void eachConversationKeepsItsPane();
    void chatPaneLayout();
    void tallRowsShowWholeAndEndAtTheBottom();
    void peerMessagesAreAnnouncedWithTheirConversation();
    void returnSendsExactBytesAndEmptiesTheBox();
    void keysThatDoNotSend();
    void picturesAreNotSent();
    void arrivalsBecomeRows_data();
    void arrivalsBecomeRows();
    void longArrivalsAreSplitAndOldRowsDropped();
    void sendingWithoutPeerKeepsTheText();
    void echoPeerRoundTrip();
    void screenshotGoesIntoTheInput_data();
    void screenshotGoesIntoTheInput();
    void twoCapturesInOneSecondKeepBoth();

private:
    // Shared by all tests; each one renews it through newInstallation().
    ChatTestEnv m_env;
};

// Checks the two groups of the tree, then what a click does: a group leaves the default box on the
// right, a conversation replaces it with a pane, and a second click on the same conversation keeps
// that pane.
void TestChatForm::messagesFormTreeAndPanes()
{
    QVERIFY(m_env.newInstallation(closedPort()));
    UmsgMainForm form;
    QCOMPARE(form.objectName(), QStringLiteral("qv_qwidget"));
    QVERIFY(QFileInfo(QStringLiteral("data/u10001/mypic")).isDir());
    QVERIFY(QFileInfo(QStringLiteral("data/u10001/myart")).isDir());
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("MEleft"))->maximumWidth(), 360);

    QTreeWidget *tree = form.tree();
    QCOMPARE(tree->objectName(), QStringLiteral("ME_tree"));
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *pinned = tree->topLevelItem(0);
    QTreeWidgetItem *recent = tree->topLevelItem(1);
    QCOMPARE(pinned->text(0), QStringLiteral("置顶"));
    QCOMPARE(pinned->text(1), QStringLiteral("0"));
    QCOMPARE(recent->text(0), QStringLiteral("最近消息"));
    // The number in the second column is not the child count: this group shows 8 and has one
    // child, the pinned one shows 0 and has two.
    QCOMPARE(recent->text(1), QStringLiteral("8"));
    QCOMPARE(recent->foreground(1).color(), QColor(142, 142, 147));
    QCOMPARE(pinned->childCount(), 2);
    QCOMPARE(recent->childCount(), 1);
    QVERIFY(recent->isExpanded());

    // A group entry changes nothing on the right.
    QVERIFY(form.rightPane()->findChild<QGroupBox *>(QStringLiteral("rightdefault")));
    form.ontree_clicked(pinned, 0);
    QVERIFY(form.rightPane()->findChild<QGroupBox *>(QStringLiteral("rightdefault")));
    QVERIFY(!form.rightPane()->findChild<UchatForm *>());

    // A conversation opens a new pane each time, the old one going away.
    QTreeWidgetItem *conversation = recent->child(0);
    auto *row = qobject_cast<QVCommonUIListView *>(tree->itemWidget(conversation, 0));
    QVERIFY(row);
    form.ontree_clicked(conversation, 0);
    // A QPointer turns null when its object is deleted, so checking it again after the second
    // click proves that the pane survived.
    QPointer<UchatForm> first = form.rightPane()->findChild<UchatForm *>();
    QVERIFY(first);
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("MECP_top"))->text(), row->name());
    // The default box need not be gone the moment the click returns, so this polls.
    QTRY_VERIFY(!form.rightPane()->findChild<QGroupBox *>(QStringLiteral("rightdefault")));
    // Chosen again, it is the same pane.
    form.ontree_clicked(conversation, 0);
    // Deferred deletions are carried out now; a pane merely scheduled for deletion would otherwise
    // still pass the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QCOMPARE(form.rightPane()->findChildren<UchatForm *>(), QList<UchatForm *>{first.data()});
    QCOMPARE(rows(*first).size(), 3);
}

// Goes from conversation a to b and back. The draft and the extra row in a must be there on
// return, and b must start with neither.
void TestChatForm::eachConversationKeepsItsPane()
{
    QVERIFY(m_env.newInstallation(closedPort()));
    UmsgMainForm form;
    form.resize(1000, 647);
    form.show();
    QTreeWidgetItem *a = form.tree()->topLevelItem(1)->child(0);
    QTreeWidgetItem *b = form.tree()->topLevelItem(0)->child(0);
    form.ontree_clicked(a, 0);
    QPointer<UchatForm> paneA = form.rightPane()->findChild<UchatForm *>();
    paneA->input()->setPlainText(QStringLiteral("还没写完"));
    // Calling the slot directly puts a row in as though the peer had sent it, so no connection is
    // needed.
    paneA->read_data_slot(QStringLiteral("在吗"));
    const QString idA = form.shownConversation();

    form.ontree_clicked(b, 0);
    QVERIFY(form.shownConversation() != idA);
    UchatForm *paneB = nullptr;
    // The right pane now holds both panes, the first one only hidden, so the loop picks the one
    // that is not paneA.
    for (UchatForm *pane : form.rightPane()->findChildren<UchatForm *>())
        paneB = pane != paneA ? pane : paneB;
    QVERIFY(paneB);
    QVERIFY(paneB->isVisible());
    QVERIFY(!paneA->isVisible());
    QCOMPARE(rows(*paneB).size(), 3);
    QVERIFY(paneB->input()->toPlainText().isEmpty());

    form.ontree_clicked(a, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(paneA);
    QVERIFY(paneA->isVisible());
    QVERIFY(!paneB->isVisible());
    QCOMPARE(form.shownConversation(), idA);
    QCOMPARE(paneA->input()->toPlainText(), QStringLiteral("还没写完"));
    // Three placeholders and the one row added before switching away.
    QCOMPARE(rows(*paneA).size(), 4);
    QCOMPARE(lastText(*paneA), QStringLiteral("在吗"));
}

// Twelve messages of three short lines and forty wide characters are more than the pane can show
// at once, which brings in the vertical bar. The rows must then fit the narrower width, end at the
// bottom edge and show all their text.
void TestChatForm::tallRowsShowWholeAndEndAtTheBottom()
{
    QVERIFY(m_env.newInstallation(closedPort()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    pane.show();
    // Viewport sizes and scroll ranges mean something only once the window is laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int i = 0; i < 12; ++i)
        pane.read_data_slot(QStringLiteral("第%1条\n第二行\n第三行\n").arg(i) + QString(40, QChar(0x597D)));
    QListWidget *list = pane.messageList();
    QCoreApplication::processEvents();
    list->scrollToBottom();
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    // Rows follow the width left beside the vertical bar: no sideways scrolling.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // A hidden bar could still have a range to scroll, so the range itself must be empty.
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    // The newest row ends at the bottom edge.
    const auto lastRowGap = [list] {
        // QRect::bottom() is the last pixel inside the rectangle, hence the -1: in a viewport 400
        // high, a row whose bottom is 399 leaves 400 - 1 - 399 = 0.
        return list->viewport()->height() - 1 - list->visualRect(list->model()->index(list->count() - 1, 0)).bottom();
    };
    QTRY_VERIFY2(qAbs(lastRowGap()) <= 1, qPrintable(QString::number(lastRowGap())));
    // And each row holds all of its lines.
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<QVCommonUIQListView *>(list->itemWidget(list->item(i)));
        QVERIFY(row->width() <= list->viewport()->width());
        auto *bubble = qobject_cast<QTextEdit *>(row->contentWidget());
        // A document taller than its viewport would mean that lines are cut off.
        QVERIFY(bubble->document()->size().height() <= bubble->viewport()->height());
        // The space the list gives an item must match its widget, or rows would overlap or leave
        // gaps.
        QCOMPARE(list->visualRect(list->model()->index(i, 0)).height(), row->height());
    }
}

// The form passes on what a pane receives, with the conversation's id and name, so that a listener
// can tell where it belongs.
void TestChatForm::peerMessagesAreAnnouncedWithTheirConversation()
{
    LocalPeer peer;
    QVERIFY(peer.listen());
    QVERIFY(m_env.newInstallation(peer.port()));
    UmsgMainForm form;
    QSignalSpy arrived(&form, &UmsgMainForm::messageArrived);
    QCOMPARE(form.shownConversation(), QString());
    QTreeWidgetItem *conversation = form.tree()->topLevelItem(1)->child(0);
    auto *row = qobject_cast<QVCommonUIListView *>(form.tree()->itemWidget(conversation, 0));
    form.ontree_clicked(conversation, 0);
    QCOMPARE(form.shownConversation(), row->id());
    QVERIFY(peer.waitForClient());

    // Own messages are not announced; the peer's are, once per row shown.
    auto *pane = form.rightPane()->findChild<UchatForm *>();
    // The peer having accepted does not mean that the pane knows it is connected, and a message
    // sent before then would be refused.
    QTRY_COMPARE(pane->connection()->state(), QAbstractSocket::ConnectedState);
    pane->input()->setPlainText(QStringLiteral("mine"));
    pane->deal_meassage();
    peer.sendArrival(QStringLiteral("到了吗").toUtf8());
    // The own message went first, so had it been announced, it would be the first entry or a
    // second one.
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first(), (QVariantList{row->id(), row->name(), QStringLiteral("到了吗")}));
    // Leaves time for a surplus signal to show up before counting again.
    QTest::qWait(50);
    QCOMPARE(arrived.size(), 1);
}

void TestChatForm::chatPaneLayout()
{
    QVERIFY(m_env.newInstallation(closedPort()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QCOMPARE(pane.size(), QSize(640, 647));
    const auto buttons = pane.findChildren<QPushButton *>(QStringLiteral("toolsbutton"));
    QCOMPARE(buttons.size(), 2);
    // Icons alone: each says what it does to the pointer and to a screen reader.
    const QStringList names{QStringLiteral("截图"), QStringLiteral("表情")};
    // The order matters too: the screenshot button comes first, and screenshotGoesIntoTheInput()
    // clicks the first one it finds.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!buttons[i]->icon().isNull());
        QVERIFY(buttons[i]->text().isEmpty());
        QCOMPARE(buttons[i]->toolTip(), names[i]);
        QCOMPARE(buttons[i]->accessibleName(), names[i]);
    }
    // A long title is shortened, all of it in its tooltip.
    UchatForm longTitle(QStringLiteral("8"), QString(80, QChar(0x540D)));
    longTitle.show();
    auto *title = longTitle.findChild<QLabel *>(QStringLiteral("MECP_top"));
    // The title is shortened to the width it gets, which is settled only after the pane is shown.
    // U+2026 is the ellipsis.
    QTRY_VERIFY(title->text().endsWith(QChar(0x2026)));
    QCOMPARE(title->toolTip(), QString(80, QChar(0x540D)));
    const auto placeholders = rows(pane);
    QCOMPARE(placeholders.size(), 3);
    // The placeholders go own, peer, own.
    QCOMPARE(placeholders[0].direction, 1);
    QCOMPARE(placeholders[1].direction, 2);
    QCOMPARE(placeholders[2].direction, 1);
    QVERIFY(pane.findChild<QWidget *>(QStringLiteral("MECP_toolbutton")));
    QVERIFY(pane.findChild<QListWidget *>(QStringLiteral("MEC_con")));
    QCOMPARE(pane.input()->objectName(), QStringLiteral("MECP_input"));
}

// Follows a message from the key press to the peer's bytes, the new row and the emptied box, first
// in plain ASCII, then with characters of three and four bytes.
void TestChatForm::returnSendsExactBytesAndEmptiesTheBox()
{
    ChatPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(pane.connection()->peerAddress(), QHostAddress(QHostAddress::LocalHost));

    QTest::keyClicks(pane.input(), QStringLiteral("abc"));
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QTRY_COMPARE(peer.received(), QByteArray("abc"));
    QCOMPARE(rows(pane).size(), 4);
    QCOMPARE(rows(pane).last(), (Row{1, "abc"}));
    QVERIFY(pane.input()->toPlainText().isEmpty());

    // Exactly the UTF-8 bytes: no terminator, no byte-order mark; a line
    // break inside the message goes out as it is.
    pane.input()->setPlainText(QStringLiteral("你好😀\nx"));
    QTest::keyClick(pane.input(), Qt::Key_Return);
    // received() keeps everything since the start, so the first message is still in front: 3
    // bytes, then 12.
    QTRY_COMPARE(peer.received(), QByteArray("abc") + QStringLiteral("你好😀\nx").toUtf8());
    QCOMPARE(lastText(pane), QStringLiteral("你好😀\nx"));
}

// Return in an empty box and the keypad's Enter both leave the list at its three placeholders.
void TestChatForm::keysThatDoNotSend()
{
    ChatPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);

    // Return must not leave a line break behind in an empty box either.
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QVERIFY(pane.input()->toPlainText().isEmpty());
    QTest::keyClicks(pane.input(), QStringLiteral("ab"));
    // Qt gives the keypad key its own code, Key_Enter, apart from Key_Return; here it only breaks
    // the line.
    QTest::keyClick(pane.input(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(pane.input()->toPlainText(), QStringLiteral("ab\n"));
    QCOMPARE(rows(pane).size(), 3);
    // Then Return sends what is there, the keypad's line break included.
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QTRY_COMPARE(peer.received(), QByteArray("ab\n"));
}

// A picture alone counts as nothing to send and stays in the box. With text beside it, the text
// alone goes out.
void TestChatForm::picturesAreNotSent()
{
    ChatPeer peer;
    QVERIFY2(peer.start(), qPrintable(peer.errorString()));
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);

    // The file need not exist: in the document a picture is one U+FFFC character carrying an image
    // format.
    pane.input()->textCursor().insertImage(QStringLiteral("./data/u10001/mypic/none.jpg"));
    const QString onlyPicture = pane.input()->toHtml();
    pane.deal_meassage();
    // Compared as HTML because that names the picture, so its loss or replacement would show.
    QCOMPARE(pane.input()->toHtml(), onlyPicture);
    QCOMPARE(rows(pane).size(), 3);

    pane.input()->insertPlainText(QStringLiteral("看"));
    pane.deal_meassage();
    QTRY_COMPARE(peer.received(), QStringLiteral("看").toUtf8());
    QVERIFY(!peer.received().contains(QStringLiteral("\uFFFC").toUtf8()));
    QCOMPARE(lastText(pane), QStringLiteral("看"));
}

// Each row lists the byte chunks the peer sends and the texts the pane must then show, one for
// each chunk that completes at least one character.
void TestChatForm::arrivalsBecomeRows_data()
{
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one arrival, one row") << QList<QByteArray>{"hello"} << QStringList{"hello"};
    // The three bytes of 你 are split two and one, so "a" is shown alone and 你 comes with the next
    // arrival.
    QTest::newRow("character split between arrivals")
        << QList<QByteArray>{"a\xe4\xbd", "\xa0" "b"} << QStringList{"a", "你b"};
    // The emoji's bytes F0 9F 98 80 come in three parts; the first two parts must not leave empty
    // rows.
    QTest::newRow("arrival completing no character adds none")
        << QList<QByteArray>{"\xf0\x9f", "\x98", "\x80"} << QStringList{"😀"};
    QTest::newRow("invalid bytes") << QList<QByteArray>{"x\xff" "y\xc0"} << QStringList{"x\uFFFDy\uFFFD"};
    // Tags are not rendered and entities not decoded: &amp; stays five characters.
    QTest::newRow("markup stays text") << QList<QByteArray>{"<b>bold</b> &amp;"}
                                       << QStringList{"<b>bold</b> &amp;"};
}

// Sends the chunks over a real socket to a pane and reads back both the row contents and the text
// in the last bubble.
void TestChatForm::arrivalsBecomeRows()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QStringList, expected);
    LocalPeer peer;
    QVERIFY(peer.listen());
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QVERIFY(peer.waitForClient());
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);

    for (const QByteArray &arrival : arrivals) {
        peer.sendArrival(arrival);
        // Each arrival is read before the next is sent.
        QTRY_COMPARE(pane.connection()->bytesAvailable(), 0);
        // Gives the chunk time to come in and be read; chunks that run together would share a row.
        QTest::qWait(20);
    }
    QStringList received;
    const auto all = rows(pane);
    for (int i = 3; i < all.size(); ++i) {
        QCOMPARE(all[i].direction, 2);
        received << all[i].text;
    }
    QCOMPARE(received, expected);
    // The stored content can be right while the bubble treats it as HTML, in which case its plain
    // text would read "bold &". So the widget that shows the text is asked too.
    auto *last = qobject_cast<QVCommonUIQListView *>(
        pane.messageList()->itemWidget(pane.messageList()->item(pane.messageList()->count() - 1)));
    auto *bubble = qobject_cast<QTextEdit *>(last->contentWidget());
    QCOMPARE(bubble->toPlainText(), expected.last());
}

// Covers both limits of the pane: the length of a row, with one huge arrival, and the number of
// rows, with many small ones.
void TestChatForm::longArrivalsAreSplitAndOldRowsDropped()
{
    LocalPeer peer;
    QVERIFY(peer.listen());
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QVERIFY(peer.waitForClient());
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);

    // 150 000 characters in one go: several rows, none longer than a row may be.
    const QByteArray big(150000, 'z');
    peer.sendArrival(big);
    // Counting characters rather than rows leaves open how many reads the arrival takes.
    QTRY_COMPARE(receivedChars(pane), 150000);
    const auto all = rows(pane);
    for (int i = 3; i < all.size(); ++i)
        QVERIFY(all[i].text.size() <= UchatForm::kMaxRowChars);
    // At least three rows besides the placeholders, so the text really was divided.
    QVERIFY(all.size() >= 3 + 3);

    // The list keeps the newest rows only.
    for (int i = 0; i < UchatForm::kMaxRows + 5; ++i) {
        peer.sendArrival("m" + QByteArray::number(i));
        // Waiting for each message keeps two of them from being read together and sharing a row,
        // which would upset the count below.
        QTRY_COMPARE(lastText(pane), "m" + QString::number(i));
    }
    QCOMPARE(pane.messageList()->count(), UchatForm::kMaxRows);
    // The numbers run from m0 to m(kMaxRows + 4). Keeping the newest kMaxRows of them drops the
    // placeholders, the z rows and m0 to m4.
    QCOMPARE(rows(pane).first().text, QStringLiteral("m5"));
}

// A refused send must lose nothing: no row appears, the text stays in the box and a notice is
// shown. Once a server listens on the same port, the same text goes out exactly once.
void TestChatForm::sendingWithoutPeerKeepsTheText()
{
    const quint16 port = closedPort();
    QVERIFY(m_env.newInstallation(port));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::UnconnectedState);

    QTest::keyClicks(pane.input(), QStringLiteral("lost?"));
    QTest::keyClick(pane.input(), Qt::Key_Return);
    QCOMPARE(rows(pane).size(), 3);
    QCOMPARE(pane.input()->toPlainText(), QStringLiteral("lost?"));
    MessageBox *toast = pane.findChild<MessageBox *>();
    QVERIFY(toast);
    QCOMPARE(toast->text(), QStringLiteral("未连接，消息未发送"));

    // The send started a new attempt: a peer that has come up meanwhile gets the next one.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    // The attempt begun by the failed send may already have reached the new server. Pressing
    // Return then would send the text here, so it is pressed only while unconnected, where it
    // starts another attempt and adds no row.
    if (pane.connection()->state() != QAbstractSocket::ConnectedState) {
        QTest::keyClick(pane.input(), Qt::Key_Return);
        QCOMPARE(rows(pane).size(), 3);
    }
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);
    QTest::keyClick(pane.input(), Qt::Key_Return);
    // An attempt given up for a newer one may have reached the server too.
    QList<QTcpSocket *> clients;
    QByteArray arrived;
    // The lambda runs again on each poll, taking in new connections and reading all of them, since
    // it is not known which one belongs to the attempt that won.
    QTRY_VERIFY([&] {
        while (server.hasPendingConnections())
            clients << server.nextPendingConnection();
        for (QTcpSocket *c : clients)
            arrived += c->readAll();
        return !arrived.isEmpty();
    }());
    // A second copy would have time to arrive here and make the comparison fail with "lost?lost?".
    QTest::qWait(50);
    for (QTcpSocket *c : clients)
        arrived += c->readAll();
    QCOMPARE(arrived, QByteArray("lost?"));
    QCOMPARE(lastText(pane), QStringLiteral("lost?"));
}

// With --echo the peer sends back what it gets, so one message gives two rows, first the own one
// and then the peer's.
void TestChatForm::echoPeerRoundTrip()
{
    ChatPeer peer;
    QVERIFY2(peer.start({QStringLiteral("--echo")}), qPrintable(peer.errorString()));
    QVERIFY(m_env.newInstallation(peer.port()));
    UchatForm pane(QStringLiteral("7"), QStringLiteral("王强"));
    QTRY_COMPARE(pane.connection()->state(), QAbstractSocket::ConnectedState);
    pane.input()->insertPlainText(QStringLiteral("回声"));
    QTest::keyClick(pane.input(), Qt::Key_Return);
    // Three placeholders, the message and its echo.
    QTRY_COMPARE(rows(pane).size(), 5);
    QCOMPARE(rows(pane)[3], (Row{1, "回声"}));
    QCOMPARE(rows(pane)[4], (Row{2, "回声"}));
    // Lines the peer is told to send reach the pane as they are.
    peer.sendLine("\\xE4\\xBD\\xA0!");
    QTRY_COMPARE(lastText(pane), QStringLiteral("你!"));
}

void TestChatForm::screenshotGoesIntoTheInput_data()
{
    QTest::addColumn<bool>("grabbed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saved");
    QTest::newRow("return: the whole screen") << true << int(Qt::Key_Return) << true;
    QTest::newRow("escape: nothing") << true << int(Qt::Key_Escape) << false;
    // The key is unused here, as no tool opens to receive it.
    QTest::newRow("nothing grabbed: no tool") << false << 0 << false;
}

// Clicks the screenshot button with a made-up screen in place of the real one. In each case the
// window hides and comes back; only the confirmed capture leaves a file and a picture in the box.
void TestChatForm::screenshotGoesIntoTheInput()
{
    QFETCH(bool, grabbed);
    QFETCH(int, key);
    QFETCH(bool, saved);
    QVERIFY(m_env.newInstallation(closedPort()));
    QPixmap screen(640, 480);
    screen.fill(QColor(10, 200, 30));
    // A null pixmap stands for a grab that failed.
    WScreenshot::setGrabber([&] { return grabbed ? screen : QPixmap(); });
    QWidget main;
    // The pane sits inside another widget, so it is the surrounding window that must hide and
    // return, not just the pane.
    auto *pane = new UchatForm(QStringLiteral("7"), QStringLiteral("王强"), &main);
    main.show();
    pane->input()->insertPlainText(QStringLiteral("看图"));
    const QString before = pane->input()->toHtml();

    QTest::mouseClick(pane->findChildren<QPushButton *>(QStringLiteral("toolsbutton")).first(), Qt::LeftButton);
    QVERIFY(!main.isVisible());
    if (grabbed) {
        QTRY_VERIFY(topLevel<WScreenshot>());
        WScreenshot *tool = topLevel<WScreenshot>();
        QVERIFY(tool->returnFlag());
        QTest::keyClick(tool, Qt::Key(key));
    }
    // The window must come back even when there was nothing to capture, or the user would be left
    // without it.
    QTRY_VERIFY(main.isVisible());
    QVERIFY(!topLevel<WScreenshot>());
    // The installation is new, so a file found here comes from this capture.
    const QStringList files = QDir(QStringLiteral("data/u10001/mypic")).entryList({"*"}, QDir::Files);
    if (!saved) {
        QVERIFY(files.isEmpty());
        QCOMPARE(pane->input()->toHtml(), before);
        return;
    }
    QCOMPARE(files.size(), 1);
    // The name is the date, then hours, minutes, seconds and milliseconds, as in
    // my20260102-03-04-05-006.jpg.
    QVERIFY2(QRegularExpression("^my\\d{8}-\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.jpg$").match(files.first()).hasMatch(),
             qPrintable(files.first()));
    const QImage written(QStringLiteral("data/u10001/mypic/") + files.first());
    QCOMPARE(written.size(), QSize(640, 480));
    // JPEG is lossy, so the green value 200 may come back slightly changed.
    QVERIFY(qAbs(written.pixelColor(320, 240).green() - 200) < 10);
    QVERIFY(pane->input()->toHtml().contains("./data/u10001/mypic/" + files.first()));
    QVERIFY(pane->input()->toPlainText().startsWith(QStringLiteral("看图")));
    // Shown whole inside the box, in proportion, without a scroll bar.
    QTextImageFormat picture;
    // A picture in the document is a fragment with an image format, so every fragment is looked
    // at. Without one, the format stays invalid and the next check fails.
    for (QTextBlock block = pane->input()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                picture = it.fragment().charFormat().toImageFormat();
    QVERIFY(picture.isValid());
    QVERIFY(picture.width() <= pane->input()->viewport()->width());
    QVERIFY(picture.height() <= pane->input()->viewport()->height());
    // The screen is 4 to 3, so a picture 400 wide must be 300 high, give or take a pixel of
    // rounding.
    QVERIFY(qAbs(picture.width() * 480 / 640 - picture.height()) <= 1);
    QTRY_COMPARE(pane->input()->verticalScrollBar()->maximum(), 0);
}

// Two captures in quick succession must give two files. The name is then tested directly with a
// fixed time, because a real clash within one millisecond cannot be arranged.
void TestChatForm::twoCapturesInOneSecondKeepBoth()
{
    QVERIFY(m_env.newInstallation(closedPort()));
    QPixmap screen(320, 200);
    screen.fill(Qt::blue);
    WScreenshot::setGrabber([&] { return screen; });
    QWidget main;
    auto *pane = new UchatForm(QStringLiteral("7"), QStringLiteral("王强"), &main);
    main.show();
    for (int i = 0; i < 2; ++i) {
        pane->screen();
        QTRY_VERIFY(topLevel<WScreenshot>());
        QTest::keyClick(topLevel<WScreenshot>(), Qt::Key_Return);
        // The window is back only when the first capture is over; the second must not start before
        // that.
        QTRY_VERIFY(main.isVisible());
    }
    QCOMPARE(QDir(QStringLiteral("data/u10001/mypic")).entryList({"*.jpg"}, QDir::Files).size(), 2);
    // A name that is taken already is never written over.
    const QString taken = msgfolders::newScreenshotPath(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
    QVERIFY(taken.endsWith("/my20260102-03-04-05-006.jpg"));
    // An empty file is enough to take the name, as only its existence counts.
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The same time now gets a counter before the extension.
    QVERIFY(msgfolders::newScreenshotPath(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)))
                .endsWith("/my20260102-03-04-05-006-1.jpg"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestChatForm)
#include "tst_chatform.moc"
