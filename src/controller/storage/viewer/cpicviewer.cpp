/*
 * Fetches pictures on a worker, decodes them there at the shown size, and displays each one or a
 * notice in its place. Every display of the current position goes through view_file(), which
 * checks the list and the known size before it starts a load. A request counter marks each load,
 * so that a late answer can't replace something newer on screen. Fetched bytes stay in a store of
 * limited size beside the id list, which spares a second download when the user steps back. A
 * document takes the same path once its page ids have arrived.
 */
#include "controller/storage/viewer/cpicviewer.h"

#include "controller/storage/interface/cfiles.h"
#include "controller/storage/stgtaskrunner.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"
#include "view/windowplacement.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace
{

// The frame a picture is fitted into: the content area less 40 each way.
constexpr int kFrameWidth = CFileViewerBase::kContentWidth - 40;
constexpr int kFrameHeight = CFileViewerBase::kContentHeight - 40;

const QString kLoading = QStringLiteral("正在加载…");
const QString kTooLarge = QStringLiteral("图片太大，无法在此预览，可点击“下”下载后查看。");
const QString kUndecodable = QStringLiteral("无法显示此图片，可点击“下”下载后查看。");
const QString kNoPages = QStringLiteral("该文档没有可预览的页面，可点击“下”下载后查看。");

// The result of one load, passed from the worker to the GUI thread. A non-empty notice means there
// is no picture to show. It holds a QImage because a QPixmap belongs to the GUI thread.
struct Loaded {
    QByteArray bytes;
    bool fetched = false;
    QImage image;
    QString notice;
};

// Decodes at the shown size: a large picture never exists in memory at its
// full size. Pictures above the pixel bound are not decoded at all.
void decodeInto(Loaded &loaded)
{
    QBuffer buffer(&loaded.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the size without decoding the pixels, so both checks below come before the costly
    // step. A format that can't tell its size ends with the undecodable notice.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        loaded.notice = kUndecodable;
        return;
    }
    // Widened before multiplying: 50000 by 50000 is 2,500,000,000, more than a 32-bit int holds.
    if (qint64(size.width()) * size.height() > CPicViewer::kMaxPixels) {
        loaded.notice = kTooLarge;
        return;
    }
    reader.setScaledSize(CPicViewer::shown_size(size.width(), size.height()));
    loaded.image = reader.read();
    if (loaded.image.isNull())
        loaded.notice = kUndecodable;
}

} // namespace

CPicViewer::CPicViewer(const QStringList &ids, int pos, QWidget *parent) : CFileViewerBase(ids, pos, parent)
{
    // Must run here and not in the base constructor, where the virtual calls would still reach the
    // base versions, which throw.
    build();
}

CPicViewer::~CPicViewer() = default;

void CPicViewer::init_tool_btn()
{
    // add_tool_btn() places each button after the one before, so the order of these calls is the
    // order in the row.
    m_btnBack = add_tool_btn(QStringLiteral("<"), QStringLiteral("上一个"));
    connect(m_btnBack, &QPushButton::clicked, this, [this] { navigat_back(); });
    m_btnForward = add_tool_btn(QStringLiteral(">"), QStringLiteral("下一个"));
    connect(m_btnForward, &QPushButton::clicked, this, [this] { navigat_forward(); });
    connect(add_tool_btn(QStringLiteral("详"), QStringLiteral("详情")), &QPushButton::clicked, this,
            [this] { show_file_detail(); });
    connect(add_tool_btn(QStringLiteral("分"), QStringLiteral("分享")), &QPushButton::clicked, this,
            [this] { share_file(); });
    connect(add_tool_btn(QStringLiteral("下"), QStringLiteral("下载")), &QPushButton::clicked, this,
            [this] { download_file(); });
    connect(add_tool_btn(QStringLiteral("菜"), QStringLiteral("菜单")), &QPushButton::clicked, this,
            [this] { show_menu(); });
    connect(add_tool_btn(QStringLiteral("出")), &QPushButton::clicked, this, [this] { show_out(); });
    QPushButton *in = add_tool_btn(QStringLiteral("入"));
    connect(in, &QPushButton::clicked, this, [this] { show_in(); });
    in->hide();
}

void CPicViewer::init_other()
{
    // The layout is the content's; the picture widget is placed by hand
    // inside it, centred in the frame.
    new QHBoxLayout(m_content);
    m_pic = new QWidget(m_content);
    m_pic->setObjectName(QStringLiteral("CFileViewer_wg_pic"));
    auto *shadow = new QGraphicsDropShadowEffect(m_pic);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#000000")));
    shadow->setBlurRadius(14);
    m_pic->setGraphicsEffect(shadow);
    m_label = new QLabel(m_pic);
    m_label->setObjectName(QStringLiteral("CFileViewer_lb_pic"));
    m_label->move(0, 0);
    m_label->setScaledContents(true);
    m_pic->hide();

    m_notice = new QLabel(m_content);
    m_notice->setObjectName(QStringLiteral("CFileViewer_lb_notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    // The same inner area in which shown_position() centres pictures: 560 by 516, starting at (20,
    // 20).
    m_notice->setGeometry(20, 20, kFrameWidth - 40, kFrameHeight - 40);
    m_notice->hide();
}

QSize CPicViewer::shown_size(int w, int h)
{
    // The larger ratio decides, so that both sides fit the frame of 600 by 556. For 1200 by 800
    // the ratios are 2 and about 1.44; s is 2 and the result is 560 by 360, half the size less 40
    // each way. A picture that already fits keeps its size.
    const double s = std::max(double(h) / kFrameHeight, double(w) / kFrameWidth);
    int width = w;
    int height = h;
    if (s > 1) {
        width = int(w / s - 40);
        // For 6000 by 300, s is 10 and the height becomes 30 - 40 = -10, which the bound below
        // raises to 1.
        height = int(h / s - 40);
    }
    // A long panorama would come out with a negative height.
    return QSize(std::max(width, 1), std::max(height, 1));
}

QPoint CPicViewer::shown_position(const QSize &shown)
{
    // A picture shown at 560 by 360 lands at (20, 98), since (516 - 360) / 2 + 20 is 98. One of
    // exactly 600 by 556 isn't scaled and lands at (0, 0).
    return QPoint((kFrameWidth - 40 - shown.width()) / 2 + 20, (kFrameHeight - 40 - shown.height()) / 2 + 20);
}

void CPicViewer::show_notice(const QString &text)
{
    m_pic->hide();
    m_label->clear();
    m_notice->setText(text);
    m_notice->show();
}

void CPicViewer::show_image(const QImage &image)
{
    const QSize size = image.size();
    m_notice->hide();
    m_notice->clear();
    m_pic->setFixedSize(size);
    m_label->setFixedSize(size);
    m_pic->move(shown_position(size));
    m_label->setPixmap(QPixmap::fromImage(image));
    m_pic->show();
}

QString CPicViewer::notice() const
{
    // Visibility is asked relative to the content area, so the answer also holds while the viewer
    // itself isn't on screen.
    return m_notice->isVisibleTo(m_content) ? m_notice->text() : QString();
}

QSize CPicViewer::picture_size() const
{
    return m_pic->isVisibleTo(m_content) ? m_label->size() : QSize();
}

QPoint CPicViewer::picture_position() const
{
    return m_pic->pos();
}

void CPicViewer::keep_in_store(int pos, const QByteArray &bytes)
{
    if (pos < 0 || pos >= lst_file_stream.size())
        return;
    // A picture shown from the store comes back here too; its bytes are already counted, and it
    // just moves to the newest end of the order.
    if (lst_file_stream.at(pos).isEmpty()) {
        lst_file_stream[pos] = bytes;
        m_storeBytes += bytes.size();
    }
    m_storeOrder.removeAll(pos);
    m_storeOrder.append(pos);
    // Drop the pictures shown longest ago; the one just shown stays.
    while (m_storeBytes > m_storeLimit && m_storeOrder.size() > 1) {
        const int old = m_storeOrder.takeFirst();
        m_storeBytes -= lst_file_stream.at(old).size();
        // An empty slot makes pic_load() fetch the picture again the next time it is shown.
        lst_file_stream[old] = QByteArray();
    }
}

void CPicViewer::pic_load()
{
    const int pos = int_file_pos;
    // The worker gets copies of the id and the bytes, since the lists may change on the GUI thread
    // while it runs.
    const QString id = lst_file_ids.at(pos);
    const QByteArray held = lst_file_stream.at(pos);
    const quint64 request = ++m_request;
    // Held bytes need no download, so what is on screen stays until the new picture is decoded.
    if (held.isEmpty())
        show_notice(kLoading);
    runner()->run<Loaded>(
        [id, held]() {
            Loaded loaded;
            loaded.bytes = held;
            if (loaded.bytes.isEmpty()) {
                loaded.bytes = CQvHttp::get_pic(CFiles::get_file_download_url(id));
                loaded.fetched = true;
            }
            decodeInto(loaded);
            return loaded;
        },
        [this, pos, id, request](Loaded loaded) {
            // The list may have changed meanwhile: only keep bytes for the same id.
            if (pos < lst_file_ids.size() && lst_file_ids.at(pos) == id && !loaded.bytes.isEmpty())
                keep_in_store(pos, loaded.bytes);
            // Tested after the bytes were stored: an overtaken answer must not be displayed, but
            // its download is still useful when the user returns to that picture.
            if (request != m_request)
                return;
            if (loaded.notice.isEmpty())
                show_image(loaded.image);
            else
                show_notice(loaded.notice);
            Q_EMIT itemShown(pos);
        },
        [this, request, pos](const QString &) {
            if (request != m_request)
                return;
            show_notice(kUndecodable);
            Q_EMIT itemShown(pos);
        },
        QStringLiteral("picture fetch"));
}

void CPicViewer::view_file()
{
    if (lst_file_ids.isEmpty()) {
        // Makes a load still under way stale; its answer would otherwise replace this notice.
        ++m_request;
        show_notice(document_id().isEmpty() ? QString() : kNoPages);
        set_navigat_btns();
        return;
    }
    // Pulls a position outside the list back to its nearest end. The empty list has to be handled
    // before, because clamp needs an upper bound no lower than 0.
    int_file_pos = std::clamp(int_file_pos, 0, int(lst_file_ids.size()) - 1);
    // The id list is public and may have been replaced without a reset, while pic_load() reads the
    // store at the same position.
    if (lst_file_stream.size() != lst_file_ids.size())
        reset_lst_file_stream();
    // -1 stands for an unknown size, which passes the test below; the pixel bound in decodeInto()
    // still applies.
    const qint64 size = int_file_pos < m_sizes.size() ? m_sizes.at(int_file_pos) : -1;
    if (size > kMaxFileSize) {
        ++m_request;
        show_notice(kTooLarge);
        set_navigat_btns();
        Q_EMIT itemShown(int_file_pos);
        return;
    }
    pic_load();
    set_navigat_btns();
}

void CPicViewer::show_pictures(const QStringList &ids, const QList<qint64> &sizes, int pos)
{
    // Otherwise details and download would still go to the document shown before.
    set_document_id(QString());
    // The same list shown again keeps its fetched pictures. For a new list the slots, their order
    // and the byte count are reset together, since the last two describe the slots.
    if (ids != lst_file_ids || lst_file_stream.size() != ids.size()) {
        lst_file_ids = ids;
        reset_lst_file_stream();
        m_storeOrder.clear();
        m_storeBytes = 0;
    }
    m_sizes = sizes;
    int_file_pos = pos;
    view_file();
    show();
}

void CPicViewer::open_document(const QString &docId)
{
    // Raised before the call starts, so neither a picture still loading nor an earlier document
    // can take over the window.
    const quint64 request = ++m_request;
    // Set at once, so that details and download already mean this document while its pages are
    // being fetched.
    set_document_id(docId);
    show_notice(kLoading);
    show();
    runner()->run<QStringList>(
        [docId]() {
            const CStgBase::Json pages = CFiles::list(docId);
            QStringList ids;
            // An answer that is no array leaves the list empty, which ends in the no-pages notice.
            // The text taken from each page later serves as the id for its download, so pages
            // without one are skipped.
            if (pages.is_array()) {
                for (const auto &page : pages) {
                    const QString id = memberTextOr(page, "middleurl");
                    if (!id.isEmpty())
                        ids << id;
                }
            }
            return ids;
        },
        [this, docId, request](QStringList ids) {
            if (request != m_request)
                return;
            show_document(docId, ids);
        },
        [this, request](const QString &error) {
            if (request != m_request)
                return;
            show_notice(kNoPages);
            QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"),
                            QStringLiteral("无法获取文档的页面：") + error, QMessageBox::Ok, this);
            // The message includes error text from outside, which must not be read as rich text.
            box.setTextFormat(Qt::PlainText);
            windowplacement::execCentredOn(&box, this);
        },
        QStringLiteral("document pages"));
}

void CPicViewer::show_document(const QString &docId, const QStringList &pageIds)
{
    if (pageIds != lst_file_ids || lst_file_stream.size() != pageIds.size()) {
        lst_file_ids = pageIds;
        reset_lst_file_stream();
        m_storeOrder.clear();
        m_storeBytes = 0;
    }
    // Has to precede view_file(), which chooses the notice for an empty list by the document id.
    set_document_id(docId);
    // Sizes are looked up by position, so those of an earlier picture list would be applied to the
    // pages.
    m_sizes.clear();
    int_file_pos = 0;
    view_file();
    // view_file() doesn't emit itemShown for an empty list, so those waiting for it are told here.
    if (pageIds.isEmpty())
        Q_EMIT itemShown(0);
    show();
}
