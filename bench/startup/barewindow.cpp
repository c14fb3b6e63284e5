// The yardstick of the start-up benchmark: a bare Qt Widgets window with a
// line of text, built in the same tree and with the same options as the
// client, ending at its first paint through the same hook.
#include "view/firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("窗口"), &window));
    window.resize(1000, 700);
    firstpaint::exitAfterFirstPaint(&window, 0);
    window.show();
    return app.exec();
}
