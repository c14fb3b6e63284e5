#pragma once

// Drive texts that may not fit their place: a name shown whole when it fits,
// else shortened with "…" at its end, the whole name then in the tooltip.

#include <QString>

class QLabel;
class QFontMetrics;

namespace stgelided
{

// `text` as it fits `width` pixels in `metrics`' font (ending in "…" when cut).
[[nodiscard]] QString fitted(const QString &text, const QFontMetrics &metrics, int width);

// Puts `text` on the label, fitted to `width` (the label's own width when 0);
// the tooltip holds the whole text when it was cut and is empty otherwise.
void setText(QLabel *label, const QString &text, int width = 0);

} // namespace stgelided
