#include "uartistsform.h"

#include "controller/message/artpictures.h"
#include "controller/message/getallart.h"
#include "controller/message/interface/cexpression.h"
#include "controller/message/interface/msgfolders.h"
#include "lib/serviceconv.h"
#include "lib/userfailure.h"
#include "view/iconbuttonname.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QSize kCellSize(UartistsForm::kCellSide, UartistsForm::kCellSide);
const QSize kButtonSize(60, 40);
const char *const kNoAlbum = "表情管理";
const char *const kAlbumButtonStyle = "QPushButton{border:none;}QPushButton:hover{background-color: #FFFFFF;}"
                                      "QPushButton:checked{background-color: #FFFFFF;border-bottom:2px solid #2683F5;}";

} // namespace

UartistsForm::UartistsForm(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("art"));
    resize(460, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->addWidget(buildTitleRow(), 19);
    layout->addWidget(buildGrid(), 111);
    layout->addWidget(buildAlbumBar(), 20);

    connect(ArtPictures::instance(), &ArtPictures::loaded, this, &UartistsForm::pictureLoaded);
    GetAllArt *art = GetAllArt::instance();
    connect(art, &GetAllArt::animationReady, this, &UartistsForm::animationArrived);
    loadAlbumBar();
}

UartistsForm::~UartistsForm() = default;

QWidget *UartistsForm::buildTitleRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    m_title = new QLabel(QString::fromUtf8(kNoAlbum), row);
    auto *settings = new QLabel(QStringLiteral("设置"), row);
    // 24 high as drawn; as wide as its text, which 24 pixels cannot hold.
    settings->setFixedSize(qMax(24, settings->sizeHint().width()), 24);
    layout->addWidget(m_title);
    layout->addStretch();
    layout->addWidget(settings);
    return row;
}

QWidget *UartistsForm::buildGrid()
{
    m_gridArea = new QScrollArea(this);
    m_gridArea->setObjectName(QStringLiteral("arc_scrollArea"));
    m_gridArea->setWidgetResizable(true);
    m_gridFrame = new QFrame;
    m_gridFrame->setMinimumSize(410, 222);
    m_gridFrame->setStyleSheet(QStringLiteral("QFrame{background-color: #FFFFFF;border: 1px solid #F2F2F2;}"));
    m_grid = new QGridLayout(m_gridFrame);
    m_grid->setAlignment(Qt::AlignCenter);
    m_grid->setSpacing(20);
    m_gridArea->setWidget(m_gridFrame);
    return m_gridArea;
}

QWidget *UartistsForm::buildAlbumBar()
{
    m_bar = new QScrollArea(this);
    m_bar->setFixedHeight(40);
    m_bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    m_topFiller = new QWidget;
    m_topFiller->setObjectName(QStringLiteral("topFiller"));
    m_barLayout = new QHBoxLayout(m_topFiller);
    m_barLayout->setAlignment(Qt::AlignTop);
    m_barLayout->setSpacing(30);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_bar->setWidget(m_topFiller);
    return m_bar;
}

void UartistsForm::loadAlbumBar()
{
    // A failed call leaves the bar empty under the plain title, the grid saying what to do.
    std::vector<ExpAlbum> albums;
    try {
        albums = CExpression::get_albums();
    } catch (const std::exception &error) {
        showFailure(error);
        return;
    }
    QString firstName = QString::fromUtf8(kNoAlbum);
    for (const ExpAlbum &album : albums) {
        if (album.id == QLatin1String("1") && !album.name.isEmpty())
            firstName = album.name;
        auto *button = new QPushButton(m_topFiller);
        button->setFixedSize(kButtonSize);
        button->setStyleSheet(QString::fromUtf8(kAlbumButtonStyle));
        button->setIconSize(QSize(30, 30));
        button->setCheckable(true);
        nameIconButton(button, album.name);
        button->setProperty("albumId", album.id);
        connect(button, &QPushButton::clicked, this, [this, id = album.id, name = album.name] { event_arf(id, name); });
        m_barLayout->addWidget(button);
        ++m_buttonCount;
        m_topFiller->setMinimumSize(m_buttonCount * 65, 40);
        if (!album.portrait.isEmpty()) {
            m_waitingButtons[album.portrait] << button;
            ArtPictures::instance()->load(album.portrait, kButtonSize);
        }
    }
    event_arf(QStringLiteral("1"), firstName);
}

QList<QPushButton *> UartistsForm::albumButtons() const
{
    return m_topFiller->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
}

QString UartistsForm::failureText() const
{
    return m_failure ? m_failure->text() : QString();
}

void UartistsForm::markAlbum(const QString &albumId)
{
    for (QPushButton *button : albumButtons())
        button->setChecked(button->property("albumId").toString() == albumId);
}

void UartistsForm::clearGrid()
{
    m_hovered = nullptr;
    m_failure = nullptr;
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *cell = item->widget()) {
            cell->hide();
            cell->deleteLater();
        }
        delete item;
    }
}

void UartistsForm::showFailure(const std::exception &error)
{
    // The developer's details go to the console; the panel says what the user can do.
    reportServiceError(error);
    clearGrid();
    m_failure = new QLabel(userFailureText(error), m_gridFrame);
    m_failure->setObjectName(QStringLiteral("art_failure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setStyleSheet(QStringLiteral("QLabel{color:#8E8E93;border:none;font-size:14px;}"));
    m_grid->addWidget(m_failure, 0, 0, 1, kColumns);
}

void UartistsForm::event_arf(const QString &albumId, const QString &albumName)
{
    m_title->setText(albumName);
    markAlbum(albumId);
    clearGrid();
    std::vector<ExpItem> listed;
    try {
        listed = CExpression::get_expressions(albumId);
    } catch (const std::exception &error) {
        showFailure(error);
        return;
    }
    const int n = int(listed.size());
    const int rows = (n + kColumns - 1) / kColumns;
    const int extraHeight = rows <= 3 ? 0 : (rows - 3) * 80;
    for (int i = 0; i < n; ++i) {
        const ExpItem &item = listed[size_t(i)];
        if (item.stillUrl == QLatin1String(" "))
            continue;
        QLabel *cell = makeCell(item.id, item.stillUrl);
        m_gridFrame->setMinimumSize(410, 190 + extraHeight);
        m_grid->addWidget(cell, i / kColumns, i % kColumns);
    }
}

QLabel *UartistsForm::makeCell(const QString &id, const QString &stillUrl)
{
    auto *cell = new QLabel(m_gridFrame);
    cell->setObjectName(id);
    cell->setFixedSize(kCellSize);
    cell->setAlignment(Qt::AlignCenter);
    cell->installEventFilter(this);
    if (!stillUrl.isEmpty()) {
        m_waitingCells[stillUrl] << cell;
        ArtPictures::instance()->load(stillUrl, kCellSize);
    }
    return cell;
}

void UartistsForm::pictureLoaded(const QString &address, const QSize &target, const QImage &image)
{
    if (image.isNull())
        return;
    if (target == kCellSize) {
        const QPixmap still = QPixmap::fromImage(image);
        for (const QPointer<QLabel> &cell : m_waitingCells.take(address)) {
            if (!cell)
                continue;
            cell->setProperty("pix", still);
            if (!cell->movie())
                cell->setPixmap(still);
        }
    } else if (target == kButtonSize) {
        const QIcon icon(QPixmap::fromImage(image));
        for (const QPointer<QPushButton> &button : m_waitingButtons.take(address)) {
            if (button)
                button->setIcon(icon);
        }
    }
}

void UartistsForm::leftevt()
{
    QScrollBar *bar = m_bar->horizontalScrollBar();
    bar->setValue(bar->value() - 60);
}

void UartistsForm::rightevt()
{
    QScrollBar *bar = m_bar->horizontalScrollBar();
    bar->setValue(bar->value() + 60);
}

bool UartistsForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QLabel *>(watched);
    if (cell && cell->parent() == m_gridFrame) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            cell->rect().contains(static_cast<QMouseEvent *>(event)->pos())) {
            const QPixmap still = cell->property("pix").value<QPixmap>();
            if (!still.isNull())
                Q_EMIT expressionChosen(cell->objectName(), still);
        } else if (event->type() == QEvent::Enter) {
            const QString file = msgfolders::animationPath(cell->objectName());
            // An id that cannot be a file name is shown without animation.
            if (!file.isEmpty()) {
                if (QFileInfo::exists(file)) {
                    play(cell, file);
                } else {
                    m_hovered = cell;
                    GetAllArt::instance()->request(cell->objectName());
                }
            }
        } else if (event->type() == QEvent::Leave) {
            if (m_hovered == cell)
                m_hovered = nullptr;
            showStill(cell);
        }
    }
    return QFrame::eventFilter(watched, event);
}

void UartistsForm::animationArrived(const QString &expressionId)
{
    // Played only when the pointer still rests on the cell.
    if (m_hovered && m_hovered->objectName() == expressionId) {
        QLabel *cell = m_hovered;
        m_hovered = nullptr;
        play(cell, msgfolders::animationPath(expressionId));
    }
}

void UartistsForm::play(QLabel *cell, const QString &file)
{
    auto *movie = new QMovie(file, QByteArray(), cell);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    movie->setScaledSize(kCellSize);
    cell->setMovie(movie);
    movie->start();
}

void UartistsForm::showStill(QLabel *cell)
{
    QMovie *movie = cell->movie();
    cell->setPixmap(cell->property("pix").value<QPixmap>());
    if (movie)
        movie->deleteLater();
}
