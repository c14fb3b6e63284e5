#include "qvcommonuiqlistview.h"

#include "headerlabel.h"
#include "headerradius.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QResizeEvent>
#include <QTextEdit>

namespace {

constexpr int kAvatarSize = 43;
constexpr int kCharWidth = 25;  // width of one character on a single line
constexpr int kLineChars = 20;  // width per character when the text wraps
constexpr int kLineHeight = 20;
constexpr int kSingleLineHeight = 60;
constexpr int kPictureSide = 300;

const char *const kBubbleStyle = "QTextEdit{color:#FFFFFF;font-size:18px;border:none;background: #2683F5;"
                                 "border-radius: 15px;padding-top:5px;}";

} // namespace

QVCommonUIQListView::QVCommonUIQListView(const QString &id, const QString &name, const QVariant &content,
                                         int direction, const QPixmap &avatar, int type, QWidget *parent)
    : QWidget(parent), m_id(id), m_name(name), m_content(content), m_direction(direction), m_type(type)
{
    auto *row = new QHBoxLayout(this);
    row->setDirection(direction == 1 ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);

    QLabel *header = avatar.isNull() ? qvheader::textHeader(name, this)
                                     : qvheader::pictureHeader(get_radius(avatar, kAvatarSize, false), this);
    row->addWidget(header, 0, Qt::AlignTop);

    if (type == kText) {
        auto *text = new QTextEdit(this);
        text->setReadOnly(true);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setStyleSheet(QString::fromUtf8(kBubbleStyle));
        text->setPlainText(content.toString());
        m_contentWidget = text;
    } else {
        auto *picture = new QLabel(this);
        QPixmap pixmap;
        pixmap.loadFromData(content.toByteArray());
        picture->setPixmap(pixmap);
        picture->setScaledContents(true);
        m_contentWidget = picture;
    }
    row->addWidget(m_contentWidget);
    row->addStretch();
}

QSize QVCommonUIQListView::contentSizeFor(int w) const
{
    if (m_type != kText)
        return {kPictureSide, kPictureSide};
    const int chars = m_content.toString().size();
    int width = chars * kCharWidth;
    int height = kSingleLineHeight;
    if (width > w / 2) {
        width = w / 2;
        // A very narrow row still shows one character per line.
        const int perLine = std::max(1, width / kLineChars);
        const int lines = (chars + perLine - 1) / perLine;
        height = lines * kLineHeight + 30;
    }
    return {width, height};
}

void QVCommonUIQListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const QSize size = contentSizeFor(w);
    setFixedHeight(size.height());
    m_contentWidget->setFixedWidth(size.width());
    if (m_item)
        m_item->setSizeHint(QSize(w, size.height()));
}
