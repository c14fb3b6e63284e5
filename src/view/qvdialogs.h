#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Modal boxes, web pages and leaving the program, shared by the windows so
// that each works the same way everywhere.
namespace qvdialogs {

// A question box with OK and Cancel, OK preselected; returns the button pressed.
// The box is modal and runs its own loop: tests answer it through
// QApplication::activeModalWidget().
QMessageBox::StandardButton askOkCancel(QWidget *parent, const QString &title, const QString &text);

// An information box with OK.
void inform(QWidget *parent, const QString &title, const QString &text);

// Opens a page of the product's web site (path such as "dwd/dwd") in the
// system's web browser.
void openWebPage(const QString &path);

// Ends the event loop and the process with exit status 0. Tests replace the
// way out so that the test process survives; a replaced handler returns.
void quitProgram();
using QuitHandler = std::function<void()>;
void setQuitHandler(QuitHandler handler); // an empty handler restores the default

} // namespace qvdialogs
