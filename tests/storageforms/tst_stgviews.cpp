// The browser's two views: icons and thumbnail texts, the list's check
// boxes, header box, right click and sorting with whole rows, and the
// thumbnails built lazily over a folder of 10,000 entries.

#include "browserfixture.h"

#include "view/qvcommonuimenu.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolButton>

class TestStgViews : public QObject {
    Q_OBJECT
    BrowserFixture f;

private Q_SLOTS:
    void cleanup() { f.stop(); }

    void pictureNames_data();
    void pictureNames();
    void showNames_data();
    void showNames();
    void renameExtension_data();
    void renameExtension();

    void listChecksHeaderAndRightClick();
    void sortingKeepsRowsWhole();
    void thumbnailsAreLazyAndKeepTheirCheck();
    void toolBarButtonsTakeTheirClicks();
    void listFillsItsWidthAndNamesTheirRows();
    void thumbnailTextsFitTheirButtons();
    void toolMenusAreOpaque();
};

void TestStgViews::pictureNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("picture");
    QTest::newRow("department folder") << 0 << "6" << "Cloud_Filetype_Flie_Ys66_66.png";
    QTest::newRow("meeting folder") << 0 << "1" << "Cloud_Filetype_Meetingfile_Ys66_66.png";
    QTest::newRow("share folder") << 0 << "5" << "Cloud_Filetype_Sharefile_Ys66_66.png";
    QTest::newRow("other folder") << 0 << "3" << "Cloud_Filetype_File_Ys66_66.png";
    QTest::newRow("picture") << 1 << "jpeg" << "Cloud_Filetype_Img66_66.png";
    QTest::newRow("upper case is unknown") << 1 << "JPG" << "Cloud_Filetype_Unknown66_66.png";
    QTest::newRow("audio") << 1 << "flac" << "Cloud_Filetype_Audio66_66.png";
    QTest::newRow("pdf") << 1 << "pct" << "Cloud_Filetype_Pdf66_66.png";
    QTest::newRow("archive") << 1 << "gz" << "Cloud_Filetype_Zip66_66.png";
    QTest::newRow("web") << 1 << "xml" << "Cloud_Filetype_Html66_66.png";
    QTest::newRow("none") << 1 << "" << "Cloud_Filetype_Unknown66_66.png";
}

void TestStgViews::pictureNames()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, picture);
    QCOMPARE(get_icon_by_folder_file_type(type, key), picture);
}

void TestStgViews::showNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("long") << "abcdefghijkl" << "abcde\r\nfghi..";
    QTest::newRow("medium") << "abcdefg" << "abcde\r\nfg";
    QTest::newRow("ten") << "abcdefghij" << "abcde\r\nfghij";
    QTest::newRow("short") << "abcde" << "abcde";
}

void TestStgViews::showNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(CStgViewer::get_show_name(name), shown);
}

void TestStgViews::renameExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("two dots") << "report.final.docx" << ".docx";
    QTest::newRow("leading dot only") << ".profile" << "";
    QTest::newRow("none") << "README" << "";
}

void TestStgViews::renameExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(StgBrowserModel::renameExtension(name), ext);
}

void TestStgViews::listChecksHeaderAndRightClick()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    CTableViewer *list = f.browser->listView();
    QCOMPARE(list->rowCount(), int(f.browser->browserModel()->entries().size()));
    QCOMPARE(list->item(0, 0)->checkState(), Qt::Unchecked);

    QVERIFY(f.showBrowser());
    CheckBoxHeader *header = list->checkBoxHeader();
    QSignalSpy clicked(header, &CheckBoxHeader::clicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(header->isOn());
    QCOMPARE(list->get_selected_obj().size(), f.browser->browserModel()->entries().size());
    // The model hears of the checks: the menus act on what it holds.
    QCOMPARE(f.browser->browserModel()->selection().size(), f.browser->browserModel()->entries().size());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    QVERIFY(!header->isOn());
    QVERIFY(list->get_selected_obj().empty());
    QVERIFY(f.browser->browserModel()->selection().empty());
    // A press outside the box leaves it alone.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().topRight() + QPoint(30, 0));
    QVERIFY(!header->isOn());

    // Right click on an unchecked row: only that row; on a checked one: the others stay.
    QVERIFY(f.check({"说明.txt", "演示.mp4"}));
    int zipRow = -1, txtRow = -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->entryAt(row)->name == "资料包.zip")
            zipRow = row;
        if (list->entryAt(row)->name == "说明.txt")
            txtRow = row;
    }
    const auto rightClick = [&](int row) {
        list->scrollTo(list->model()->index(row, 1));
        list->show_menu(list->visualRect(list->model()->index(row, 1)).center());
        if (QMenu *menu = f.browser->shownMenu())
            menu->close();
    };
    rightClick(txtRow);
    QCOMPARE(list->get_selected_obj().size(), std::size_t(2));
    QCOMPARE(f.browser->browserModel()->currentEntry()->name, QStringLiteral("说明.txt"));
    rightClick(zipRow);
    QCOMPARE(list->get_selected_obj().size(), std::size_t(1));
    QCOMPARE(f.browser->browserModel()->selection().front().name, QStringLiteral("资料包.zip"));
    QCOMPARE(list->get_selected_obj().front().name, QStringLiteral("资料包.zip"));
    QCOMPARE(f.browser->browserModel()->currentEntry()->name, QStringLiteral("资料包.zip"));

    // A redraw unchecks everything; the header keeps its state.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    QVERIFY(f.waitListed([&] { f.browser->refresh_data(); }));
    QVERIFY(list->get_selected_obj().empty());
    QVERIFY(header->isOn());
}

void TestStgViews::sortingKeepsRowsWhole()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.open("照片"));
    CTableViewer *list = f.browser->listView();
    // Sorted by size, then refilled while sorted: every row still shows one entry.
    list->sortByColumn(2, Qt::AscendingOrder);
    QVERIFY(f.waitListed([&] { f.browser->refresh_data(); }));
    qint64 last = -2;
    for (int row = 0; row < list->rowCount(); ++row) {
        const StgEntry *e = list->entryAt(row);
        QCOMPARE(list->item(row, 0)->text(), e->name);
        QCOMPARE(list->item(row, 2)->text(), e->size);
        QVERIFY2(e->bytes >= last, qPrintable(e->name)); // by bytes, not by the text "9K" > "12M"
        last = e->bytes;
    }
    QCOMPARE(list->entryAt(list->rowCount() - 1)->name, QStringLiteral("大图.png"));
    // The checked row acts on the entry shown in it.
    list->set_item_checked(0);
    QCOMPARE(list->get_selected_obj().front().name, list->item(0, 0)->text());

    // Back at the root, folders sort first by size.
    QVERIFY(f.waitListed([&] { f.browser->navigat_back(); }));
    QVERIFY(list->entryAt(0)->isFolder());
    list->sortByColumn(2, Qt::DescendingOrder);
    QVERIFY(!list->entryAt(0)->isFolder());
}

void TestStgViews::thumbnailsAreLazyAndKeepTheirCheck()
{
    DevServer::Options options;
    options.extraArguments << "--large-folder";
    options.startTimeoutMs = 300000;
    QVERIFY2(f.start(options), qPrintable(f.server.errorString()));
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    b->change_view_thum();
    CThumViewer *thum = b->thumView();
    QVERIFY(thum && b->currentView() == thum);
    QVERIFY(f.open("大量文件"));
    QCOMPARE(int(b->browserModel()->entries().size()), 10000);
    thum->fillVisible();
    // Every row has room from the start; few buttons exist.
    QVERIFY(thum->height() >= 3334 * (CThumViewer::kButton + CThumViewer::kSpacing));
    QVERIFY2(thum->buttonCount() > 0 && thum->buttonCount() < 200, qPrintable(QString::number(thum->buttonCount())));
    QPushButton *first = thum->buttonAt(0);
    QVERIFY(first);
    QCOMPARE(first->objectName(), "0_" + b->browserModel()->entries().front().id);
    QCOMPARE(first->size(), QSize(66, 66));
    QVERIFY(first->styleSheet().isEmpty()); // the view's one sheet serves it
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(thum->get_selected_obj().front().id, b->browserModel()->entries().front().id);

    // Scrolled to the end: the last entries get buttons, the first lose theirs.
    b->thumArea()->verticalScrollBar()->setValue(b->thumArea()->verticalScrollBar()->maximum());
    thum->fillVisible();
    QVERIFY(thum->buttonAt(9999));
    QCOMPARE(thum->buttonAt(9999)->text(), CStgViewer::get_show_name(b->browserModel()->entries().back().name));
    QVERIFY(!thum->buttonAt(0));
    QVERIFY(thum->buttonCount() < 200);
    // The check survives its button going and coming back.
    QCOMPARE(thum->get_selected_obj().front().id, b->browserModel()->entries().front().id);
    b->thumArea()->verticalScrollBar()->setValue(0);
    thum->fillVisible();
    QVERIFY(thum->buttonAt(0)->isChecked());

    // Right click on a thumbnail: it becomes checked and current.
    QPushButton *second = thum->buttonAt(1);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(second, &menuEvent);
    QVERIFY(second->isChecked() && !thum->buttonAt(0)->isChecked());
    QCOMPARE(b->browserModel()->currentEntry()->id, b->browserModel()->entries().at(1).id);
    if (b->shownMenu())
        b->shownMenu()->close();

    // Back to the list and again: the same entries, the view made once.
    b->change_view_list();
    QCOMPARE(b->listView()->rowCount(), 10000);
    b->change_view_thum();
    QCOMPARE(b->thumView(), thum);
}

void TestStgViews::toolBarButtonsTakeTheirClicks()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    auto *list = b->findChild<QToolButton *>("CStgMain_btn_viewtypelist");
    auto *thum = b->findChild<QToolButton *>("CStgMain_btn_viewtypepic");
    auto *refresh = b->findChild<QPushButton *>("common_refresh_btn");
    QVERIFY(list && thum && refresh);
    // Through the window, as a user's click: whatever lies on top of a
    // button gets the click, not the button itself.
    const auto click = [b](QWidget *button) {
        const QPoint at = button->mapTo(b, button->rect().center());
        QCOMPARE(b->childAt(at), button);
        QTest::mouseClick(b->windowHandle(), Qt::LeftButton, {}, at);
    };
    for (int round = 0; round < 2; ++round) {
        click(thum);
        QTRY_VERIFY(b->thumArea() && b->thumArea()->isVisible());
        QVERIFY(!b->listView()->isVisible());
        QCOMPARE(b->currentView(), static_cast<CStgViewer *>(b->thumView()));
        click(list);
        QTRY_VERIFY(b->listView()->isVisible());
        QVERIFY(!b->thumArea()->isVisible());
        QCOMPARE(b->currentView(), static_cast<CStgViewer *>(b->listView()));
    }
    QVERIFY(f.waitListed([&] { click(refresh); }));
    // Every button of the bar lies inside it, whole; a picture button says in
    // words what it does, to the eye (tooltip) and to a screen reader.
    const QList<QAbstractButton *> buttons =
        b->findChild<QWidget *>("CStgMain_wg_left_up")->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 7);
    QStringList names;
    for (QAbstractButton *button : buttons) {
        QVERIFY2(button->parentWidget()->rect().contains(button->geometry()), qPrintable(button->objectName()));
        QVERIFY2(button->text().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(button->accessibleName(), button->toolTip());
        names << button->toolTip();
    }
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 7);
    QCOMPARE(list->toolTip(), QStringLiteral("列表显示"));
    QCOMPARE(refresh->toolTip(), QStringLiteral("刷新"));
}

void TestStgViews::listFillsItsWidthAndNamesTheirRows()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    CTableViewer *list = b->listView();
    // The columns reach the view's right edge: no bare header beside "大小".
    QHeaderView *header = list->horizontalHeader();
    QCOMPARE(header->sectionViewportPosition(2) + header->sectionSize(2), header->viewport()->width());
    QCOMPARE(header->sectionSize(0), 169);
    QCOMPARE(header->sectionSize(1), 100);
    // A name too long for its column ends in "…" and is whole in the tooltip.
    QCOMPARE(list->textElideMode(), Qt::ElideRight);
    for (int row = 0; row < list->rowCount(); ++row)
        QCOMPARE(list->item(row, 0)->toolTip(), list->entryAt(row)->name);
}

void TestStgViews::thumbnailTextsFitTheirButtons()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    CStgMain2 *b = f.browser.get();
    QVERIFY(f.showBrowser());
    b->change_view_thum();
    CThumViewer *thum = b->thumView();
    QTRY_COMPARE(thum->buttonCount(), int(b->browserModel()->entries().size()));
    // The width the style leaves the text inside a button.
    const auto contents = [](QPushButton *button) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    };
    const auto room = [&contents](QPushButton *button) { return contents(button).width(); };
    const auto height = [&contents](QPushButton *button) { return contents(button).height(); };
    int shortened = 0;
    for (int i = 0; i < thum->buttonCount(); ++i) {
        QPushButton *button = thum->buttonAt(i);
        const QString name = b->browserModel()->entries().at(std::size_t(i)).name;
        const QStringList shown = button->text().split("\r\n");
        // A name that fits on one line stays whole; a longer one follows the two-line rule.
        const bool fitsOnOneLine = button->fontMetrics().horizontalAdvance(name) <= CThumViewer::kTextWidth;
        const QStringList rule =
            fitsOnOneLine ? QStringList{name} : CStgViewer::get_show_name(name).split("\r\n");
        QCOMPARE(shown.size(), rule.size());
        // Every line whole in height too: the second one lost its lower half.
        QVERIFY2(height(button) >= shown.size() * button->fontMetrics().lineSpacing(), qPrintable(name));
        for (int line = 0; line < shown.size(); ++line) {
            // Whole glyphs only: a line fits the room beside the padding, and
            // one that had to give is the rule's line cut short with an ellipsis.
            QVERIFY2(button->fontMetrics().horizontalAdvance(shown[line]) <= room(button), qPrintable(name));
            if (shown[line] != rule[line]) {
                QVERIFY2(shown[line].endsWith(QChar(0x2026)), qPrintable(name));
                QVERIFY(rule[line].startsWith(shown[line].chopped(1)));
                ++shortened;
            }
        }
    }
    // The demo's five-glyph names fit at the thumbnails' size: nothing gave way.
    QCOMPARE(shortened, 0);
    // In a font too large for the button, each line is cut short, never clipped.
    QFont large = thum->buttonAt(0)->font();
    large.setPixelSize(30);
    const QFontMetrics metrics(large);
    // "说明.txt" is six characters but narrow enough for one line: not "说明.tx" over "t".
    QCOMPARE(CThumViewer::fittedShowName(QStringLiteral("说明.txt"), thum->buttonAt(0)->fontMetrics()),
             QStringLiteral("说明.txt"));
    const QStringList lines = CThumViewer::fittedShowName(QStringLiteral("二〇二六年第四季度报告"), metrics).split("\r\n");
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        QVERIFY(metrics.horizontalAdvance(line) <= room(thum->buttonAt(0)));
        QVERIFY(line.endsWith(QChar(0x2026)));
    }
}

void TestStgViews::toolMenusAreOpaque()
{
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    CStgMain2 *b = f.browser.get();
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(b));
    for (QVCommonUIMenu00 *menu : {b->addMenu(), b->sidebarMenu()}) {
        menu == b->addMenu() ? b->show_add_menu() : b->show_sidebar_menu();
        QVERIFY(menu->isVisible());
        // Without a compositor a see-through pixel shows black: none may be left,
        // down the middle and along both sides.
        const QImage image = menu->grab().toImage();
        QCOMPARE(image.size(), menu->size() * image.devicePixelRatio());
        for (int y = 0; y < image.height(); ++y) {
            for (int x : {0, image.width() / 2, image.width() - 1})
                QVERIFY2(qAlpha(image.pixel(x, y)) == 255, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
        // The entries fill the menu: no band between or around them beyond the frame.
        int covered = 0;
        for (QPushButton *entry : menu->entries())
            covered += entry->height();
        QCOMPARE(covered + 2, menu->height());
        menu->hide();
    }
}

QTEST_MAIN(TestStgViews)
#include "tst_stgviews.moc"
