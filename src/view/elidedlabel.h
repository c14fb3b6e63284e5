#pragma once

#include <QLabel>
#include <QString>

// A one-line label for names and values that may be longer than the room a
// row or a card gives them: text that does not fit ends in "…" and the whole
// text is in the tooltip. It asks for the room of its whole text but makes do
// with less, so a layout squeezes it instead of pushing the widgets beside it
// out of sight. The text is always plain (names come from other users).
class ElidedLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setFullText(const QString &text);
    // Hides QLabel::setText: the text given is the whole text.
    void setText(const QString &text) { setFullText(text); }
    [[nodiscard]] QString fullText() const { return m_full; }
    // Whether the text shown is shortened.
    [[nodiscard]] bool isElided() const { return text() != m_full; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_full;
};
