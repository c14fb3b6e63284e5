#include "meetingboxes.h"

#include "controller/meeting/interface/meetengine.h"
#include "view/windowplacement.h"

#include <QMessageBox>
#include <QPalette>
#include <QWidget>

namespace meetingboxes {

namespace {

const QString &title()
{
    static const QString text = QStringLiteral("提醒");
    return text;
}

int run(QMessageBox::Icon icon, QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton preselected)
{
    QMessageBox box(icon, title(), text, buttons, parent);
    box.setDefaultButton(preselected);
    return windowplacement::execCentredOn(&box, parent);
}

} // namespace

void inform(QWidget *parent, const QString &text)
{
    run(QMessageBox::Information, parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

void warn(QWidget *parent, const QString &text)
{
    run(QMessageBox::Warning, parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool askYesNo(QWidget *parent, const QString &text)
{
    return run(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString engineNotReadyText()
{
    const QString text = MeetEngine::instance().statusText();
    return text.isEmpty() ? QStringLiteral("会议组件加载失败，无法加入会议") : text;
}

bool engineReadyOrInform(QWidget *parent)
{
    if (MeetEngine::instance().isReady())
        return true;
    inform(parent, engineNotReadyText());
    return false;
}

void makeTopLevel(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
}

void paintWhite(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
}

} // namespace meetingboxes
