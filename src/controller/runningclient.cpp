/*
 * Lets the client that is already running serve later starts, and hands a new start's command line
 * to it. The constructor opens the channel and filters the application's events. A meeting number,
 * whether from a later start or from this start's own registry, goes through requestJoin into
 * m_pending and stays there until joinIn finds a shown main window with its meetings form. The
 * Show event of that window triggers another attempt, so a number given before sign-in is not
 * lost.
 */
#include "runningclient.h"

#include "base/globalconst.h"
#include "controller/basicdata/clogin.h"
#include "controller/cmain.h"
#include "controller/meeting/umettingmainform.h"
#include "lib/cmdline.h"
#include "lib/instancechannel.h"
#include "lib/startup.h"
#include "view/qvdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <iostream>

namespace
{

const QString kJoinKey = QStringLiteral("JOIN_MEETING_NUMBER");

// The shown main window, if any.
CMain *shownMain()
{
    // A minimised window still counts as visible in Qt, so a main window in the task bar is found
    // here and can be restored.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<CMain *>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

// The window a later start brings forward: the main window, else the
// sign-in window, else any other shown window.
QWidget *frontWindow()
{
    if (CMain *main = shownMain())
        return main;
    QWidget *other = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        // The sign-in window wins even when another window was met earlier in the loop, because
        // `other` is only returned after all windows have been looked at.
        if (qobject_cast<CLogin *>(w))
            return w;
        if (!other)
            other = w;
    }
    return other;
}

void bringForward(QWidget *window)
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised: minimised and
    // maximised (1|2) becomes maximised and active (2|8).
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

} // namespace

RunningClient::RunningClient(QObject *parent) : QObject(parent), m_channel(new InstanceChannel(this))
{
    if (!m_channel->listen(QString::fromLatin1(kDataDir)))
        std::cerr << "later starts cannot reach this client: " << m_channel->errorString().toStdString() << std::endl;
    connect(m_channel, &InstanceChannel::argumentsReceived, this, &RunningClient::takeOver);
    qApp->installEventFilter(this);
    if (globalconst().has(kJoinKey))
        requestJoin(globalconst().text(kJoinKey));
}

RunningClient::~RunningClient() = default;

bool RunningClient::isListening() const
{
    return m_channel->isListening();
}

void RunningClient::takeOver(const QStringList &args)
{
    // Raising comes before parsing, so the window comes forward even when the arguments hold no
    // number or are refused.
    if (QWidget *window = frontWindow())
        bringForward(window);
    try {
        if (const auto number = joinNumberOf(args))
            requestJoin(*number);
    } catch (const ParaError &e) {
        // The later start checked its line before handing it over: only a
        // foreign peer gets here.
        std::cerr << "a handed-over command line was refused: " << e.what() << std::endl;
    }
}

void RunningClient::requestJoin(const QString &meetingNumber)
{
    // A newer number replaces one still waiting; there is no queue.
    m_pending = meetingNumber;
    if (CMain *main = shownMain())
        joinIn(main);
}

void RunningClient::joinIn(CMain *main)
{
    auto *form = main->findChild<UmettingMainForm *>();
    // Without the form the number stays in m_pending, and the next Show event of a main window
    // tries again.
    if (!form || m_pending.isEmpty())
        return;
    if (main->isFourTabLayout()) {
        if (QAbstractButton *meetings = main->tabButton(CMain::M))
            meetings->click();
    }
    const QString number = m_pending;
    // Cleared before the dialog opens, so a Show event handled meanwhile finds nothing pending and
    // does not open a second one.
    m_pending.clear();
    form->openJoinWithNumber(number);
}

bool RunningClient::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of every object, so the cheap tests
    // come before the cast. Two Show events may queue two calls; the second finds m_pending empty
    // and does nothing.
    if (event->type() == QEvent::Show && !m_pending.isEmpty()) {
        if (auto *main = qobject_cast<CMain *>(watched)) {
            // After the window has been placed and shown: the dialog opens
            // centred on it.
            QTimer::singleShot(0, this, [this, main = QPointer<CMain>(main)] {
                if (main && main->isVisible())
                    joinIn(main);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

int RunningClient::startAgain(const QStringList &args)
{
    if (InstanceChannel::handOver(QString::fromLatin1(kDataDir), args, kAnswerTimeoutMs))
        return 0;
    std::cerr << "the running client did not answer" << std::endl;
    qvdialogs::inform(nullptr, QStringLiteral("提示"), QStringLiteral("客户端已在运行，请勿重复启动"));
    return 1;
}
