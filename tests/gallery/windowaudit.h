#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// What a person sees of a window, checked by rule. Each finding names the
// window and the rule it breaks:
// - the whole window, frame and title bar included, lies on the screen's
//   available area;
// - a dialog or secondary window is centred on its opener, a first window on
//   the screen (moved in only as far as the screen's edges require);
// - its title is its own or the product's, never empty (the window system
//   would show the program's file name) nor that file name;
// - no label or button holds more text than it can show (text that does not
//   fit is shortened with "…");
// - a button without text has a tooltip and an accessible name.
// Pop-ups (menus, toasts) have no title bar and open at the pointer: only
// the screen, text and button rules apply to them.
namespace windowaudit
{

struct Finding {
    QString window;
    QString rule;
    QString detail;
    [[nodiscard]] QString toString() const;
};

// `opener` is the window it was opened from, null for the screen. A window
// not `placed` by the door (a pop-up at the pointer, a panel beside its
// button, a full-screen tool) is held to the screen, text and button rules.
[[nodiscard]] QList<Finding> check(const QString &name, const QWidget *window, const QWidget *opener,
                                   bool placed = true);

// The single rules, for their own tests.
[[nodiscard]] QStringList cutTexts(const QWidget *window);
[[nodiscard]] QStringList unnamedIconButtons(const QWidget *window);
// Where the door would have put a window of `client` size (its frame
// margins given by frame - client) opened over `over` on `available`.
[[nodiscard]] QRect expectedPlace(const QRect &client, const QRect &frame, const QRect &over, const QRect &available);

} // namespace windowaudit
