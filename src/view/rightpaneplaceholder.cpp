/*
 * Stacks a title strip, a faded logo and a wrapped hint in one vertical layout, all in the
 * constructor; each label is a child of the box, which deletes it.
 */
#include "rightpaneplaceholder.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

RightPanePlaceholder::RightPanePlaceholder(const QString &hint, QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("rightdefault"));
    // Expanding both ways: even a layout that centres its items gives the
    // placeholder the whole pane.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *pane = new QVBoxLayout(this);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(12);
    m_top = new QLabel(this);
    m_top->setObjectName(QStringLiteral("rd_top"));
    pane->addWidget(m_top);
    // Stretch 1 here against 2 below the hint: 300 spare pixels split into 100 above the mark and
    // 200 under the hint.
    pane->addStretch(1);

    // The product's mark, faded, above the hint.
    auto *mark = new QLabel(this);
    QPixmap logo(QStringLiteral("./resources/images/logo6464.png"));
    if (!logo.isNull()) {
        QPixmap faded(logo.size());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, logo);
        painter.end();
        mark->setPixmap(faded);
    }
    mark->setAlignment(Qt::AlignCenter);
    // An image that did not load leaves a null pixmap; the hidden label then takes no room in the
    // layout.
    mark->setVisible(!logo.isNull());
    pane->addWidget(mark);

    m_hint = new QLabel(hint, this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(24, 0, 24, 0);
    pane->addWidget(m_hint);
    pane->addStretch(2);
}
