#pragma once

class QDialog;
class QWidget;

// Where the client's windows open: the one door every top-level window and
// dialog goes through. A dialog or secondary window opens centred on the
// window that opened it; the login and main windows open centred on the
// screen. Either way the whole window, frame and title bar included, lies on
// the screen's available area: it is moved in from an edge, and where it is
// larger than that area it is shrunk to it (its designed size is kept
// wherever it fits). A window left without a title gets the product's name,
// so the window system never shows the program's file name instead.
namespace windowplacement
{

// Shows `window` centred on the top-level window of `opener` (on the screen
// when there is no visible opener).
void showCentredOn(QWidget *window, const QWidget *opener);

// Shows `window` centred on the screen `near` is on (the primary screen when
// `near` is null).
void showCentredOnScreen(QWidget *window, const QWidget *near = nullptr);

// Shows a dialog or message box through the door, centred on `opener`, and
// runs it modally (application modal unless it was given a modality);
// what exec() returns.
int execCentredOn(QDialog *dialog, const QWidget *opener);

} // namespace windowplacement
