#pragma once

#include <QWidget>

class QMovie;

// The busy animation of the join and waiting windows: the picture
// resources/icon/Loading-transf.gif played at a fixed square size. Hidden
// and still until start().
class CBusyIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit CBusyIndicator(int side, QWidget *parent = nullptr);

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;

protected:
    // Drawn by hand so that the animation keeps its colours while the
    // window around it is disabled.
    void paintEvent(QPaintEvent *event) override;

private:
    QMovie *m_movie = nullptr;
};
