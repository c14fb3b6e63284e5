/*
 * Keeps a column of line edits in a list widget whose item order is the row order. appendRow and
 * removeRow change the items and both end in relayout, which works out sizes, button visibility
 * and the list's height anew from the current count. Each item carries the index of the text it
 * was built from under kOrigin, so a caller can match a row to its source even after other rows
 * were deleted.
 */
#include "listeditor.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {
constexpr int kOrigin = Qt::UserRole + 1;
}

ListEditor::ListEditor(const QStringList &texts, QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lw"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(10);
    verticalScrollBar()->setFixedWidth(10);
    setSpacing(3); // 6 pixels between rows
    setStyleSheet(QStringLiteral("QListWidget{background: transparent;}"));
    // An empty list still gets one blank row, with origin -1, so there is a line to type in and a
    // plus button to press.
    if (texts.isEmpty())
        appendRow();
    for (int i = 0; i < texts.size(); ++i)
        appendRow(texts.at(i), i);
}

QLineEdit *ListEditor::edit(int row) const
{
    QWidget *w = itemWidget(item(row));
    return w ? w->findChild<QLineEdit *>() : nullptr;
}

QStringList ListEditor::texts() const
{
    QStringList out;
    for (int row = 0; row < count(); ++row)
        out << edit(row)->text();
    return out;
}

int ListEditor::origin(int row) const { return item(row)->data(kOrigin).toInt(); }

void ListEditor::appendRow(const QString &text, int origin)
{
    auto *item = new QListWidgetItem(this);
    item->setData(kOrigin, origin);
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(QStringLiteral("show_input"));
    edit->setFixedSize(200, 30);
    edit->setText(text);
    // The minus button sits at the line edit's right end.
    auto *minus = new QPushButton(edit);
    minus->setObjectName(QStringLiteral("subbutton"));
    minus->setFixedSize(20, 20);
    minus->move(200 - 25, 5);
    auto *plus = new QPushButton(row);
    plus->setObjectName(QStringLiteral("plus_button"));
    plus->setFixedSize(20, 20);
    layout->addWidget(edit);
    layout->addStretch();
    layout->addWidget(plus);
    setItemWidget(item, row);
    connect(plus, &QPushButton::clicked, this, [this] { appendRow(); });
    // Captures the item rather than a row number, because numbers shift when an earlier row goes;
    // the position is looked up at click time.
    connect(minus, &QPushButton::clicked, this, [this, item] { removeRow(this->row(item)); });
    relayout();
}

void ListEditor::removeRow(int row)
{
    // Refusing row 0 is what keeps the list from becoming empty.
    if (row <= 0 || row >= count())
        return;
    // takeItem gives up the list's ownership, so the item has to be deleted here.
    delete takeItem(row);
    relayout();
}

void ListEditor::relayout()
{
    const int n = count();
    // From the fourth row on the list scrolls, and the rows give up 10 pixels, the width set for
    // the scroll bar.
    const int width = n > 3 ? 315 : 325;
    for (int row = 0; row < n; ++row) {
        QListWidgetItem *it = item(row);
        it->setSizeHint(QSize(width, 30));
        QWidget *w = itemWidget(it);
        w->setFixedSize(width, 30);
        w->findChild<QPushButton *>(QStringLiteral("subbutton"))->setVisible(row > 0);
        w->findChild<QPushButton *>(QStringLiteral("plus_button"))->setVisible(row == n - 1);
    }
    // A row takes 30 pixels plus 3 above and below. Two rows give 84, three give 120, and from
    // there the cap holds.
    setFixedHeight(qMin(120, 36 * n + 12));
    scrollToBottom();
}
