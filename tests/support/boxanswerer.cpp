/*
 * Polls every 5 ms for an active modal message box, notes its title, text, icon and default
 * button, then answers it. The timer starts in the constructor and fires inside the event loop a
 * modal box runs, so code blocked in exec() gets its answer.
 */
#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answer, bool tickCheckBox)
    : m_answer(answer), m_tickCheckBox(tickCheckBox)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

QStringList BoxAnswerer::titles() const
{
    QStringList titles;
    for (const SeenBox &box : m_seen)
        titles << box.title;
    return titles;
}

QStringList BoxAnswerer::texts() const
{
    QStringList texts;
    for (const SeenBox &box : m_seen)
        texts << box.text;
    return texts;
}

void BoxAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // The box just answered can still be the active modal widget until its
    // loop returns; it must not count twice.
    if (!box || !box->isVisible() || box == m_last)
        return;
    // As a QPointer this turns null when the box is destroyed, so a later box at the same address
    // still counts as new.
    m_last = box;
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), QMessageBox::NoButton};
    if (QAbstractButton *def = box->defaultButton())
        seen.defaultButton = box->standardButton(def);
    m_seen.append(seen);
    // Ticked before the click, since the click can end the box's loop and let its caller read the
    // check box.
    if (m_tickCheckBox && box->checkBox())
        box->checkBox()->setChecked(true);
    if (QAbstractButton *button = box->button(m_answer))
        button->click();
    else
        box->reject();
}
