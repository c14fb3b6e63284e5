#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// A short notice that closes itself: a half-transparent dark rounded box with
// white text. The caller shows it.
class MessageBox final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 2000;

    explicit MessageBox(const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
};
