/*
 * Opens windows one at a time, waits until each has come to rest, runs the audit on it and, when a
 * folder was given, saves a picture. A step compares the visible top-level windows before and
 * after an action, and what is new is the window under test. Both ways in, capture() for a window
 * still to open and picture() for one already shown, end in record(), which adds to the shared
 * lists of findings and shots. writeIndex() and covered() read the shots, so they belong after the
 * last step.
 */
#include "galleryrunner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace
{

QSet<QWidget *> visibleTopLevels()
{
    QSet<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.insert(w);
    }
    return shown;
}

// A tooltip can pop up during a step and would otherwise be taken for the window the step opened.
bool isTooltip(const QWidget *w)
{
    return w->windowType() == Qt::ToolTip;
}

constexpr int kOpenTimeoutMs = 10000;
constexpr int kPollMs = 50;
// A frame that has not moved for this many polls is where the window stays.
constexpr int kStablePolls = 6;

} // namespace

GalleryRunner::GalleryRunner(const QString &pictureDir) : m_dir(pictureDir)
{
    // An empty folder name turns pictures and index off; the checks run all the same.
    if (!m_dir.isEmpty())
        QDir().mkpath(m_dir);
}

// Keeps handling events until the time is up. One processEvents() call returns as soon as nothing
// is pending, hence the loop.
void GalleryRunner::settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, kPollMs);
}

// A new modal window wins, as it is the one blocking the rest. Otherwise the last new window in
// Qt's list is taken, and null means nothing has appeared yet.
QWidget *GalleryRunner::newWindow(const QSet<QWidget *> &before) const
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !before.contains(modal) && modal->isVisible())
        return modal;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !before.contains(w) && !isTooltip(w))
            found = w;
    }
    return found;
}

// Returns the window only with After::Keep, and null after a timeout or if the window has been
// deleted meanwhile. A QDialog is closed even with Keep.
QWidget *GalleryRunner::capture(const QString &name, const QWidget *opener, const std::function<void()> &open,
                                Place place, After after)
{
    const QSet<QWidget *> before = visibleTopLevels();
    QPointer<QWidget> found;
    QPointer<const QWidget> openerAlive(opener);
    bool done = false;
    int stable = 0;
    QRect last;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            return;
        // The QPointer clears itself if the window is deleted before it settles, and the search
        // then starts again.
        if (!found)
            found = newWindow(before);
        if (!found || !found->windowHandle() || !found->windowHandle()->isExposed())
            return;
        const QRect frame = found->frameGeometry();
        // The first sighting differs from the empty rectangle and gives 0; six equal polls after
        // it reach the limit, so a window rests for about 300 ms (6 x 50) before it is recorded.
        stable = frame == last ? stable + 1 : 0;
        last = frame;
        if (stable < kStablePolls)
            return;
        // Set before recording, so that a tick arriving during record() or close() does not record
        // the window twice.
        done = true;
        record(name, found, openerAlive, place);
        // A dialog runs its own loop: it must go for the step to go on.
        if (after == After::Close || qobject_cast<QDialog *>(found))
            found->close();
    });
    // The timer must run before open() is called: a modal dialog's exec() returns only once the
    // dialog closes, and the timer closes it from inside that loop.
    poll.start();
    open();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < kOpenTimeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    poll.stop();
    if (!done) {
        m_findings.append(
            {name, QStringLiteral("did not open"), QStringLiteral("no new window within %1 ms").arg(kOpenTimeoutMs)});
        // The failed step still gets a shot, without a file, so it shows in covered() and in the
        // index.
        m_shots.append({name, QString(), {QStringLiteral("did not open")}});
        return nullptr;
    }
    settle(100);
    return after == After::Keep ? found.data() : nullptr;
}

void GalleryRunner::picture(const QString &name, QWidget *window, const QWidget *opener, Place place)
{
    settle();
    record(name, window, opener, place);
}

void GalleryRunner::record(const QString &name, QWidget *window, const QWidget *opener, Place place)
{
    QList<windowaudit::Finding> found = windowaudit::check(name, window, opener, place == Place::Centred);
    Shot shot{name, QString(), {}};
    for (const windowaudit::Finding &f : found)
        shot.findings << f.rule + QStringLiteral(": ") + f.detail;
    m_findings.append(found);
    if (!m_dir.isEmpty()) {
        // Failed steps count too: with four shots listed, the next file is 05.png.
        shot.file = QStringLiteral("%1.png").arg(m_shots.size() + 1, 2, 10, QLatin1Char('0'));
        // On a real display the screen shows the frame and the opener too;
        // offscreen only the window itself can be pictured.
        QPixmap picture;
        if (QGuiApplication::platformName() == QLatin1String("xcb") && window->screen())
            picture = window->screen()->grabWindow(0);
        if (picture.isNull())
            picture = window->grab();
        picture.save(m_dir + QLatin1Char('/') + shot.file);
    }
    m_shots.append(shot);
}

QStringList GalleryRunner::covered() const
{
    QStringList names;
    for (const Shot &shot : m_shots)
        names << shot.name;
    return names;
}

bool GalleryRunner::writeIndex() const
{
    if (m_dir.isEmpty())
        return true;
    QFile index(m_dir + QStringLiteral("/index.html"));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
                                  "<title>窗口一览</title><style>"
                                  "body{font-family:sans-serif;margin:20px;background:#f2f2f7}"
                                  "figure{display:inline-block;vertical-align:top;margin:10px;padding:10px;"
                                  "background:#fff;border-radius:8px;width:520px}"
                                  "img{width:500px;border:1px solid #ccc}"
                                  "figcaption{margin-top:6px;font-weight:bold}"
                                  ".bad{color:#c00;font-weight:normal;font-size:12px}"
                                  "</style></head><body>\n<h1>窗口一览</h1>\n");
    for (const Shot &shot : m_shots) {
        html += QStringLiteral("<figure>");
        // Both values go in through one arg() call, so a %1 inside a window's name is left as
        // text.
        if (!shot.file.isEmpty())
            html += QStringLiteral("<a href=\"%1\"><img src=\"%1\" alt=\"%2\"></a>")
                        .arg(shot.file, shot.name.toHtmlEscaped());
        html += QStringLiteral("<figcaption>%1").arg(shot.name.toHtmlEscaped());
        for (const QString &f : shot.findings)
            html += QStringLiteral("<div class=\"bad\">%1</div>").arg(f.toHtmlEscaped());
        html += QStringLiteral("</figcaption></figure>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return index.write(html.toUtf8()) > 0;
}
