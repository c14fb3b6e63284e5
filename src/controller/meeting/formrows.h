#pragma once

class QHBoxLayout;
class QVBoxLayout;

// A new row at the end of a meeting form's rows: no margins, `indent` pixels
// of space first. The caller adds the widgets (and a stretch).
QHBoxLayout *indentedRow(QVBoxLayout *rows, int indent);
