#pragma once

class QWidget;

// The keys users expect of a dialog that is not a QDialog.
namespace dialogkeys
{

// Esc closes the window, as its cancel or close button does (the close
// event, and so the window's own clean-up, is the same).
void closeOnEscape(QWidget *window);

} // namespace dialogkeys
