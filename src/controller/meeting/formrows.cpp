/*
 * Adds an indented row, which the outer layout owns and later deletes.
 */
#include "formrows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QHBoxLayout *indentedRow(QVBoxLayout *rows, int indent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(indent);
    rows->addLayout(row);
    return row;
}
