#include "mytextedit.h"

#include <QKeyEvent>
#include <QTextCursor>

myTextEdit::myTextEdit(QWidget *parent) : QTextEdit(parent) {}

void myTextEdit::keyPressEvent(QKeyEvent *event)
{
    QTextEdit::keyPressEvent(event);
    if (event->key() != Qt::Key_Return)
        return;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.deletePreviousChar();
    setTextCursor(cursor);
    if (!toPlainText().isEmpty())
        Q_EMIT sendRequested();
}
