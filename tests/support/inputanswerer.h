#pragma once

#include <QInputDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers every text input dialog raised while it lives with `text` (or
// cancels it), recording what each dialog showed. Like BoxAnswerer it polls
// from the dialog's own event loop.
//
//     InputAnswerer input(QStringLiteral("新名称"));
//     form->rename();
//     QCOMPARE(input.seen, QStringList{"重命名|请输入新的名称:|旧名称"});
class InputAnswerer final
{
public:
    explicit InputAnswerer(QString text, bool accept = true);
    InputAnswerer(const InputAnswerer &) = delete;
    InputAnswerer &operator=(const InputAnswerer &) = delete;

    QStringList seen; // "title|label|prefill"

private:
    void poll();

    QString m_text;
    bool m_accept;
    QTimer m_timer;
    QPointer<QInputDialog> m_last;
};
