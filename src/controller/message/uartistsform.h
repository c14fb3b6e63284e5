#pragma once

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

#include <exception>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The expression panel: the chosen album's expressions in a grid, a bar of
// album icons below, a title row above. A cell shows the still picture and
// plays the animation while the pointer rests on it.
class UartistsForm final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    static constexpr int kCellSide = 60;

    explicit UartistsForm(QWidget *parent = nullptr);
    ~UartistsForm() override;

    void event_arf(const QString &albumId, const QString &albumName);
    void leftevt();
    void rightevt();

    [[nodiscard]] QLabel *title() const { return m_title; }
    [[nodiscard]] QFrame *gridFrame() const { return m_gridFrame; }
    [[nodiscard]] QGridLayout *grid() const { return m_grid; }
    [[nodiscard]] QScrollArea *albumBar() const { return m_bar; }
    [[nodiscard]] QList<QPushButton *> albumButtons() const;
    // What the grid says instead of expressions when they could not be had; empty otherwise.
    [[nodiscard]] QString failureText() const;

Q_SIGNALS:
    // An expression was clicked; its still picture as the cell shows it.
    void expressionChosen(const QString &expressionId, const QPixmap &still);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleRow();
    QWidget *buildGrid();
    QWidget *buildAlbumBar();
    void loadAlbumBar();
    QLabel *makeCell(const QString &id, const QString &stillUrl);
    void play(QLabel *cell, const QString &file);
    void showStill(QLabel *cell);
    void pictureLoaded(const QString &address, const QSize &target, const QImage &image);
    void animationArrived(const QString &expressionId);
    void clearGrid();
    void showFailure(const std::exception &error);
    void markAlbum(const QString &albumId);

    QLabel *m_title = nullptr;
    QScrollArea *m_gridArea = nullptr;
    QFrame *m_gridFrame = nullptr;
    QGridLayout *m_grid = nullptr;
    QScrollArea *m_bar = nullptr;
    QWidget *m_topFiller = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QPointer<QLabel> m_failure;
    int m_buttonCount = 0;
    // Cells and buttons waiting for their pictures, by address.
    QHash<QString, QList<QPointer<QLabel>>> m_waitingCells;
    QHash<QString, QList<QPointer<QPushButton>>> m_waitingButtons;
    // The cell under the pointer whose animation was asked for.
    QPointer<QLabel> m_hovered;
};
