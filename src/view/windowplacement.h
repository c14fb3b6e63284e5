#pragma once

class QWidget;

// Where the client's windows open. A dialog or secondary window opens centred
// on the window that opened it; the login and main windows open centred on
// the screen. Sizes are left alone (the windows' fixed sizes stay).
namespace windowplacement {

// Shows `window` centred on the top-level window of `opener` (on the screen
// when there is no opener). Its client area is centred on the opener's, and
// kept below and right of the screen's top-left corner so the title bar stays
// within reach.
void showCentredOn(QWidget *window, const QWidget *opener);

// Shows `window` centred on the screen `near` is on (the primary screen when
// `near` is null).
void showCentredOnScreen(QWidget *window, const QWidget *near = nullptr);

} // namespace windowplacement
