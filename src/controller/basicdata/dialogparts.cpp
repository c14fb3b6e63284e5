/*
 * Builds the widgets and window settings that the small contact dialogs have in common. A window
 * calls prepare first, fills its own layout, and ends with addButtons, connecting the returned
 * button itself. Card tables come from infoTable, get their cell widgets from the caller, and go
 * through fitTable last, because it measures what the cells hold.
 */
#include "dialogparts.h"

#include "avatarlabel.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "view/elidedlabel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace dialogparts
{

QLabel *plain(const QString &text, QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    // Set before the text, so a user-chosen name containing tags is shown literally instead of
    // being detected as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

ElidedLabel *elided(const QString &text, QWidget *parent, const char *objectName)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// Right-aligned "取消" (closes) and "确认".
QPushButton *addButtons(QVBoxLayout *layout, QWidget *window)
{
    auto *row = new QHBoxLayout;
    row->setAlignment(Qt::AlignRight);
    auto *cancel = new QPushButton(QStringLiteral("取消"), window);
    cancel->setObjectName(QStringLiteral("Btn01"));
    auto *ok = new QPushButton(QStringLiteral("确认"), window);
    ok->setObjectName(QStringLiteral("Btn00"));
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    // Only the cancel button is wired here; the returned button does nothing until the caller
    // connects it.
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    return ok;
}

// The avatar (33 pixels or badge) and name row of the confirmations.
void addSubjectRow(QVBoxLayout *layout, const QString &name, const QString &avatar, QWidget *window)
{
    auto *row = new QHBoxLayout;
    auto *avatars = new ContactAvatars(window, 1);
    row->addWidget(avatarlabel::make(name, avatar, 33, "header33", "header_img", avatars, window));
    QLabel *nameLabel = elided(name, window);
    nameLabel->setFixedHeight(40);
    row->addWidget(nameLabel);
    row->addStretch();
    layout->addLayout(row);
}

void prepare(QWidget *window, const QString &title, int width, int height)
{
    // The window frees itself once closed, so it has to be created with new, and a caller should
    // not keep a bare pointer past close().
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("friend_window"));
    window->setWindowTitle(title);
    window->setFixedSize(width, height);
    contactsui::applyStyle(window);
}

QTableWidget *infoTable(int rows, QWidget *parent)
{
    auto *table = new QTableWidget(rows, 2, parent);
    table->setColumnWidth(0, 55);
    table->setColumnWidth(1, 200);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    // The two columns, 55 + 200, plus 2 spare pixels.
    table->setFixedWidth(257);
    return table;
}

void fitTable(QTableWidget *table)
{
    int captionWidth = 55;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QWidget *caption = table->cellWidget(row, 0)) {
            // The style sheet can change the font, so it must be applied before the size hint is
            // read.
            caption->ensurePolished();
            // A caption's own maximum width caps the growth: a hint of 90 with a maximum of 70
            // gives 70, while a hint of 40 leaves the column at 55.
            captionWidth = qMax(captionWidth, qMin(caption->sizeHint().width(), caption->maximumWidth()));
        }
    }
    table->setColumnWidth(0, captionWidth);
    int height = 0;
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    // With a 70 pixel caption column and three rows of 30, the table becomes 272 by 92.
    table->setFixedSize(captionWidth + table->columnWidth(1) + 2, height + 2);
}

} // namespace dialogparts
