#pragma once

#include <QGroupBox>

class QLabel;

// The right pane of the contacts, messages and drive forms while nothing is
// chosen on the left: it takes the whole pane (a grey strip where a chosen
// item's title would be, then the product's mark and a hint centred in the
// rest), so the pane never looks half built. Object names `rightdefault` and
// `rd_top` give it its look from the style sheet.
class RightPanePlaceholder final : public QGroupBox
{
    Q_OBJECT
public:
    explicit RightPanePlaceholder(const QString &hint, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *top() const { return m_top; }
    [[nodiscard]] QLabel *hint() const { return m_hint; }

private:
    QLabel *m_top = nullptr;
    QLabel *m_hint = nullptr;
};
