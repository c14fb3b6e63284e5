/*
 * Reads the geometry, fonts and texts of a window as they stand and turns each broken rule into a
 * Finding. check() compares the frame with the screen, then, for placed windows that are not
 * pop-ups, the position with expectedPlace() and the title with the program's name. It ends with
 * the child widgets, which cutTexts() and unnamedIconButtons() search, using shown() to leave out
 * hidden and toolkit-made ones. Nothing in the window is changed, so it must be shown and laid out
 * before the call.
 */
#include "windowaudit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

namespace windowaudit
{

namespace
{

// The program's file name, which the window system shows for a window
// without title.
const char *const kProgramFile = "qvclient";
// Places worked out by the toolkit itself (message boxes) may differ by a
// few pixels of frame estimate.
constexpr int kPlaceTolerance = 6;

// Gives "QPushButton#common_refresh_btn", or the class alone when the widget has no object name.
QString describe(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    return name;
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Widgets that belong to the toolkit's own composite widgets (calendar
// pop-ups, spin arrows, line-edit clear buttons, scroll-bar parts).
bool isToolkitPart(const QWidget *w)
{
    // The walk starts at the widget itself and ends below its window, so a part nested deep in a
    // "qt_" widget is found too, while the window's own name has no say.
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (p->objectName().startsWith(QLatin1String("qt_")))
            return true;
    }
    // Children of a line edit count as toolkit parts unless their class is exactly QPushButton, so
    // a plain push button placed inside a line edit is still audited.
    const QWidget *parent = w->parentWidget();
    return parent && QByteArray(parent->metaObject()->className()).startsWith("QLineEdit") &&
           QByteArray(w->metaObject()->className()) != "QPushButton";
}

bool shown(const QWidget *w, const QWidget *window)
{
    // Visibility is asked relative to the window, so widgets on a tab page that is not chosen are
    // skipped. They are audited when their page is in front.
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0 && !isToolkitPart(w);
}

QString plain(QString text)
{
    // A mnemonic's "&" is not drawn; "&&" draws one.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // The pairs were parked as \x01 first, or this would delete them as well. "A&&B &C" becomes
    // "A\x01B C" here and "A&B C" after the next line.
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width the text takes, its widest line.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Returns a description of the shortage, or an empty string when the text fits. A need left at 0
// means that direction is not judged: wrapped text is checked for height alone.
QString labelCut(const QLabel *label)
{
    // A label that holds a picture draws no text, so there is nothing to measure.
    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return {};
    // contentsRect() already leaves out the frame, but not the label's own margin, which is taken
    // off on each of the four sides.
    const QRect room = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    // Follows the label's own choice in AutoText mode, so that markup is measured as laid out and
    // its tags are not counted as text.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    int needW = 0;
    int needH = 0;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        // A QTextDocument has a margin of its own by default, which would make the text seem
        // larger than the label draws it.
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        if (label->wordWrap()) {
            // The width must be set before the size is read, because the height follows from where
            // the lines break.
            doc.setTextWidth(room.width());
            needH = qCeil(doc.size().height());
        } else {
            needW = qCeil(doc.idealWidth());
            needH = qCeil(doc.size().height());
        }
    } else {
        const QFontMetrics fm(label->font());
        if (label->wordWrap()) {
            // The height of 100000 is just ample space: the result is the height the wrapped lines
            // really take.
            needH = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text()).height();
        } else {
            needW = textWidth(fm, label->text());
            needH = fm.height() * (label->text().count(QLatin1Char('\n')) + 1);
        }
        needW = qMax(0, needW - label->indent());
    }
    // One pixel of rounding either way is not a cut.
    if (needW > room.width() + 1 || needH > room.height() + 2)
        return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
            .arg(describe(label), label->text().left(40))
            .arg(needW)
            .arg(needH)
            .arg(room.width())
            .arg(room.height());
    return {};
}

// Judges width alone. The room comes from the style for push buttons, check boxes and radio
// buttons, since frame or indicator take their share, and is the full width for other buttons.
QString buttonCut(const QAbstractButton *button)
{
    const QString text = plain(button->text());
    if (text.isEmpty())
        return {};
    const QFontMetrics fm(button->font());
    const int needW = textWidth(fm, text);
    int roomW = button->width();
    if (auto *push = qobject_cast<const QPushButton *>(button)) {
        // initFrom() fills in what any widget has, such as rectangle, state and font metrics. Text
        // and icon belong to the button and are added by hand.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        roomW = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        // The icon and a gap of 4 pixels come off the text's room: contents of 84 with an icon of
        // 16 leave 64.
        if (!push->icon().isNull())
            roomW -= push->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<const QCheckBox *>(button);
        roomW =
            button->style()
                ->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button)
                .width();
    } else if (auto *tool = qobject_cast<const QToolButton *>(button)) {
        // Text beside the icon shares the width with it; under it, not.
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            roomW -= tool->iconSize().width() + 4;
    }
    // One pixel more than the room is let pass as rounding: with room for 64, a text of 65 is
    // accepted and one of 66 reported.
    if (needW > roomW + 1)
        return QStringLiteral("%1 \"%2\" needs %3, has %4").arg(describe(button), text).arg(needW).arg(roomW);
    return {};
}

bool isPopup(const QWidget *window)
{
    // The window types share bits (Qt::Popup includes those of Qt::Window), so the type is
    // compared as a whole. Frameless is a separate flag and is tested as one.
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

} // namespace

QString Finding::toString() const
{
    return QStringLiteral("window \"%1\": %2: %3").arg(window, rule, detail);
}

// The search goes through nested children as well. Labels come before buttons in the result.
QStringList cutTexts(const QWidget *window)
{
    QStringList cut;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (shown(label, window))
            if (const QString why = labelCut(label); !why.isEmpty())
                cut << why;
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (shown(button, window))
            if (const QString why = buttonCut(button); !why.isEmpty())
                cut << why;
    }
    return cut;
}

QStringList unnamedIconButtons(const QWidget *window)
{
    QStringList unnamed;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // The mnemonic mark and blanks are removed first, so a text of "&" or spaces counts as no
        // text.
        if (!shown(button, window) || !plain(button->text()).trimmed().isEmpty())
            continue;
        // Both gaps of one button go into a single entry, joined by "and".
        QStringList missing;
        if (button->toolTip().isEmpty())
            missing << QStringLiteral("tooltip");
        if (button->accessibleName().isEmpty())
            missing << QStringLiteral("accessible name");
        if (!missing.isEmpty())
            unnamed << QStringLiteral("%1 without %2").arg(describe(button), missing.join(QStringLiteral(" and ")));
    }
    return unnamed;
}

// Centres the client area over `over`, then moves it just far enough for the frame to fit
// `available`. A client of 200x150 over 400x300 at 150,100 goes to 250,175 if there is room.
QRect expectedPlace(const QRect &client, const QRect &frame, const QRect &over, const QRect &available)
{
    // QRect's right() and bottom() name the last pixel inside. Both sides of each difference do
    // so, so no correction by one is needed.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    // Shrinking the screen by the frame margins lets the client area be bounded directly: with a
    // title bar of 30, the client may start no higher than 30 below the top.
    const QRect room = available - margins;
    QPoint topLeft =
        over.topLeft() + QPoint((over.width() - client.width()) / 2, (over.height() - client.height()) / 2);
    // The 1 makes up for the inclusive right(): a room from 0 to 1023 and a width of 200 allow a
    // left edge up to 824. qMax keeps the upper bound from falling below the lower when the window
    // is wider than the room, which then starts at the left.
    topLeft.setX(qBound(room.left(), topLeft.x(), qMax(room.left(), room.right() - client.width() + 1)));
    topLeft.setY(qBound(room.top(), topLeft.y(), qMax(room.top(), room.bottom() - client.height() + 1)));
    return QRect(topLeft, client.size());
}

QList<Finding> check(const QString &name, const QWidget *window, const QWidget *opener, bool placed)
{
    QList<Finding> found;
    auto add = [&](const QString &rule, const QString &detail) { found.append({name, rule, detail}); };

    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (!available.contains(frame))
        add(QStringLiteral("not wholly on the screen"),
            QStringLiteral("frame %1, screen %2").arg(rectText(frame), rectText(available)));
    if (placed && !isPopup(window)) {
        if (frame.top() < available.top() || client.top() < available.top())
            add(QStringLiteral("title bar off the screen"), QStringLiteral("frame top %1").arg(frame.top()));
        // The opener may be a button or another child; its top-level window is what counts for
        // centring.
        const QWidget *over = opener ? opener->window() : nullptr;
        // A hidden opener offers no visible place to centre on, so the screen's available area is
        // used, as without an opener.
        const QRect overRect = over && over->isVisible() ? over->geometry() : available;
        const QRect expected = expectedPlace(client, frame, overRect, available);
        // The expected rectangle has the client's own size, so comparing the top left corners is
        // enough.
        const QPoint off = client.topLeft() - expected.topLeft();
        // A modal box is placed by the toolkit, which centres its frame on
        // an estimate of the title bar: off by up to a title bar's height.
        const int tolerance =
            qobject_cast<const QDialog *>(window) ? kPlaceTolerance + client.top() - frame.top() : kPlaceTolerance;
        // The tolerance holds for both directions. With a title bar of 30 a QDialog may be 6 + 30
        // = 36 pixels off, another window 6.
        if (qAbs(off.x()) > tolerance || qAbs(off.y()) > tolerance)
            add(over ? QStringLiteral("not centred on its opener") : QStringLiteral("not centred on the screen"),
                QStringLiteral("at %1, expected %2,%3").arg(rectText(client)).arg(expected.x()).arg(expected.y()));
        // Trimmed for the comparison, so a title of blanks counts as empty, while the detail
        // quotes it unchanged.
        const QString title = window->windowTitle().trimmed();
        if (title.isEmpty() || title == QLatin1String(kProgramFile) || title == QCoreApplication::applicationName())
            add(QStringLiteral("title is the program's file name"),
                QStringLiteral("title \"%1\"").arg(window->windowTitle()));
    }
    // From here on the rules apply to pop-ups and windows not `placed` as well.
    for (const QString &cut : cutTexts(window))
        add(QStringLiteral("text cut without \"…\""), cut);
    for (const QString &button : unnamedIconButtons(window))
        add(QStringLiteral("icon-only button unnamed"), button);
    return found;
}

} // namespace windowaudit
