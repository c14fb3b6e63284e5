// Where windows open: dialogs centred on the window that opened them, wherever
// that window was moved, and the login window centred on the screen. The
// offscreen platform places top-level windows where they are asked to go.
#include "uitestenv.h"

#include "base/productname.h"
#include "controller/basicdata/clogin.h"
#include "view/windowplacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QTimer>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace
{

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Takes its final size in its show event, as a message box does.
class GrowsWhenShown final : public QDialog
{
public:
    explicit GrowsWhenShown(QWidget *parent) : QDialog(parent) { resize(100, 80); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        resize(300, 200);
    }
};

} // namespace

class TstWindowPlacement : public QObject
{
    Q_OBJECT
    UiTestEnv m_env;

private Q_SLOTS:
    // The login window reads its configuration from an installation.
    void initTestCase() { QVERIFY2(m_env.startServer(), qPrintable(m_env.server().errorString())); }
    void init() { QVERIFY(m_env.newInstallation()); }

    void loginOpensCentredOnTheScreen()
    {
        CLogin login;
        windowplacement::showCentredOnScreen(&login);
        QCOMPARE(login.size(), QSize(400, 550));
        QCOMPARE(login.geometry().center(), available().center());
    }

    void dialogFollowsTheMovedOpener_data()
    {
        QTest::addColumn<QPoint>("openerAt");
        QTest::addColumn<QSize>("dialogSize");
        QTest::addColumn<bool>("centred"); // else moved in to lie wholly on the screen
        QTest::addColumn<QSize>("shownSize");
        QTest::newRow("top-left corner") << QPoint(0, 0) << QSize(300, 200) << true << QSize(300, 200);
        QTest::newRow("moved right and down") << QPoint(150, 100) << QSize(300, 200) << true << QSize(300, 200);
        QTest::newRow("odd sizes") << QPoint(31, 17) << QSize(301, 201) << true << QSize(301, 201);
        // Larger than the room above and left of the opener's centre: the
        // title bar stays on the screen.
        QTest::newRow("kept below the top edge") << QPoint(0, 0) << QSize(560, 520) << false << QSize(560, 520);
        // The opener dragged half off the screen: the dialog stays on it.
        QTest::newRow("kept off the right edge") << QPoint(500, 0) << QSize(400, 200) << false << QSize(400, 200);
        QTest::newRow("kept above the bottom edge") << QPoint(0, 400) << QSize(300, 400) << false << QSize(300, 400);
        // Taller than the screen: shrunk to it, frame included, never cut by
        // its edges (height -1: exactly as tall as the screen's available area).
        QTest::newRow("shrunk to the screen")
            << QPoint(0, 0) << QSize(300, available().height() + 100) << false << QSize(300, -1);
    }

    void dialogFollowsTheMovedOpener()
    {
        QFETCH(QPoint, openerAt);
        QFETCH(QSize, dialogSize);
        QFETCH(bool, centred);
        QFETCH(QSize, shownSize);

        QWidget opener;
        opener.setFixedSize(500, 400);
        opener.move(openerAt);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));

        // Opened from a control inside the opener, as the forms do.
        auto *inside = new QWidget(&opener);
        auto dialog = std::make_unique<QWidget>(&opener, Qt::Window);
        dialog->setFixedSize(dialogSize);
        windowplacement::showCentredOn(dialog.get(), inside);
        QVERIFY(dialog->isVisible());
        if (shownSize.height() < 0) {
            QCOMPARE(dialog->width(), shownSize.width());
            QCOMPARE(dialog->frameGeometry().height(), available().height());
        } else {
            QCOMPARE(dialog->size(), shownSize);
        }
        QVERIFY2(available().contains(dialog->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                               .arg(dialog->frameGeometry().x())
                                                                               .arg(dialog->frameGeometry().y())
                                                                               .arg(dialog->frameGeometry().width())
                                                                               .arg(dialog->frameGeometry().height())));
        if (centred) {
            const QPoint offset = dialog->geometry().center() - opener.geometry().center();
            QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        } else {
            // Moved no further than needed: it touches the edge it was kept from.
            const QRect frame = dialog->frameGeometry();
            const QRect room = available();
            QVERIFY(frame.left() == room.left() || frame.top() == room.top() || frame.right() == room.right() ||
                    frame.bottom() == room.bottom());
        }
    }

    void untitledWindowsCarryTheProductName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("untitled") << QString() << QString::fromUtf8(kProductName);
        QTest::newRow("own title kept") << QStringLiteral("加入会议") << QStringLiteral("加入会议");
    }

    void untitledWindowsCarryTheProductName()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QWidget opener;
        opener.resize(300, 300);
        opener.show();
        QWidget dialog(&opener, Qt::Window);
        dialog.setWindowTitle(title);
        windowplacement::showCentredOn(&dialog, &opener);
        QCOMPARE(dialog.windowTitle(), shown);
    }

    void withoutVisibleOpenerTheScreenIsUsed()
    {
        QWidget hidden;
        hidden.setFixedSize(500, 400);
        hidden.move(300, 200);
        QWidget dialog;
        dialog.setFixedSize(200, 100);
        windowplacement::showCentredOn(&dialog, &hidden);
        QCOMPARE(dialog.geometry().center(), available().center());
    }

    // A dialog that settles its size only as it shows (a message box lays
    // itself out in its show event) is centred on the size it takes then,
    // and is modal while it runs.
    void dialogsCentredOnTheSizeTheyTakeWhenShown()
    {
        QWidget opener;
        opener.setFixedSize(700, 500);
        opener.move(120, 90);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        GrowsWhenShown dialog(&opener);
        QRect shown;
        bool modal = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.geometry();
            modal = QApplication::activeModalWidget() == &dialog;
            dialog.reject();
        });
        windowplacement::execCentredOn(&dialog, &opener);
        QVERIFY(modal);
        QCOMPARE(shown.size(), QSize(300, 200));
        const QPoint offset = shown.center() - opener.geometry().center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }
};

QTEST_MAIN(TstWindowPlacement)
#include "tst_windowplacement.moc"
