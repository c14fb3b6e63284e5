#include "placeholdercolour.h"

#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace
{

const QColor kHintGrey(0x8E, 0x8E, 0x93);

void giveGrey(QLineEdit *field)
{
    QPalette palette = field->palette();
    if (palette.color(QPalette::PlaceholderText) == kHintGrey)
        return;
    palette.setColor(QPalette::PlaceholderText, kHintGrey);
    field->setPalette(palette);
}

// A new style sheet polishes the field again, which puts the text colour
// back into the placeholder role: whenever the field's palette changes the
// grey is given again (giving it is itself a change, which finds it grey).
class Keeper final : public QObject
{
public:
    explicit Keeper(QLineEdit *field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish ||
                                   event->type() == QEvent::PaletteChange)) {
            giveGrey(m_field);
            // The style sheet may set its palette after this event too.
            QMetaObject::invokeMethod(
                this, [field = m_field] { giveGrey(field); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLineEdit *m_field;
};

} // namespace

namespace placeholdercolour
{

void apply(QLineEdit *field)
{
    field->ensurePolished();
    giveGrey(field);
    static const char *const kKept = "qvPlaceholderGreyKept";
    if (!field->property(kKept).toBool()) {
        field->setProperty(kKept, true);
        field->installEventFilter(new Keeper(field));
    }
}

} // namespace placeholdercolour
