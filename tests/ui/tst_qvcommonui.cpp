// The shared widgets: rows, round pictures, the toast and the menus.
#include "uitestenv.h"

#include "screenshot.h"
#include "view/qttranslations.h"
#include "view/qvcommonui.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QToolButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

namespace {

// A single colour lets a test tell from one pixel whether it hit the picture, a badge or a
// transparent part.
QPixmap solid(const QColor &c, int side = 64)
{
    QPixmap p(side, side);
    p.fill(c);
    return p;
}

// Gives the encoded picture, the form in which a picture message takes its content. The buffer
// writes straight into the byte array and must be open before save() can use it.
QByteArray pngOf(const QPixmap &p)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    p.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The widgets are built directly, given sizes or clicks, and then examined through their child
// widgets, found by object name, and through pixels of grabbed pictures. The server runs although
// no test here asks it for anything: its empty request log is the proof that rows do not fetch
// pictures by themselves.
class TstQvCommonUi : public QObject {
    Q_OBJECT
    UiTestEnv m_env;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }
    // Also runs before each data row, so every row starts from a new installation.
    void init() { QVERIFY(m_env.newInstallation()); }

    void headerShowsTheInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Chinese name") << "张三" << "张";
        QTest::newRow("Latin name") << "Alice" << "A";
        // An empty name has no first character, so a fixed sign stands in for it.
        QTest::newRow("no name") << "" << "空";
        // This character takes two QChars (a surrogate pair). Cutting the name after one QChar
        // would leave half a character, so the initial has to be taken by code point.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("𠀀x") << QString::fromUtf8("𠀀");
    }
    void headerShowsTheInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QVCommonUIListView conversation(QStringLiteral("1"), name, QStringLiteral("hi"), QStringLiteral("10:00"), QString());
        QVCommonUIGrpListView entry(QStringLiteral("1"), name, QString(), QString(), false, true);
        // The null picture is what makes this row fall back to the letter, as the other two do
        // when they are built without one.
        QVCommonUIQListView message(QStringLiteral("1"), name, QStringLiteral("hi"), 0, QPixmap(), 1);
        // The three row classes share the rule for the initial, so one loop checks them through
        // their common base. The casts are needed because the list would otherwise hold three
        // different pointer types.
        for (QWidget *row : {static_cast<QWidget *>(&conversation), static_cast<QWidget *>(&entry),
                             static_cast<QWidget *>(&message)}) {
            auto *header = row->findChild<QLabel *>(QStringLiteral("header33"));
            QVERIFY(header);
            QCOMPARE(header->text(), shown);
            QCOMPARE(header->alignment(), Qt::AlignCenter);
        }
        // Building the rows must not send a request.
        QVERIFY(m_env.server().requestLog().isEmpty());
    }

    void chatRowShowsItsTextWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowWidth");
        // A positive number is the exact count of lines shown, and -1 asks only for more than one.
        // The 0 of the picture row is not compared, since that case returns earlier.
        QTest::addColumn<int>("lines"); // -1: wrapped, at half the row
        QTest::newRow("short") << 1 << QStringLiteral("好的") << 600 << 1;
        QTest::newRow("short Latin") << 1 << QStringLiteral("ok, see you at 10") << 600 << 1;
        QTest::newRow("several lines") << 1 << QStringLiteral("第一行\n第二行\n第三行\n第四行") << 600 << 4;
        // Sixty Chinese characters without a space or line break, so the wrapping has to happen
        // between characters.
        QTest::newRow("one long line wraps") << 1 << QString(60, QChar(0x4F60)) << 600 << -1;
        // Half of a 60 pixel row is 30 pixels, too narrow for four characters, so even a short
        // text has to wrap.
        QTest::newRow("narrow row") << 1 << QStringLiteral("你好你好") << 60 << -1;
        QTest::newRow("picture") << 2 << QString() << 600 << 0;
    }
    void chatRowShowsItsTextWhole()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, rowWidth);
        QFETCH(int, lines);
        // Type 1 carries its content as text, type 2 as encoded picture bytes.
        const QVariant content = type == 1 ? QVariant(text) : QVariant(pngOf(solid(Qt::blue)));
        QListWidget list;
        auto *item = new QListWidgetItem(&list);
        auto *row = new QVCommonUIQListView(QStringLiteral("m1"), QStringLiteral("李"), content, 1, QPixmap(), type);
        // The row needs its list item because it passes its own size on to the item's size hint.
        // Without that the list would not know how high to make the entry.
        row->set_item(item);
        // The list takes ownership of the row here, and it already owns the item, so nothing is
        // deleted by hand.
        list.setItemWidget(item, row);
        list.show();
        row->resize(rowWidth, 100);
        // Retried while events are processed, since the height may settle only after the resize
        // has been handled. The height is compared with the row's own, so the check holds for
        // every text.
        QTRY_COMPARE(item->sizeHint(), QSize(rowWidth, row->height()));
        // Own messages run right to left.
        QCOMPARE(static_cast<QBoxLayout *>(row->layout())->direction(), QBoxLayout::RightToLeft);
        if (type == 2) {
            // A picture gets a fixed 300 by 300 area, so the text checks below do not apply to it.
            QCOMPARE(row->height(), 300);
            QCOMPARE(row->contentWidget()->width(), 300);
            return;
        }
        // 60 is the smallest height of a text row, even for a single short line.
        QVERIFY(row->height() >= 60);
        // The bubble lays out its own text in its own width: every line fits
        // in view, and a short text takes one line only.
        auto *bubble = qobject_cast<QTextEdit *>(row->contentWidget());
        QTRY_VERIFY(bubble->isVisible());
        QTextDocument *document = bubble->document();
        // If the document were laid out wider than the viewport, the ends of the lines would be
        // cut off.
        QVERIFY(document->textWidth() <= bubble->viewport()->width());
        QVERIFY2(
            document->size().height() <= bubble->viewport()->height(),
            qPrintable(QStringLiteral("%1 > %2").arg(document->size().height()).arg(bubble->viewport()->height())));
        // The bubble has to end above the lower edge of the row, otherwise the list would clip it.
        QVERIFY(bubble->geometry().bottom() < row->height());
        // The bubble may take half of the row at most, with one pixel for rounding: 301 for a row
        // of 600, 31 for a row of 60. qMax keeps the limit from falling to zero.
        QVERIFY(bubble->width() <= qMax(rowWidth / 2, 1) + 1);
        int shownLines = 0;
        // A block is one paragraph, and its layout knows how many lines it was wrapped into. Four
        // short paragraphs give 1 + 1 + 1 + 1 = 4, while the sixty characters are one block with
        // several lines.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            shownLines += block.layout()->lineCount();
        if (lines > 0) {
            QCOMPARE(shownLines, lines);
            // A text that needs no wrapping gets a bubble narrower than the limit, so it shrinks
            // to its content.
            QVERIFY(bubble->width() < rowWidth / 2);
        } else {
            QVERIFY(shownLines > 1);
        }
    }

    void chatRowSidesHaveTheirOwnColours()
    {
        // The fourth argument picks the side: 1 is an own message, while 2 here and 0 in the next
        // test are messages of others.
        QVCommonUIQListView own(QStringLiteral("m1"), QStringLiteral("李"), QStringLiteral("hi"), 1, QPixmap(), 1);
        QVCommonUIQListView other(QStringLiteral("m2"), QStringLiteral("李"), QStringLiteral("hi"), 2, QPixmap(), 1);
        own.resize(400, 60);
        other.resize(400, 60);
        own.show();
        other.show();
        // Waits until both bubbles have shrunk below half of the 400 pixels, as a picture grabbed
        // earlier would show a size that is still changing.
        QTRY_VERIFY(own.contentWidget()->width() < 200 && other.contentWidget()->width() < 200);
        const QImage ownPicture = own.contentWidget()->grab().toImage();
        const QImage otherPicture = other.contentWidget()->grab().toImage();
        // Four pixels in from the right edge at half height, meant to hit the background beside
        // the text. Both rows show the same text, so the same point serves for both.
        const QPoint inside(ownPicture.width() - 4, ownPicture.height() / 2);
        QCOMPARE(ownPicture.pixelColor(inside), QColor(0x26, 0x83, 0xF5));
        QVERIFY(otherPicture.pixelColor(inside) != ownPicture.pixelColor(inside));
    }

    void chatRowWithAvatarAndOthersDirection()
    {
        QVCommonUIQListView row(QStringLiteral("m1"), QStringLiteral("李"), QStringLiteral("hi"), 0, solid(Qt::red), 1);
        auto *header = row.findChild<QLabel *>(QStringLiteral("header_img"));
        QVERIFY(header);
        // The 64 pixel picture is brought to 43 by 43, the size of the avatar with room for its
        // badge.
        QCOMPARE(header->pixmap(Qt::ReturnByValue).size(), QSize(43, 43));
        QCOMPARE(static_cast<QBoxLayout *>(row.layout())->direction(), QBoxLayout::LeftToRight);
        QCOMPARE(row.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("hi"));
        QVERIFY(row.findChild<QTextEdit *>()->isReadOnly());
    }

    void conversationRow()
    {
        QVCommonUIListView row(QStringLiteral("g1"), QStringLiteral("项目群"), QStringLiteral("明天见"),
                               QStringLiteral("09:30"), QStringLiteral("10001"));
        // The row never fetches: the initial until its owner hands over the picture.
        QVERIFY(m_env.server().requestLog().isEmpty());
        QCOMPARE(row.header()->objectName(), QStringLiteral("header33"));
        QCOMPARE(row.header()->text(), QStringLiteral("项"));
        // Replaces the letter label by a picture label and scales the 80 pixel picture down to 43.
        row.setAvatar(solid(Qt::blue, 80));
        QCOMPARE(row.header()->objectName(), QStringLiteral("header_img"));
        // The old label has to be gone at once. If it were still a child of the row, waiting for a
        // later deletion, it would be found here.
        QCOMPARE(row.findChildren<QLabel *>(QStringLiteral("header33")).size(), 0);
        // The new label must take the place of the old one at the front of the layout. Simply
        // adding it would put it behind the text.
        QCOMPARE(row.layout()->indexOf(row.header()), 0);
        const QImage picture = row.header()->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(picture.size(), QSize(43, 43));
        // The picture is pure blue with a red part of 0, so a full red part at this point comes
        // from the badge.
        QCOMPARE(qRed(picture.pixel(29, 7)), 0xFF); // the badge
        QCOMPARE(row.layout()->contentsMargins(), QMargins(0, 5, 0, 5));
        QStringList roots;
        for (QLabel *l : row.findChildren<QLabel *>(QStringLiteral("root")))
            roots << l->text();
        // Message text and time share one object name and are told apart only by their order, the
        // text first.
        QCOMPARE(roots, (QStringList{"明天见", "09:30"}));
        QVERIFY(row.findChild<QWidget *>(QStringLiteral("grouplistc")));

        // clone() hands over a new widget without an owner, so the test holds it in a unique_ptr.
        std::unique_ptr<QVCommonUIListView> copy(row.clone());
        QCOMPARE(copy->id(), row.id());
        QCOMPARE(copy->name(), row.name());
        QCOMPARE(copy->content(), row.content());
        QCOMPARE(copy->time(), row.time());
        QCOMPARE(copy->avatarId(), row.avatarId());
        // The copy takes over the current picture and does not go back to the letter.
        QCOMPARE(copy->header()->objectName(), QStringLiteral("header_img"));
    }

    void treeEntryAvatarGivenByItsOwner()
    {
        // Rows never fetch: the letter badge first, the round picture once the owner has it.
        QVCommonUIGrpListView entry(QStringLiteral("1"), QStringLiteral("王五"), QStringLiteral("77"), "F", false, true);
        QVERIFY(m_env.server().requestLog().isEmpty());
        QCOMPARE(entry.header()->objectName(), QStringLiteral("header33"));
        QCOMPARE(entry.header()->text(), QStringLiteral("王"));
        QPixmap picture(40, 40);
        picture.fill(Qt::red);
        // The owner rounds the picture before handing it over, here from 40 to 33 pixels, and the
        // entry shows it at that size.
        entry.setAvatar(HeaderRadius::get_radius(picture, 33));
        QCOMPARE(entry.header()->objectName(), QStringLiteral("header_img"));
        QCOMPARE(entry.header()->pixmap(Qt::ReturnByValue).size(), QSize(33, 33));
        QCOMPARE(entry.height(), 50);
        // Minimum and maximum are equal, so a layout can neither squeeze nor stretch an entry that
        // has a header.
        QCOMPARE(entry.minimumHeight(), 50);
        QCOMPARE(entry.maximumHeight(), 50);
        // Names are plain text.
        QVCommonUIGrpListView markup(QStringLiteral("2"), QStringLiteral("<b>x</b>"), QString(), QString(), false, true);
        // With the automatic format of QLabel a name such as <b>x</b> would be shown as bold text
        // instead of the characters that were typed.
        QCOMPARE(markup.findChild<QLabel *>(QStringLiteral("grouplistc"))->textFormat(), Qt::PlainText);
    }

    void treeRowsAndTheirButtons()
    {
        QVCommonUIGrpListView group(QStringLiteral("9"), QStringLiteral("研发部"), QStringLiteral("77"));
        // Without the last two arguments the entry has no header at all, although a picture id is
        // given.
        QVERIFY(!group.header());
        QVERIFY(!group.findChild<QLabel *>(QStringLiteral("header33")));
        // QWIDGETSIZE_MAX is Qt's value for no limit, so the fixed height of 50 belongs to entries
        // with a header and not to this one.
        QCOMPARE(group.maximumHeight(), QWIDGETSIZE_MAX);
        QCOMPARE(group.findChild<QLabel *>(QStringLiteral("grouplistc"))->text(), QStringLiteral("研发部"));
        QVERIFY(m_env.server().requestLog().isEmpty()); // no header, no picture

        QVCommonUIGrpListView_withFunc func(QStringLiteral("9"), QStringLiteral("研发部"), QString());
        QCOMPARE(func.maximumHeight(), 50);
        // The spy has to be connected before the click, or the signal would go uncounted.
        QSignalSpy funcSpy(&func, &QVCommonUIGrpListView_withFunc::funcclicked);
        QTest::mouseClick(func.findChild<QPushButton *>(QStringLiteral("funcBtn")), Qt::LeftButton);
        QCOMPARE(funcSpy.size(), 1);
        // The signal carries the row itself, so one slot can serve many rows and still know which
        // one was clicked.
        QCOMPARE(funcSpy.first().first().value<QVCommonUIGrpListView_withFunc *>(), &func);

        QVCommonUIGrpListView_withDEL del(QStringLiteral("5"), QStringLiteral("赵六"), QString(), 3);
        QCOMPARE(del.header()->text(), QStringLiteral("赵"));
        // The row only keeps the line number it was given and returns it as a QVariant.
        QCOMPARE(del.line(), QVariant(3));
        QSignalSpy delSpy(&del, &QVCommonUIGrpListView_withDEL::delclicked);
        QTest::mouseClick(del.findChild<QPushButton *>(QStringLiteral("delete_righttree")), Qt::LeftButton);
        QCOMPARE(delSpy.size(), 1);

        QVCommonUIGrpListView_withADD add(QStringLiteral("孙七"), 4);
        QCOMPARE(add.line(), QVariant(4));
        // The row with the plus button has no avatar, not even the letter.
        QVERIFY(!add.findChild<QLabel *>(QStringLiteral("header33")));
        QSignalSpy addSpy(&add, &QVCommonUIGrpListView_withADD::addclicked);
        QTest::mouseClick(add.findChild<QPushButton *>(QStringLiteral("plus_button")), Qt::LeftButton);
        QCOMPARE(addSpy.size(), 1);
        QCOMPARE(addSpy.first().first().value<QVCommonUIGrpListView_withADD *>(), &add);
    }

    void roundPictures()
    {
        // The picture is scaled from 100 to 51 pixels and cut to a circle: the centre (25, 25)
        // keeps its colour, while the corners (0, 0) and (50, 50) lie outside and are transparent.
        const QImage round = HeaderRadius::get_radius(solid(Qt::blue, 100), 51).toImage();
        QCOMPARE(round.size(), QSize(51, 51));
        QCOMPARE(round.pixelColor(25, 25), QColor(Qt::blue));
        QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(round.pixel(50, 50)), 0);

        // Unlike HeaderRadius, this function leaves room for a badge. In a square of 43 the circle
        // of 33 covers about x 0 to 32 and y 5 to 37, so its centre is near (16, 21), and (40, 40)
        // is outside.
        const QImage badge = get_radius(solid(Qt::blue, 100), 43).toImage();
        QCOMPARE(badge.pixelColor(16, 21), QColor(Qt::blue)); // circle of 33 starting 5 below the corner
        QCOMPARE(qAlpha(badge.pixel(16, 2)), 0);             // above the circle
        QCOMPARE(qAlpha(badge.pixel(40, 40)), 0);
        QCOMPARE(qRed(badge.pixel(30, 3)), 0xFF);            // red dot at 22, 0
        // Without the badge the same point (30, 3) is transparent, which shows that the red came
        // from the dot and not from the picture.
        const QImage plain = get_radius(solid(Qt::blue, 100), 43, false).toImage();
        QCOMPARE(qAlpha(plain.pixel(30, 3)), 0);
    }

    void toastClosesItself()
    {
        // The toast deletes itself, so the test never does. QPointer turns null at that moment and
        // makes the end observable.
        QPointer<MessageBox> toast = new MessageBox(QStringLiteral("删除成功"));
        toast->show();
        QCOMPARE(toast->text(), QStringLiteral("删除成功"));
        QCOMPARE(toast->size(), QSize(200, 50));
        // Qt keeps the opacity of a window in steps of 1/255, so 0.5 comes back slightly changed
        // and an exact comparison would fail.
        QVERIFY(qAbs(toast->windowOpacity() - 0.5) < 0.01);
        QVERIFY(toast->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(toast->testAttribute(Qt::WA_TranslucentBackground));
        QTest::mouseClick(toast, Qt::LeftButton);
        // A click must not remove the toast at once. It goes by its own timing, for which the next
        // line allows up to 5 seconds.
        QVERIFY(!toast.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 5000);
    }

    void menu00RunsTheActionsInOrder()
    {
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("更多"), &window);
        button->move(30, 40);
        window.show();
        QStringList ran;
        // Width and height are left open here, which gives the default of 80 by 150 checked below.
        // Names and actions belong together by position.
        auto *menu = new QVCommonUIMenu00(std::nullopt, std::nullopt, 5, -7, button, {"甲", "乙"},
                                          {[&] { ran << "甲"; }, [&] { ran << "乙"; }});
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->objectName(), QStringLiteral("Menu00"));
        QCOMPARE(menu->size(), QSize(80, 150));
        QCOMPARE(menu->pos(), button->mapToGlobal(button->pos()) + QPoint(5, -7));
        QCOMPARE(menu->entries().size(), 2);
        QCOMPARE(menu->entries().at(1)->objectName(), QStringLiteral("BtnChild"));
        // Clicked in reverse order, so the recorded result shows that each button runs its own
        // action and not simply the next one in the list.
        menu->entries().at(1)->click();
        menu->entries().at(0)->click();
        QCOMPARE(ran, (QStringList{"乙", "甲"}));
        QVERIFY(!menu->styleSheet().isEmpty());
    }

    void menu00GrowsToShowItsEntries_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("form menu") << QStringList{QStringLiteral("会议日程"), QStringLiteral("会议历史")};
        QTest::newRow("row menu") << QStringList{QStringLiteral("复制邀请信息"), QStringLiteral("编辑"),
                                                 QStringLiteral("删除")};
    }

    void menu00GrowsToShowItsEntries()
    {
        QFETCH(QStringList, names);
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("更多"), &window);
        window.show();
        // 80 by 30 is only a lower bound, since the menu grows with its entries. The list of
        // actions may be empty, as this test looks at the layout alone.
        auto *menu = new QVCommonUIMenu00(80, 30, std::nullopt, std::nullopt, button, names, {});
        QVERIFY(menu->isVisible());
        QVERIFY(menu->width() >= 80);
        QVERIFY(menu->height() >= 30);
        // Holds the lower edge of the entry before, so the loop also proves that the entries stand
        // below each other in the order of the names.
        int bottom = 0;
        for (QPushButton *entry : menu->entries()) {
            // Each entry whole, at the height it asks for, inside the menu.
            QVERIFY2(entry->height() >= entry->sizeHint().height(), qPrintable(entry->text()));
            // Measured with the entry's own font. A narrower button would cut off its text, such
            // as the six characters of the first entry in the row menu.
            QVERIFY2(entry->width() >= entry->fontMetrics().horizontalAdvance(entry->text()), qPrintable(entry->text()));
            QVERIFY(menu->rect().contains(entry->geometry()));
            QVERIFY(entry->geometry().top() >= bottom);
            bottom = entry->geometry().bottom();
        }
        // One entry still gets the smallest size.
        auto *single = new QVCommonUIMenu00(80, 30, std::nullopt, std::nullopt, button, {QStringLiteral("甲")}, {});
        // expandedTo() takes the larger value of each dimension. The result equals the size itself
        // only if the width is at least 80 and the height at least 30.
        QCOMPARE(single->size().expandedTo(QSize(80, 30)), single->size());
        // Shows that the height follows the number of entries and is not a fixed larger value.
        QVERIFY(single->height() < menu->height());
        grabIfAsked(menu, QStringLiteral("menu-%1").arg(names.size()));
        menu->close();
        single->close();
    }

    void qtStandardTextsInChinese()
    {
        QVERIFY(installQtChineseTexts(*QCoreApplication::instance()));
        // The translators and the default locale act on the whole application. A failed check
        // returns from the function at once, so the clean-up sits in a guard that runs on that way
        // out too, and later tests see the usual texts.
        const auto restore = qScopeGuard([] {
            // The translators are found as children of the application object, so the installation
            // has to create them with that parent.
            for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>())
                QCoreApplication::removeTranslator(t);
            QLocale::setDefault(QLocale::c());
        });
        QMessageBox box(QMessageBox::Question, QStringLiteral("提醒"), QStringLiteral("是否删除?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        box.show();
        // Without the keyboard marks ("是(&Y)" reads 是).
        const auto shown = [&](QMessageBox::StandardButton which) {
            // Works on a copy of the text, so the button keeps its shortcut. The first alternative
            // removes a whole "(&Y)", the second a single "&" inside a word.
            return box.button(which)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        };
        QCOMPARE(shown(QMessageBox::Ok), QStringLiteral("确定"));
        QCOMPARE(shown(QMessageBox::Cancel), QStringLiteral("取消"));
        QCOMPARE(shown(QMessageBox::Yes), QStringLiteral("是"));
        QCOMPARE(shown(QMessageBox::No), QStringLiteral("否"));
        grabIfAsked(&box, QStringLiteral("box-chinese-buttons"));
        box.close();

        // The date picker's month names.
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 3, 5));
        calendar.show();
        // This is the object name Qt itself gives to the month button inside its calendar widget.
        // The calendar is created after the translation is installed, so it starts with the new
        // default locale.
        auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("三月"));
    }

    void menu01CallsWithTheIndex()
    {
        QList<int> chosen;
        QVCommonUIMenu01 menu({"打开文件", "关闭文件", "添加好友"}, [&](int i) { chosen << i; });
        QCOMPARE(menu.objectName(), QStringLiteral("Menu01"));
        // The first entry is selected from the start, without a call to the function: the list at
        // the end holds only the 1.
        QCOMPARE(menu.currentIndex(), 0);
        QCOMPARE(menu.count(), 3);
        menu.show();
        // One step down from index 0 chooses index 1, and the function receives that index and not
        // the text.
        QTest::keyClick(&menu, Qt::Key_Down);
        QCOMPARE(chosen, (QList<int>{1}));
    }

    void catalogue()
    {
        QVCommonUIMainWindow c;
        QCOMPARE(c.objectName(), QStringLiteral("qv_qwidget"));
        QCOMPARE(c.windowTitle(), QStringLiteral("澄汇UI_demo"));
        QCOMPARE(c.size(), QSize(800, 800));
        QCOMPARE(c.Btn00()->text(), QStringLiteral("按钮Btn00"));
        QCOMPARE(c.BtnC()->objectName(), QStringLiteral("BtnC"));
        QCOMPARE(c.menuButton()->text(), QStringLiteral("标准Menu00"));
        QVERIFY(c.BtnS_r()->isChecked());
        QVERIFY(!c.BtnS_l()->isChecked());
        QCOMPARE(c.GBox()->layout()->spacing(), 0);
        QCOMPARE(c.searchq()->placeholderText(), QStringLiteral("搜索云盘"));
        QCOMPARE(c.header51()->text(), QStringLiteral("头"));
        QCOMPARE(c.rightdefaultText()->text(), QStringLiteral("单击左侧面板中的消息或创建新聊天开始聊天"));
        // The name is passed as the failure message, so a missing widget can be told from the
        // others in the loop.
        for (const char *name : {"common_left_menu_btn", "common_refresh_btn", "common_add_btn", "rd_top",
                                 "rightdefault", "searchbox", "searchbt", "header33", "GBox"})
            QVERIFY2(c.findChild<QWidget *>(QString::fromLatin1(name)), name);

        // The picture-only tool buttons say what they do.
        for (const char *name : {"common_left_menu_btn", "common_refresh_btn", "common_add_btn", "searchbt"}) {
            const auto *button = c.findChild<QPushButton *>(QString::fromLatin1(name));
            // The tooltip must not be empty and the accessible name must equal it, so a screen
            // reader announces what the mouse user reads.
            QVERIFY2(!button->toolTip().isEmpty() && button->accessibleName() == button->toolTip(), name);
        }

        // Created before the signal is sent, because the box opens while the signal is being
        // handled and needs its answer there.
        BoxAnswerer box(QMessageBox::Ok);
        c.menu01()->setCurrentIndex(2);
        // setCurrentIndex() does not send activated(), which Qt keeps for choices made by the
        // user, so the test sends it itself.
        Q_EMIT c.menu01()->activated(2);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.seen().title, QStringLiteral("添加好友事件"));
        QCOMPARE(box.seen().text, QStringLiteral("添加好友事件"));
    }

    // The empty right pane takes the whole pane, whether the form's layout
    // centres its items or not; its hint sits in the middle.
    void emptyRightPaneFillsThePane_data()
    {
        QTest::addColumn<int>("how"); // 0 plain, 1 layout centred
        QTest::newRow("plain layout") << 0;
        QTest::newRow("centring layout") << 1;
    }
    void emptyRightPaneFillsThePane()
    {
        QFETCH(int, how);
        QWidget pane;
        auto *layout = new QVBoxLayout(&pane);
        // Without this the default margins would keep the empty pane smaller than the form, and
        // the comparison with pane.rect() would fail.
        layout->setContentsMargins(0, 0, 0, 0);
        // With an alignment set, a layout gives its contents only the size they ask for, so the
        // empty pane has to ask for the whole area itself.
        if (how == 1)
            layout->setAlignment(Qt::AlignCenter);
        QVCommonUIMainWindow catalogue;
        QGroupBox *empty = catalogue.rightdefault();
        // Takes the box out of the catalogue and makes the pane its parent, so that the pane now
        // owns it.
        empty->setParent(&pane);
        layout->addWidget(empty);
        pane.resize(640, 600);
        pane.show();
        // The layout has to be applied before positions are read, and that is certain only once
        // the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QCOMPARE(empty->geometry(), pane.rect());
        const QRect hint = catalogue.rightdefaultText()->geometry();
        // The middle of 640 is 320, and two pixels are allowed for rounding. The height is checked
        // loosely, between 100 and 500 of 600, so the hint may sit somewhat off the exact middle.
        QVERIFY(qAbs(hint.center().x() - pane.width() / 2) <= 2);
        QVERIFY(hint.center().y() > 100 && hint.center().y() < 500);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstQvCommonUi)
#include "tst_qvcommonui.moc"
