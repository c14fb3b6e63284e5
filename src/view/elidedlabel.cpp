#include "elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    const int frame = width() - contentsRect().width();
    return {fontMetrics().horizontalAdvance(m_full) + frame + 1, hint.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis at least.
    const int frame = width() - contentsRect().width();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + frame, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A style sheet applied later may change the font and so the fit.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    // Until a layout or its owner gives it a size, the label has no room to
    // judge by: it holds the whole text.
    const bool sized = testAttribute(Qt::WA_Resized) || isVisible();
    const QString shown = sized ? fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()) : m_full;
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}
