#include "qvcommonuiqlistview.h"

#include "headerlabel.h"
#include "headerradius.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace {

constexpr int kAvatarSize = 43;
constexpr int kSingleLineHeight = 60;
constexpr int kPictureSide = 300;
// Room between the text and the bubble's rounded edge.
constexpr qreal kTextMargin = 8;
constexpr int kSideMargin = 10;
constexpr int kEndMargin = 6;
// The bubble's style puts 5 pixels above the text.
constexpr int kPaddingTop = 5;

const char *const kOwnBubbleStyle = "QTextEdit{color:#FFFFFF;font-size:18px;border:none;background: #2683F5;"
                                    "border-radius: 15px;padding-top:5px;}";
const char *const kOtherBubbleStyle = "QTextEdit{color:#1F2329;font-size:18px;border:none;background: #EEF0F3;"
                                      "border-radius: 15px;padding-top:5px;}";

} // namespace

QVCommonUIQListView::QVCommonUIQListView(const QString &id, const QString &name, const QVariant &content, int direction,
                                         const QPixmap &avatar, int type, QWidget *parent)
    : QWidget(parent), m_id(id), m_name(name), m_content(content), m_direction(direction), m_type(type)
{
    auto *row = new QHBoxLayout(this);
    row->setDirection(direction == 1 ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);
    // Little room above and below: a one-line message keeps a 60 pixel row.
    row->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);

    QLabel *header = avatar.isNull() ? qvheader::textHeader(name, this)
                                     : qvheader::pictureHeader(get_radius(avatar, kAvatarSize, false), this);
    row->addWidget(header, 0, Qt::AlignTop);

    if (type == kText) {
        auto *text = new QTextEdit(this);
        text->setReadOnly(true);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setStyleSheet(QString::fromUtf8(direction == 1 ? kOwnBubbleStyle : kOtherBubbleStyle));
        text->document()->setDocumentMargin(kTextMargin);
        text->setPlainText(content.toString());
        // The font comes from the style: measure with the one the bubble draws with.
        text->ensurePolished();
        m_measure.reset(text->document()->clone());
        m_measure->setDocumentMargin(kTextMargin);
        m_measure->setDefaultFont(text->font());
        m_contentWidget = text;
    } else {
        auto *picture = new QLabel(this);
        QPixmap pixmap;
        pixmap.loadFromData(content.toByteArray());
        picture->setPixmap(pixmap);
        picture->setScaledContents(true);
        m_contentWidget = picture;
    }
    row->addWidget(m_contentWidget, 0, Qt::AlignTop);
    row->addStretch();
}

QVCommonUIQListView::~QVCommonUIQListView() = default;

QSize QVCommonUIQListView::bubbleSizeFor(int w) const
{
    if (m_type != kText)
        return {kPictureSide, kPictureSide};
    if (w == m_measuredFor)
        return m_measured;
    // Laid out once, wrapped at the widest a bubble may be: the widest line
    // that results is as wide as the bubble needs to be. A bubble that wide
    // breaks its lines at the same places, since every word that did not fit
    // on a line at the widest does not fit at a narrower width either.
    const qreal widest = qMax(1, w / 2);
    m_measure->setTextWidth(widest);
    // Rounded up, so the bubble never wraps a line the measure kept whole.
    const int width = int(std::ceil(qMin(widest, m_measure->idealWidth()))) + 1;
    const int height = int(std::ceil(m_measure->size().height())) + kPaddingTop + 1;
    m_measuredFor = w;
    m_measured = {width, height};
    return m_measured;
}

QSize QVCommonUIQListView::contentSizeFor(int w) const
{
    const QSize bubble = bubbleSizeFor(w);
    if (m_type != kText)
        return bubble;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    return {bubble.width(), qMax(kSingleLineHeight, bubble.height() + margins.top() + margins.bottom())};
}

void QVCommonUIQListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const QSize size = contentSizeFor(w);
    setFixedHeight(size.height());
    if (m_type == kText)
        m_contentWidget->setFixedSize(bubbleSizeFor(w));
    else
        m_contentWidget->setFixedWidth(size.width());
    if (m_item)
        m_item->setSizeHint(QSize(w, size.height()));
}
