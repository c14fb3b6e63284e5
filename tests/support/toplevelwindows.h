#pragma once

#include <QApplication>
#include <QWidget>

// Closes every top-level window and deletes those that delete themselves on
// close, so the next test starts with none left over.
void closeTopLevelWindows();

// The newest visible top-level window of type T.
template <typename T> T *topLevel()
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found = t;
    }
    return found;
}
