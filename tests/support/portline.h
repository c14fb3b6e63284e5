#pragma once

#include <QDeadlineTimer>
#include <QString>

class QProcess;

// Waits for the "PORT <n>" line a local test service (qvdevserver,
// qvchatpeer) prints once it listens. 0 when it does not come in time or is
// something else; `what` names the program in the error text.
[[nodiscard]] quint16 waitForPortLine(QProcess &process, QDeadlineTimer deadline, const QString &what,
                                      QString &error);
