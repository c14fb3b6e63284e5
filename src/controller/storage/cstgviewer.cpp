/*
 * Shows a drive listing either as a sortable table with check boxes or as a grid of thumbnail
 * buttons, and reports the user's choice to the model. Both views take the model's entries into
 * m_data on refresh, and each row or button remembers an index into it. A check or a click ends in
 * publishSelection, which calls get_selected_obj and hands the result to the model. The table
 * builds every row at once, while the grid makes and drops buttons as its visible part moves.
 */
#include "cstgviewer.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTimer>

namespace
{

constexpr int kEntryRole = Qt::UserRole + 1; // index into the view's entries (column 0)
constexpr int kSortRole = Qt::UserRole + 2;  // what the time and size columns sort by

// A cell that sorts by a number of its own instead of its text: sizes by
// bytes (folders, -1, first), times by seconds.
class KeyedItem final : public QTableWidgetItem
{
public:
    KeyedItem(const QString &text, qint64 key) : QTableWidgetItem(text) { setData(kSortRole, key); }
    bool operator<(const QTableWidgetItem &other) const override
    {
        // As text "10 KB" would sort before "9 KB"; with the keys 10240 and 9216 it sorts after
        // it.
        return data(kSortRole).toLongLong() < other.data(kSortRole).toLongLong();
    }
};

} // namespace

// ---------------------------------------------------------------- CStgViewer

void CStgViewer::takeEntries()
{
    // Rows and buttons hold indexes into this vector, so they must be rebuilt after a call, as
    // refresh_view does, or old indexes would name other entries. Pointers from entryAt end here
    // too.
    m_data = m_model->entries();
}

// Splits by character count, not by width. "Quarterly report" has 16 characters and becomes
// "Quart" and "erly..", "report.txt" has 10 and becomes "repor" and "t.txt", and a name of five or
// fewer stays on one line.
QString CStgViewer::get_show_name(const QString &str_name)
{
    if (str_name.size() > 10)
        return str_name.left(5) + QStringLiteral("\r\n") + str_name.mid(5, 4) + QStringLiteral("..");
    if (str_name.size() >= 6)
        return str_name.left(5) + QStringLiteral("\r\n") + str_name.mid(5);
    return str_name;
}

const QIcon &CStgViewer::get_icon(int int_type, const QString &str_icon_type)
{
    return sharedStgIcon(get_icon_by_folder_file_type(int_type, str_icon_type));
}

// ------------------------------------------------------------ CheckBoxHeader

CheckBoxHeader::CheckBoxHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

// Must give the same place as the option rectangle in paintSection, or clicks would miss the
// painted box. A header 30 pixels high puts y at 5. The section's position shifts with horizontal
// scrolling, so it is asked for each time.
QRect CheckBoxHeader::boxRect() const
{
    const int y = (height() - 20) / 2;
    return QRect(sectionViewportPosition(0) + 3, y, 20, 20);
}

void CheckBoxHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class may leave the painter changed, so its state is restored before the box is
    // drawn. The box comes last because the section's background would cover it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    QStyleOptionButton option;
    option.rect = QRect(rect.x() + 3, rect.y() + (rect.height() - 20) / 2, 20, 20);
    option.state = QStyle::State_Enabled | QStyle::State_Active | (m_isOn ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter);
}

void CheckBoxHeader::mousePressEvent(QMouseEvent *event)
{
    // QRect::right() is left + width - 1, so a box starting at x 3 ends at 22, and presses from 4
    // to 21 count.
    const QRect box = boxRect();
    // Strictly inside: the box's edges do not count.
    if (logicalIndexAt(event->pos()) == 0 && event->pos().x() > box.left() && event->pos().x() < box.right() &&
        event->pos().y() > box.top() && event->pos().y() < box.bottom()) {
        // The state flips before the signal, so a slot that reads isOn() sees the value it was
        // sent.
        m_isOn = !m_isOn;
        Q_EMIT clicked(m_isOn);
        viewport()->update();
    }
    QHeaderView::mousePressEvent(event);
}

// -------------------------------------------------------------- CTableViewer

CTableViewer::CTableViewer(StgBrowserModel *model, QWidget *parent)
    : QTableWidget(parent), CStgViewer(model), m_header(new CheckBoxHeader(this))
{
    setHorizontalHeader(m_header);
    m_header->setSectionsClickable(true);
    setShowGrid(false);
    setIconSize(QSize(40, 40));
    verticalHeader()->setDefaultSectionSize(50);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setTextElideMode(Qt::ElideRight);
    // The size column reaches the view's right edge: no bare header beside it.
    m_header->setStretchLastSection(true);
    connect(m_header, &CheckBoxHeader::clicked, this, &CTableViewer::headerClick);

    // The first fill runs before itemChanged is connected and before sorting is switched on.
    refresh_view();
    connect(this, &QTableWidget::doubleClicked, this, &CTableViewer::double_clicked);
    // One check box changed by hand or by set_item_checked publishes the selection here. During a
    // bulk change m_bulkCheck holds this back, and the bulk method publishes at its end.
    connect(this, &QTableWidget::itemChanged, this, [this](const QTableWidgetItem *cell) {
        if (cell->column() == 0 && !m_bulkCheck)
            publishSelection();
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CTableViewer::show_menu);
    // No column is sorted until the user clicks a title: the listing's own order stands.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's current indicator, which is why the
    // indicator is cleared first.
    setSortingEnabled(true);
}

void CTableViewer::refresh_view()
{
    takeEntries();
    // Sorting is off while the rows are filled: with it on, every setItem
    // re-sorts and later cells land in rows of other entries.
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    setUpdatesEnabled(false);
    clearContents();
    const QStringList &headers = m_model->tableHeaders();
    setColumnCount(headers.size());
    setHorizontalHeaderLabels(headers);
    const int widths[] = {169, 100, 50};
    for (int c = 0; c < headers.size() && c < 3; ++c)
        setColumnWidth(c, widths[c]);
    setRowCount(int(m_data.size()));
    // The view knows the rows now; the cells are filled without a signal per
    // cell and painted once afterwards.
    const bool blocked = model()->blockSignals(true);
    for (int row = 0; row < int(m_data.size()); ++row) {
        const StgEntry &e = m_data[std::size_t(row)];
        auto *name = new QTableWidgetItem(sharedStgIcon(e.picture), e.name);
        name->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setCheckState(Qt::Unchecked);
        // The index travels with the cell when the table is sorted: if entry 4 moves to row 0,
        // entryAt(0) still finds m_data[4].
        name->setData(kEntryRole, row);
        // A name too long for its column ends in "…"; the tooltip holds it whole.
        name->setToolTip(e.name);
        setItem(row, 0, name);
        auto *time = new KeyedItem(e.str_modifytime, e.modifytime);
        time->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 1, time);
        auto *size = new KeyedItem(e.size, e.bytes);
        size->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, 2, size);
    }
    model()->blockSignals(blocked);
    setUpdatesEnabled(true);
    viewport()->update();
    // If sorting was on, this sorts the new rows by the column the user had chosen, so that order
    // outlives a refresh.
    setSortingEnabled(sorting);
    // Every row starts unchecked.
    m_selected.clear();
    m_model->setSelection({});
}

// Translates a displayed row into its entry through the index in column 0, and gives null for a
// row without a cell or an index out of range. The pointer leads into m_data and is valid only
// until the next takeEntries.
const StgEntry *CTableViewer::entryAt(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    if (!cell)
        return nullptr;
    const int index = cell->data(kEntryRole).toInt();
    return index >= 0 && index < int(m_data.size()) ? &m_data[std::size_t(index)] : nullptr;
}

// Rebuilds the selection from the check marks, so the result follows the displayed order, not the
// listing's. The highlighted row plays no part.
std::vector<StgEntry> CTableViewer::get_selected_obj()
{
    m_selected.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 0);
        if (cell && cell->checkState() == Qt::Checked) {
            if (const StgEntry *e = entryAt(row))
                m_selected.push_back(*e);
        }
    }
    return m_selected;
}

// Uses the row under the pointer, or the current row when the pointer is over empty space. With
// neither, the signal still goes out and the model's current entry stays as it was.
void CTableViewer::show_menu(const QPoint &pos)
{
    int row = -1;
    if (const QModelIndex at = indexAt(pos); at.isValid())
        row = at.row();
    else if (currentIndex().isValid())
        row = currentRow();
    if (row >= 0) {
        if (const StgEntry *e = entryAt(row))
            m_model->setCurrentEntry(*e);
        // A right click on a checked row keeps the whole selection; on an unchecked row it
        // replaces it. With rows 1 and 3 checked, a click on 3 keeps both, and a click on 2 leaves
        // only 2.
        if (item(row, 0) && item(row, 0)->checkState() != Qt::Checked) {
            set_all_item_unchecked();
            set_item_checked(row);
        }
    }
    Q_EMIT contextMenuRequested(pos);
}

void CTableViewer::double_clicked(const QModelIndex &index)
{
    // The current entry is set before the signal, so the receiver can read it from the model.
    if (const StgEntry *e = entryAt(index.row()))
        m_model->setCurrentEntry(*e);
    Q_EMIT activated();
}

void CTableViewer::headerClick(bool isOn)
{
    if (isOn)
        set_all_item_checked();
    else
        set_all_item_unchecked();
}

void CTableViewer::set_all_item_checked()
{
    // Without the flag each changed row would publish by itself, and each publish walks all rows:
    // 200 rows could mean 200 walks of 200 rows.
    m_bulkCheck = true;
    for (int row = 0; row < rowCount(); ++row)
        set_item_checked(row);
    m_bulkCheck = false;
    publishSelection();
}

void CTableViewer::set_all_item_unchecked()
{
    m_bulkCheck = true;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, 0))
            cell->setCheckState(Qt::Unchecked);
    }
    m_bulkCheck = false;
    publishSelection();
}

void CTableViewer::set_item_checked(int int_row)
{
    if (QTableWidgetItem *cell = item(int_row, 0))
        cell->setCheckState(Qt::Checked);
}

// --------------------------------------------------------------- CThumViewer

namespace
{

// One rule per picture name: each button names its picture in the property
// "pic", so one style sheet serves every thumbnail.
QString thumbnailStyleSheet()
{
    // Built at the first call and kept, so the text position in it comes from the font metrics of
    // that moment.
    static const QString sheet = [] {
        QStringList pictures;
        for (const char *type : {"1", "5", "6", "0"})
            pictures << get_icon_by_folder_file_type(0, QString::fromLatin1(type));
        // Only the first extension of a list is looked up, so a list's extensions must share one
        // picture and no list may be empty. A picture without a rule here gets no background
        // image.
        for (const QStringList *list : {&LST_PIC_EXT, &LST_VIDEO_EXT, &LST_AUDIO_EXT, &LST_WORD_EXT, &LST_PDF_EXT,
                                        &LST_EXCEL_EXT, &LST_PPT_EXT, &LST_ZIP_EXT, &LST_HTML_EXT, &LST_TXT_EXT})
            pictures << get_icon_by_folder_file_type(1, list->first());
        pictures << get_icon_by_folder_file_type(1, QString());
        // arg() replaces the lowest-numbered marker first: both %1 become kTextPadding and %2
        // becomes textTop(), although %2 stands earlier in the text.
        QString out =
            QStringLiteral("QPushButton{border:none;background-repeat:no-repeat;background-position:top center;"
                           "background-color:transparent;"
                           "padding-top:%2px;padding-left:%1px;padding-right:%1px;font-size:12px;}"
                           "QPushButton:hover{background-color:#DCDCDC;}"
                           "QPushButton:checked{background-color:#6495ED;}")
                .arg(CThumViewer::kTextPadding)
                .arg(CThumViewer::textTop());
        for (const QString &p : qAsConst(pictures))
            out += QStringLiteral("QPushButton[pic=\"%1\"]{background-image:url(%2);}").arg(p, stgIconPath(p));
        return out;
    }();
    return sheet;
}

} // namespace

int CThumViewer::textTop()
{
    // The pictures end 40 pixels down; two lines of the 12-pixel font are
    // taller than the 26 pixels below that, and the second lost its lower
    // half. The text starts as high as two whole lines need, never higher
    // than the pictures' lower part.
    QFont font;
    font.setPixelSize(12);
    const int twoLines = 2 * QFontMetrics(font).lineSpacing();
    // The limits are 34 and 40. A line spacing of 14 gives 66 - 28 = 38, one of 18 would give 30
    // and is raised to 34, and one of 12 would give 42 and is lowered to 40.
    return qBound(kPictureBottom - 6, kButton - twoLines, kPictureBottom);
}

CThumViewer::CThumViewer(StgBrowserModel *model, QWidget *parent) : QWidget(parent), CStgViewer(model)
{
    setStyleSheet(thumbnailStyleSheet());
    refresh_view();
}

void CThumViewer::setScrollArea(QScrollArea *area)
{
    m_area = area;
    if (area) {
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &CThumViewer::scheduleFill);
        // The viewport can grow without the scroll bar's value changing, so its resize events are
        // watched as well.
        area->viewport()->installEventFilter(this);
    }
    scheduleFill();
}

QRect CThumViewer::cellRect(int index) const
{
    // The grid is 3 * 66 + 2 * 10 = 218 pixels wide and centred. In a view 300 wide, left is 41,
    // and index 4 (row 1, column 1) lands at x 117, y 86. A narrower view starts at 0.
    const int gridWidth = kColumns * kButton + (kColumns - 1) * kSpacing;
    const int left = qMax(0, (width() - gridWidth) / 2);
    const int row = index / kColumns;
    const int column = index % kColumns;
    return QRect(left + column * (kButton + kSpacing), kSpacing + row * (kButton + kSpacing), kButton, kButton);
}

void CThumViewer::refresh_view()
{
    takeEntries();
    // Old buttons must go before fillVisible, which keeps a button already stored under an index
    // and would leave it showing the former entry.
    clear_buttons();
    m_checked = -1;
    m_selected.clear();
    m_model->setSelection({});
    // Rounds up to whole rows: 20 entries need 7 rows, and so a height of 10 + 7 * 76 = 542.
    const int rows = (int(m_data.size()) + kColumns - 1) / kColumns;
    setMinimumHeight(qMax(300, kSpacing + rows * (kButton + kSpacing)));
    setMinimumWidth(200);
    if (m_area)
        m_area->verticalScrollBar()->setValue(0);
    fillVisible();
}

void CThumViewer::clear_buttons()
{
    // Deletion waits for the event loop, so a button whose own click led here is not destroyed
    // under its running handler.
    for (QPushButton *b : qAsConst(m_buttons))
        b->deleteLater();
    m_buttons.clear();
}

void CThumViewer::scheduleFill()
{
    if (m_fillQueued)
        return;
    // Several scroll or resize events before the timer fires share one fill. The flag is cleared
    // before the fill, so a request made during it queues another.
    m_fillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fillQueued = false;
        fillVisible();
    });
}

void CThumViewer::fillVisible()
{
    // The visible part of the view, and one screen above and below it.
    QRect visible(0, 0, width(), 600);
    if (m_area) {
        const QRect port = m_area->viewport()->rect();
        visible = QRect(0, m_area->verticalScrollBar()->value(), width(), qMax(port.height(), 1));
    }
    // With the scroll bar at 760 and a viewport 400 high, the first row is (760 - 400) / 76 = 4,
    // so first is 12, and last is (1559 / 76 + 1) * 3 + 2 = 65 if there are that many entries.
    // With no entries last is -1: every button is dropped and none is made.
    const int rowHeight = kButton + kSpacing;
    const int first = qMax(0, (visible.top() - visible.height()) / rowHeight) * kColumns;
    const int last =
        qMin(int(m_data.size()) - 1, ((visible.bottom() + visible.height()) / rowHeight + 1) * kColumns + kColumns - 1);
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->deleteLater();
            it = m_buttons.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (!m_buttons.contains(i))
            m_buttons.insert(i, makeButton(i));
    }
}

QPushButton *CThumViewer::makeButton(int index)
{
    const StgEntry &e = m_data[std::size_t(index)];
    auto *b = new QPushButton(this);
    b->setObjectName(QStringLiteral("%1_%2").arg(e.type).arg(e.id));
    b->setProperty("entryIndex", index);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setFixedSize(kButton, kButton);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    // Comes before the text is measured: the style sheet sets the 12-pixel font, and fontMetrics()
    // has to describe that font.
    set_thum_btn_style_sheet(b, e.picture);
    b->setText(fittedShowName(e.name, b->fontMetrics()));
    b->setToolTip(e.name);
    b->setAccessibleName(e.name);
    b->setGeometry(cellRect(index));
    // Gives the check mark back to a thumbnail whose button was dropped while scrolled out of
    // range.
    if (index == m_checked)
        b->setChecked(true);
    connect(b, &QPushButton::clicked, this, [this, b] { btn_click(b); });
    // A child added to a parent that is already visible stays hidden until it is shown.
    b->show();
    return b;
}

// Works on pixel widths, with kTextWidth at 66 - 2 * 2 = 62. A wide name of five or fewer
// characters comes back from get_show_name as one line and is simply elided.
QString CThumViewer::fittedShowName(const QString &name, const QFontMetrics &metrics)
{
    if (metrics.horizontalAdvance(name) <= kTextWidth)
        return name;
    QStringList lines = get_show_name(name).split(QStringLiteral("\r\n"));
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > kTextWidth)
            line = metrics.elidedText(line, Qt::ElideRight, kTextWidth);
    }
    return lines.join(QStringLiteral("\r\n"));
}

void CThumViewer::set_thum_btn_style_sheet(QPushButton *button, const QString &pictureName)
{
    button->setProperty("pic", pictureName);
    // Qt does not re-evaluate property selectors when a dynamic property changes; polishing again
    // makes the rule for the new "pic" apply.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

int CThumViewer::indexOf(const QPushButton *button) const
{
    const QVariant v = button ? button->property("entryIndex") : QVariant();
    // An unset property must give -1, since toInt() would turn it into 0, a valid entry index.
    return v.isValid() ? v.toInt() : -1;
}

void CThumViewer::btn_click(QPushButton *button)
{
    // A click on the checked thumbnail leaves it checked.
    button->setChecked(true);
    m_checked = indexOf(button);
    publishSelection();
}

// Returns one entry at most. It relies on m_checked, not on a button, so the selection survives
// scrolling.
std::vector<StgEntry> CThumViewer::get_selected_obj()
{
    m_selected.clear();
    if (m_checked >= 0 && m_checked < int(m_data.size()))
        m_selected.push_back(m_data[std::size_t(m_checked)]);
    return m_selected;
}

bool CThumViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        scheduleFill();
    auto *button = qobject_cast<QPushButton *>(watched);
    if (button && event->type() == QEvent::ContextMenu) {
        const int index = indexOf(button);
        if (index >= 0 && index < int(m_data.size())) {
            // setChecked does not emit clicked, so btn_click does not run and the index and
            // selection are updated here. Both they and the current entry are set before the menu
            // signal, whose position is the button's corner, not the pointer.
            button->setChecked(true);
            m_checked = index;
            publishSelection();
            m_model->setCurrentEntry(m_data[std::size_t(index)]);
            Q_EMIT contextMenuRequested(button->pos());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CThumViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width moves the centred grid, so existing buttons are placed again at once; missing
    // ones follow with the scheduled fill.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setGeometry(cellRect(it.key()));
    scheduleFill();
}
