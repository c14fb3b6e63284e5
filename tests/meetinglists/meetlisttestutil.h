#pragma once

#include "boxanswerer.h"
#include "devserver.h"
#include "screenshot.h"
#include "signin.h"

#include <QApplication>
#include <QWidget>

// The newest visible top-level window of type T, made after the call began.
template <typename T> T *topLevel()
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found = t;
    }
    return found;
}
