#include "qvdialogs.h"

#include "windowplacement.h"

#include "lib/clientinfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>
#include <iostream>

namespace qvdialogs {

namespace {

QuitHandler &quitHandler()
{
    static QuitHandler handler;
    return handler;
}

} // namespace

QMessageBox::StandardButton askOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    const int answer = windowplacement::execCentredOn(&box, parent);
    return answer == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
}

void inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    windowplacement::execCentredOn(&box, parent);
}

void openWebPage(const QString &path) { QDesktopServices::openUrl(QUrl(webPageUrl(path))); }

void quitProgram()
{
    if (quitHandler()) {
        quitHandler()();
        return;
    }
    // The upgrade answers may come before the event loop runs (the main
    // window checks the version while it is being built), when quitting the
    // loop alone would not end the program.
    QCoreApplication::exit(0);
    std::cout.flush();
    std::exit(0);
}

void setQuitHandler(QuitHandler handler) { quitHandler() = std::move(handler); }

} // namespace qvdialogs
