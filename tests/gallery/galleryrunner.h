#pragma once

#include "windowaudit.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

// Opens windows one after another as a user would, waits until each is on
// screen and settled (the window manager has framed and placed it), checks
// it (windowaudit) and, when pictures are asked for, saves what the screen
// shows. Modal boxes are handled from inside the loop they run.
class GalleryRunner final
{
public:
    enum class Place {
        Centred, // a window or dialog: centred on its opener or the screen
        Free,    // a pop-up, panel or full-screen tool: on the screen only
    };
    enum class After { Close, Keep };

    // Pictures go to `pictureDir` (none when empty).
    explicit GalleryRunner(const QString &pictureDir);

    // Runs `open` and takes the first window it brings on screen. A window
    // kept stays open for the next steps (a modal box is always closed).
    QWidget *capture(const QString &name, const QWidget *opener, const std::function<void()> &open,
                     Place place = Place::Centred, After after = After::Close);
    // A window already on screen, in its present state (a tab chosen, a
    // message shown).
    void picture(const QString &name, QWidget *window, const QWidget *opener, Place place = Place::Centred);

    // Lets the window system and the window's own timers catch up.
    static void settle(int ms = 300);

    [[nodiscard]] const QList<windowaudit::Finding> &findings() const { return m_findings; }
    [[nodiscard]] QStringList covered() const;
    bool writeIndex() const;

private:
    struct Shot {
        QString name;
        QString file;
        QStringList findings;
    };
    void record(const QString &name, QWidget *window, const QWidget *opener, Place place);
    [[nodiscard]] QWidget *newWindow(const QSet<QWidget *> &before) const;

    QString m_dir;
    QList<Shot> m_shots;
    QList<windowaudit::Finding> m_findings;
};
