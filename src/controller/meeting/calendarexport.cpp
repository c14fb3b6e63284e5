/*
 * Writes reservations to a calendar file and offers to open it. One routine turns the records into
 * entries, asks for a path, writes the file and then asks about opening; the booking notice ends
 * in that same routine when its extra button is clicked. Both questions go through replaceable
 * functions kept for the whole run of the program, and the built-in dialogs answer while none is
 * set.
 */
#include "controller/meeting/calendarexport.h"

#include "controller/meeting/interface/reservationcalendar.h"
#include "controller/meeting/meetingboxes.h"
#include "model/meeting/bookingzones.h"
#include "view/windowplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace calendarexport
{

namespace
{

// The reference lets the setter replace the stored function. An empty function means the built-in
// dialog, so setting nullptr brings the dialog back.
PathChooser &pathChooser()
{
    static PathChooser chooser;
    return chooser;
}

OpenQuestion &openQuestion()
{
    static OpenQuestion question;
    return question;
}

QString choosePath(QWidget *parent, const QString &suggested)
{
    if (pathChooser())
        return pathChooser()(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("添加到日历"), suggested,
                                        QStringLiteral("日历文件 (*.ics)"));
}

bool askToOpen(QWidget *parent, const QString &path)
{
    if (openQuestion())
        return openQuestion()(parent, path);
    QMessageBox box(QMessageBox::Information, QStringLiteral("提醒"),
                    QStringLiteral("已保存日历文件：%1").arg(QDir::toNativeSeparators(path)), QMessageBox::NoButton,
                    parent);
    QPushButton *open = box.addButton(QStringLiteral("打开"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    windowplacement::execCentredOn(&box, parent);
    // Leaving the box in any way other than the open button leaves the file unopened.
    return box.clickedButton() == open;
}

QString downloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The home folder stands in where the system names no download folder.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

void setPathChooser(PathChooser chooser)
{
    pathChooser() = std::move(chooser);
}

void setOpenQuestion(OpenQuestion question)
{
    openQuestion() = std::move(question);
}

bool save(QWidget *parent, const QList<Record> &records, const QString &title)
{
    if (records.isEmpty()) {
        meetingboxes::inform(parent, QStringLiteral("没有可添加到日历的会议"));
        return false;
    }
    QList<reservationcalendar::Entry> entries;
    for (const Record &record : records) {
        // The seqid is the key under which the zone of each reservation is looked up.
        const QString seqid = memberTextOr(record, "seqid");
        entries << reservationcalendar::entryOf(record, bookingzones::zoneOf(seqid));
    }
    const QString suggested = QDir(downloadFolder()).filePath(reservationcalendar::fileNameFor(title));
    QString path = choosePath(parent, suggested);
    // An empty path means the user cancelled, so nothing is reported.
    if (path.isEmpty())
        return false;
    // "plan" becomes "plan.ics", while "plan.ICS" stays as typed.
    if (!path.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive))
        path += QStringLiteral(".ics");

    // Written beside the target and renamed over it: never half a file.
    QSaveFile file(path);
    // The steps stop at the first failure. Only commit() replaces the target, so a file already
    // there survives a failed open or write.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reservationcalendar::toICalendar(entries, QDateTime::currentDateTimeUtc())) < 0 || !file.commit()) {
        reportServiceFailure(QStringLiteral("the calendar file cannot be written: ") + file.errorString());
        meetingboxes::warn(parent, QStringLiteral("日历文件保存失败"));
        return false;
    }
    // The file exists from here on, so the result is true even if it is not opened or no program
    // can be started for it.
    if (askToOpen(parent, path)) {
        // The path goes to the program as one argument, never through a shell.
        if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
            meetingboxes::warn(parent, QStringLiteral("无法打开日历文件"));
    }
    return true;
}

void informBooked(QWidget *parent, const Record &booked)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提醒"), QStringLiteral("预约成功"), QMessageBox::Ok,
                    parent);
    QPushButton *toCalendar = nullptr;
    // Only a reservation the service named can be put in the calendar.
    if (booked.is_object() && !memberTextOr(booked, "seqid").isEmpty()) {
        toCalendar = box.addButton(QStringLiteral("添加到日历"), QMessageBox::ActionRole);
        toCalendar->setObjectName(QStringLiteral("addToCalendar"));
    }
    // Enter confirms the notice and does not start an export.
    box.setDefaultButton(QMessageBox::Ok);
    windowplacement::execCentredOn(&box, parent);
    // toCalendar stays null when the button was not offered. The result can be dropped because
    // save() reports its own failures.
    if (toCalendar && box.clickedButton() == toCalendar)
        (void)save(parent, {booked}, memberTextOr(booked, "theme"));
}

} // namespace calendarexport
