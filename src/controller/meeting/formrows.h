#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A new row at the end of a meeting form's rows: no margins, `indent` pixels
// of space first. The caller adds the widgets (and a stretch).
QHBoxLayout *indentedRow(QVBoxLayout *rows, int indent);

// What a group of rows shared by the meeting forms takes from the window it
// sits in, so that it looks as the rest of that window.
struct MeetingRowsLook {
    int indent = 0;     // before every row
    int rowSpacing = 0; // between rows
    // A caption in the window's style.
    std::function<QLabel *(const QString &)> caption;
};
