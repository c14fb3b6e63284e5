// The gallery's rules catch what they are meant to: each is shown a window
// made to break it, and the same window put right.
#include "windowaudit.h"

#include "view/windowplacement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Keeps the rule of each finding and drops window and detail. The order in which check() appended
// the findings survives, and the list comparison in placement() depends on it.
QStringList rulesOf(const QList<windowaudit::Finding> &found)
{
    QStringList rules;
    for (const auto &f : found)
        rules << f.rule;
    return rules;
}

} // namespace

class TstWindowAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each label or button row has a twin that differs in one thing: whether the same long text
    // was shortened beforehand. The rule must flag the first and accept the second.
    void cutText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("elided");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("label cut") << "label" << false << true;
        QTest::newRow("label shortened with …") << "label" << true << false;
        QTest::newRow("button cut") << "button" << false << true;
        QTest::newRow("button shortened with …") << "button" << true << false;
        // With word wrap the audit measures height instead of width: wrapped at 80 pixels the text
        // needs several lines, and the box is 20 pixels high.
        QTest::newRow("wrapped label taller than its box") << "wrapped" << false << true;
    }

    void cutText()
    {
        QFETCH(QString, kind);
        QFETCH(bool, elided);
        QFETCH(bool, flagged);
        const QString text = QStringLiteral("一个放不下的很长很长很长很长的名字");
        QWidget window;
        window.resize(400, 300);
        QWidget *widget = nullptr;
        if (kind == QLatin1String("button")) {
            auto *button = new QPushButton(&window);
            button->setGeometry(10, 10, 90, 30);
            // The audit compares text with the style's contents rectangle, which is narrower than
            // the button. Of 90 pixels, 30 are left for frame and padding, so the shortened text
            // gets 60.
            const int room = button->width() - 30;
            button->setText(elided ? button->fontMetrics().elidedText(text, Qt::ElideRight, room) : text);
            widget = button;
        } else {
            auto *label = new QLabel(&window);
            label->setGeometry(10, 10, 80, 20);
            label->setWordWrap(kind == QLatin1String("wrapped"));
            // This label has no frame or margin set, so its whole width of 80 pixels is room for
            // text.
            label->setText(elided ? label->fontMetrics().elidedText(text, Qt::ElideRight, 80) : text);
            widget = label;
        }
        // Showing the window also shows its children. The audit passes over a widget that is not
        // visible in its window, so the flagged rows depend on this call.
        window.show();
        const QStringList cut = windowaudit::cutTexts(&window);
        QCOMPARE(!cut.isEmpty(), flagged);
        // The class name in the finding ties it to the widget under test and not to some other
        // child.
        if (flagged)
            QVERIFY2(cut.first().contains(QString::fromLatin1(widget->metaObject()->className())),
                     qPrintable(cut.first()));
    }

    // Either gap alone is enough to flag a button without text, and a button with text needs
    // neither.
    void iconButtonsNeedTooltipAndAccessibleName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("accessible");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("bare icon") << ""
                                   << ""
                                   << "" << true;
        QTest::newRow("tooltip only") << ""
                                      << "刷新"
                                      << "" << true;
        QTest::newRow("accessible name only") << ""
                                              << ""
                                              << "刷新" << true;
        QTest::newRow("both") << ""
                              << "刷新"
                              << "刷新" << false;
        QTest::newRow("text button") << "刷新"
                                     << ""
                                     << "" << false;
    }

    void iconButtonsNeedTooltipAndAccessibleName()
    {
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        QFETCH(QString, accessible);
        QFETCH(bool, flagged);
        QWidget window;
        auto *button = new QPushButton(text, &window);
        // The finding is built from class and object name, so this name is what the last check
        // looks for.
        button->setObjectName(QStringLiteral("common_refresh_btn"));
        button->setGeometry(10, 10, 60, 28);
        button->setToolTip(tooltip);
        button->setAccessibleName(accessible);
        window.show();
        const QStringList unnamed = windowaudit::unnamedIconButtons(&window);
        QCOMPARE(!unnamed.isEmpty(), flagged);
        if (flagged)
            QVERIFY(unnamed.first().contains(QStringLiteral("common_refresh_btn")));
    }

    // Placement and title, for a dialog opened over a moved opener.
    void placement_data()
    {
        // The expected rules stand in the order in which check() tests them: screen, title bar,
        // centring, title.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rules");
        QTest::newRow("through the door") << "door"
                                          << "加入会议" << QStringList();
        // The row expects frame and client area to coincide when check() runs, since a title bar
        // above the screen's top would add two more rules.
        QTest::newRow("at the screen's corner")
            << "corner"
            << "加入会议" << QStringList{QStringLiteral("not centred on its opener")};
        // The dialog's top is about 50 pixels above the lower edge and it is 150 high, so its
        // lower part hangs off while its title bar stays on the screen.
        QTest::newRow("off the bottom edge")
            << "below"
            << "加入会议"
            << QStringList{QStringLiteral("not wholly on the screen"), QStringLiteral("not centred on its opener")};
        QTest::newRow("above the top edge")
            << "above"
            << "加入会议"
            << QStringList{QStringLiteral("not wholly on the screen"), QStringLiteral("title bar off the screen"),
                           QStringLiteral("not centred on its opener")};
        QTest::newRow("program's name as title")
            << "plain"
            << "qvclient" << QStringList{QStringLiteral("title is the program's file name")};
    }

    void placement()
    {
        QFETCH(QString, how);
        QFETCH(QString, title);
        QFETCH(QStringList, rules);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget opener;
        opener.setWindowTitle(QStringLiteral("澄汇"));
        // A dialog of 200x150 belongs at 150 + (400 - 200) / 2 = 250 and 100 + (300 - 150) / 2 =
        // 175 from the screen's corner. The cases "below" and "above" use 250 too, so they are
        // wrong in height alone.
        opener.setGeometry(screen.left() + 150, screen.top() + 100, 400, 300);
        opener.show();
        // check() centres on the screen instead when the opener is not visible, so the opener has
        // to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        // Qt::Window makes it a window of its own despite the parent. As it is no QDialog, it gets
        // the small tolerance without the title bar's height.
        QWidget dialog(&opener, Qt::Window);
        dialog.setWindowTitle(title);
        dialog.setFixedSize(200, 150);
        if (how == QLatin1String("door") || how == QLatin1String("plain")) {
            // An empty result here also shows that showCentredOn() and the audit's expectedPlace()
            // agree within the tolerance.
            windowplacement::showCentredOn(&dialog, &opener);
        } else {
            const QPoint at = how == QLatin1String("corner")  ? screen.topLeft()
                              : how == QLatin1String("below") ? QPoint(screen.left() + 250, screen.bottom() - 50)
                                                              : QPoint(screen.left() + 250, screen.top() - 40);
            dialog.setGeometry(QRect(at, dialog.size()));
            dialog.show();
        }
        QCOMPARE(rulesOf(windowaudit::check(QStringLiteral("加入会议"), &dialog, &opener)), rules);
    }
};

// The tests create widgets, which need a QApplication, so the guiless and appless mains will not
// do.
QTEST_MAIN(TstWindowAudit)
#include "tst_windowaudit.moc"
