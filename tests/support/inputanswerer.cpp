/*
 * Answers modal text input dialogs from a 5 ms timer, which keeps firing inside the nested event
 * loop that a dialog's exec() runs.
 */
#include "inputanswerer.h"

#include <QApplication>

InputAnswerer::InputAnswerer(QString text, bool accept) : m_text(std::move(text)), m_accept(accept)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

void InputAnswerer::poll()
{
    auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == m_last)
        return;
    // Remembered before answering, so that later ticks skip a dialog already handled.
    m_last = dialog;
    seen << dialog->windowTitle() + QLatin1Char('|') + dialog->labelText() + QLatin1Char('|') + dialog->textValue();
    if (m_accept) {
        dialog->setTextValue(m_text);
        dialog->accept();
    } else {
        dialog->reject();
    }
}
