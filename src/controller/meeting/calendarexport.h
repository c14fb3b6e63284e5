#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// "添加到日历": reservations written as a calendar file where the user
// chooses (the file dialog starts in the download folder), then opened with
// the desktop's calendar program when the user asks for it.
namespace calendarexport
{

using Record = nlohmann::ordered_json;

// Asks where to save `records` (named after `title`), writes the file and
// offers to open it. False when nothing was written.
bool save(QWidget *parent, const QList<Record> &records, const QString &title);

// The booking result: "预约成功" with the choice of adding the booked
// reservation (the service's answer record) to the calendar.
void informBooked(QWidget *parent, const Record &booked);

// Where the file is saved, given the suggested path; empty to cancel. The
// file dialog by default; tests put their own.
using PathChooser = std::function<QString(QWidget *parent, const QString &suggested)>;
void setPathChooser(PathChooser chooser);
// Whether to open the saved file, given its path. Asks the user by default.
using OpenQuestion = std::function<bool(QWidget *parent, const QString &path)>;
void setOpenQuestion(OpenQuestion question);

} // namespace calendarexport
