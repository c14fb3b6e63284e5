#pragma once

// The two views of the drive browser's left pane: the list with a check box
// per row and one in the header, and the grid of thumbnails. Both draw the
// browser model's entries and send the user's choice (current entry,
// selection) to it; a right click or a double click is a signal for the form.

#include "controller/storage/stgbrowsermodel.h"
#include "controller/storage/ustgconst.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;

// What both views keep: the model, its entries at the last redraw and the
// entries last returned as selected.
class CStgViewer
{
public:
    explicit CStgViewer(StgBrowserModel *model) : m_model(model) {}
    virtual ~CStgViewer() = default;

    // Takes the model's entries again.
    void takeEntries();
    virtual void refresh_view() = 0;
    virtual std::vector<StgEntry> get_selected_obj() = 0;
    [[nodiscard]] virtual QWidget *widget() = 0;

    // A thumbnail's text: long names cut into two short lines.
    [[nodiscard]] static QString get_show_name(const QString &str_name);
    [[nodiscard]] static const QIcon &get_icon(int int_type, const QString &str_icon_type);

    [[nodiscard]] const std::vector<StgEntry> &lst_data() const { return m_data; }
    [[nodiscard]] const std::vector<StgEntry> &lst_selected_obj() const { return m_selected; }

protected:
    // Tells the model what is selected now.
    void publishSelection() { m_model->setSelection(get_selected_obj()); }

    StgBrowserModel *m_model;
    std::vector<StgEntry> m_data;
    std::vector<StgEntry> m_selected;
};

// A horizontal header with a check box in its first section.
class CheckBoxHeader final : public QHeaderView
{
    Q_OBJECT
public:
    explicit CheckBoxHeader(QWidget *parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_isOn; }
    // The box of section 0 as painted last (x 3, 20 by 20, centred vertically).
    [[nodiscard]] QRect boxRect() const;

Q_SIGNALS:
    void clicked(bool state);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_isOn = false;
};

class CTableViewer final : public QTableWidget, public CStgViewer
{
    Q_OBJECT
public:
    explicit CTableViewer(StgBrowserModel *model, QWidget *parent = nullptr);

    void refresh_view() override;
    std::vector<StgEntry> get_selected_obj() override;
    QWidget *widget() override { return this; }

    void show_menu(const QPoint &pos);
    void double_clicked(const QModelIndex &index);
    void headerClick(bool isOn);
    void set_all_item_checked();
    void set_all_item_unchecked();
    void set_item_checked(int int_row);

    [[nodiscard]] CheckBoxHeader *checkBoxHeader() const { return m_header; }
    // The entry shown in a row, in whatever order the table is sorted.
    [[nodiscard]] const StgEntry *entryAt(int row) const;

Q_SIGNALS:
    // The user asked for the menu of the current entry (at `pos` in the view).
    void contextMenuRequested(const QPoint &pos);
    // The user double-clicked the current entry.
    void activated();

private:
    CheckBoxHeader *m_header;
    bool m_bulkCheck = false; // many rows change at once: the selection is told once, after
};

// The grid of thumbnails. The grid's height covers every entry from the start,
// but buttons exist only for the rows in and near the visible part of the
// scroll area; more are made as the user scrolls. One style sheet on the view
// serves all buttons.
class CThumViewer final : public QWidget, public CStgViewer
{
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kButton = 66;
    static constexpr int kSpacing = 10;
    // Room for the text beside it: with the 13 pixels of a side the text had
    // 40 pixels, and five CJK glyphs were cut in the middle of a glyph.
    static constexpr int kTextPadding = 2;
    static constexpr int kTextWidth = kButton - 2 * kTextPadding;
    // Where the file pictures end, from the button's top.
    static constexpr int kPictureBottom = 40;
    // Where the text below the picture starts, from the button's top.
    [[nodiscard]] static int textTop();

    // The thumbnail text of a name: the name itself when it fits on one line
    // (a short name is not broken in two), else get_show_name's two lines
    // with every line that is too wide for the button shortened with an
    // ellipsis.
    [[nodiscard]] static QString fittedShowName(const QString &name, const QFontMetrics &metrics);

    explicit CThumViewer(StgBrowserModel *model, QWidget *parent = nullptr);

    // The scroll area that shows the view; buttons follow its visible part.
    void setScrollArea(QScrollArea *area);

    void refresh_view() override;
    std::vector<StgEntry> get_selected_obj() override;
    QWidget *widget() override { return this; }

    void set_thum_btn_style_sheet(QPushButton *button, const QString &pictureName);
    void clear_buttons();
    void btn_click(QPushButton *button);
    // Makes and drops buttons for the visible part now (normally coalesced).
    void fillVisible();

    [[nodiscard]] int buttonCount() const { return m_buttons.size(); }
    [[nodiscard]] QPushButton *buttonAt(int index) const { return m_buttons.value(index); }
    // Where the entry's button sits in the grid.
    [[nodiscard]] QRect cellRect(int index) const;

Q_SIGNALS:
    void contextMenuRequested(const QPoint &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int indexOf(const QPushButton *button) const;
    QPushButton *makeButton(int index);
    void scheduleFill();

    QScrollArea *m_area = nullptr;
    QHash<int, QPushButton *> m_buttons;
    int m_checked = -1; // index of the checked thumbnail, kept while its button is gone
    bool m_fillQueued = false;
};
