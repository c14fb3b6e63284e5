#include "messagebox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

MessageBox::MessageBox(const QString &text, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_label(new QLabel(text, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(0.5);
    setFixedSize(200, 50);
    m_label->setStyleSheet(QStringLiteral("QLabel{color: #FFFFFF;font-size: 16px;}"));
    // Toasts quote names and answers: never read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // A failure sentence may be longer than the usual 200 pixels: the box
    // widens to hold it (up to a limit, then it wraps) instead of cutting it.
    m_label->ensurePolished();
    const QMargins margins = layout->contentsMargins();
    const int needed = m_label->sizeHint().width() + margins.left() + margins.right();
    if (needed > width()) {
        const int widest = 480;
        if (needed > widest) {
            m_label->setWordWrap(true);
            setFixedSize(widest, qMax(height(), m_label->heightForWidth(widest - margins.left() - margins.right()) +
                                                    margins.top() + margins.bottom()));
        } else {
            setFixedSize(needed, height());
        }
    }
    QTimer::singleShot(kLifetimeMs, this, &QWidget::close);
}

QString MessageBox::text() const
{
    return m_label->text();
}

void MessageBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, Qt::black);
}
