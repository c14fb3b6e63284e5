#pragma once

#include "lib/serviceconv.h"

#include <QString>

// Helpers of the meeting service client and the meeting forms: the request
// sequence id, the date grouping of reservations and the style-sheet
// fragments the meeting forms share.
namespace fMeetInterface
{

// The local date and time "%Y%m%d%H%M%S" followed by a random number from
// 100000 to 999999: always 20 digits, the 15th never 0. A new one per request.
[[nodiscard]] QString getseqid();

// Groups the records of a reservation envelope by start date. Each record of
// `data` gets `startdate`, the date part of its `starttime` (it stays in the
// envelope's records too). The result is a list of {"date", "list"} groups
// from the earliest date to the latest; inside a group the records keep the
// service's order. Throws ServiceAnswerError when `data` is not a list of
// records or a record has no text `starttime`.
[[nodiscard]] ServiceJson fenzu(ServiceJson &envelope);

// Style-sheet fragments.
// Main push buttons: blue with white text.
inline constexpr char Btn00[] =
    "QPushButton{background-color:#00A0FF;color:#FFFFFF;border:1px groove gray;border-radius:8px;"
    "padding:2px 4px;}"
    "QPushButton:hover{background-color:#91D1F7;color:#00A0FF;}"
    "QPushButton:pressed{background-color:#007AFF;}";
// Secondary push buttons: white.
inline constexpr char Btn01[] =
    "QPushButton{background-color:#FFFFFF;border:1px groove gray;border-radius:8px;padding:2px 4px;}"
    "QPushButton:hover{background-color:#91D1F7;color:#00A0FF;}"
    "QPushButton:pressed{background-color:#00A0FF;}";
// The copy button of the instant meeting.
inline constexpr char cpyid[] =
    "QPushButton{background-color:#FFFFFF;color:#00A0FF;border:1px solid #00A0FF;border-radius:8px;}"
    "QPushButton:hover{background-color:#00A0FF;color:#FFFFFF;}"
    "QPushButton:pressed{background-color:#00A0FF;}";
// Buttons named Btnedit (the schedule window's button row).
inline constexpr char strStyleSheet[] = "QPushButton#Btnedit:hover{color:#FFFFFF;background-color:#00A0FF;}"
                                        "QPushButton#Btnedit:pressed{color:#FFFFFF;background-color:#007AFF;}";
// Widgets named Myleft (left panes).
inline constexpr char Myleft[] = "QWidget#Myleft{background-color:#FFFFFF;outline:0px;border-right:1px solid #F2F2F2;}";
// The meeting password field.
inline constexpr char MyEdits[] =
    "QLineEdit{border-radius:8px;border:1px solid #00A0FF;font-size:12px;font-weight:bold;}";

} // namespace fMeetInterface
