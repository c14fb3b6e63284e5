#pragma once

class QLineEdit;

// A field's placeholder is a hint, not input: it is drawn in a grey of its
// own. A style sheet that sets the text colour would otherwise draw the hint
// in that colour, like typed text.
namespace placeholdercolour
{

// Gives the field the hint grey, and gives it again whenever the field's
// style sheet changes (an error style, say).
void apply(QLineEdit *field);

} // namespace placeholdercolour
