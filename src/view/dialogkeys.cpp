#include "dialogkeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace
{

// Sees the Esc that no child took (a field passes it on to its window; an
// open drop-down list keeps it for itself).
class EscapeCloser final : public QObject
{
public:
    explicit EscapeCloser(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace dialogkeys
{

void closeOnEscape(QWidget *window)
{
    window->installEventFilter(new EscapeCloser(window));
}

} // namespace dialogkeys
