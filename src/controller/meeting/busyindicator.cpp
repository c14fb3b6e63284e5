/*
 * Plays an animated picture in a small square widget: each new frame of the movie asks for a
 * repaint, which draws that frame centred, and starting or stopping switches playing and
 * visibility together.
 */
#include "controller/meeting/busyindicator.h"

#include <QMovie>
#include <QPainter>

namespace
{
const QString kBusyPicture = QStringLiteral("./resources/icon/Loading-transf.gif");
}

CBusyIndicator::CBusyIndicator(int side, QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    m_movie = new QMovie(kBusyPicture, QByteArray(), this);
    m_movie->setScaledSize(QSize(side, side));
    connect(m_movie, &QMovie::frameChanged, this, [this] { update(); });
    // An explicit hide keeps the widget hidden when its parent window is shown; start() brings it
    // up.
    QWidget::hide();
}

void CBusyIndicator::start()
{
    show();
    m_movie->start();
}

void CBusyIndicator::stop()
{
    m_movie->stop();
    hide();
}

bool CBusyIndicator::isRunning() const
{
    return m_movie->state() == QMovie::Running;
}

void CBusyIndicator::paintEvent(QPaintEvent *)
{
    const QPixmap frame = m_movie->currentPixmap();
    // There is no pixmap before the first frame or when the picture cannot be read.
    if (frame.isNull())
        return;
    QPainter painter(this);
    const QSize size = frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawPixmap(target, frame);
}
