#include "view/storage/stgelided.h"

#include <QFontMetrics>
#include <QLabel>

namespace stgelided
{

QString fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    // elidedText ends a cut text in U+2026, the one "…" the product uses.
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

void setText(QLabel *label, const QString &text, int width)
{
    label->ensurePolished(); // a style sheet's font counts
    const QString shown = fitted(text, label->fontMetrics(), width > 0 ? width : label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace stgelided
