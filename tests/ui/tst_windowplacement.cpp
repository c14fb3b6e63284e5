// Where windows open: dialogs centred on the window that opened them, wherever
// that window was moved, and the login window centred on the screen. The
// offscreen platform places top-level windows where they are asked to go.
#include "uitestenv.h"

#include "controller/basicdata/clogin.h"
#include "view/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TstWindowPlacement : public QObject {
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
        QTest::addColumn<bool>("centred"); // else kept at the screen's top-left corner
        QTest::newRow("top-left corner") << QPoint(0, 0) << QSize(300, 200) << true;
        QTest::newRow("moved right and down") << QPoint(250, 150) << QSize(300, 200) << true;
        QTest::newRow("odd sizes") << QPoint(31, 17) << QSize(301, 201) << true;
        // Larger than the room above and left of the opener's centre: the
        // title bar stays on the screen.
        QTest::newRow("kept on the screen") << QPoint(0, 0) << QSize(600, 560) << false;
    }

    void dialogFollowsTheMovedOpener()
    {
        QFETCH(QPoint, openerAt);
        QFETCH(QSize, dialogSize);
        QFETCH(bool, centred);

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
        QCOMPARE(dialog->size(), dialogSize);
        if (centred) {
            const QPoint offset = dialog->geometry().center() - opener.geometry().center();
            QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        } else {
            // At the corner, frame included (the platform may add its frame).
            const QPoint corner = dialog->frameGeometry().topLeft() - available().topLeft();
            QVERIFY2(corner.x() >= 0 && corner.y() >= 0 && corner.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        }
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
};

QTEST_MAIN(TstWindowPlacement)
#include "tst_windowplacement.moc"
