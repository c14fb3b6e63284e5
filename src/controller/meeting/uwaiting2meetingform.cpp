/*
 * Sets up a fixed-size window that stays on top and starts its busy animation at once, so the
 * caller only has to show it.
 */
#include "controller/meeting/uwaiting2meetingform.h"

#include "controller/meeting/busyindicator.h"
#include "controller/meeting/meetingboxes.h"

#include <QIcon>
#include <QVBoxLayout>

uWaiting2meetingForm::uWaiting2meetingForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("qv_wait2meeting"));
    // Closing frees the object, so whoever keeps a pointer needs one that clears itself, such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("正在进入会议,请稍后......"));
    setWindowIcon(QIcon(QStringLiteral("./resources/images/logo6464.png")));
    setFixedSize(400, 370);
    meetingboxes::paintWhite(this);

    auto *layout = new QVBoxLayout(this);
    m_busy = new CBusyIndicator(50, this);
    layout->addWidget(m_busy, 0, Qt::AlignCenter);
    m_busy->start();
}
