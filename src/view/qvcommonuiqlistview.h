#pragma once

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class QLabel;
class QTextDocument;
class QListWidgetItem;
class QTextEdit;

// One chat message: the sender's header, then the text or the picture. Own
// messages (direction 1) run right to left in a blue bubble; the other side's
// bubble is light grey. The row fixes its height to its content on every
// resize and tells the list item that holds it.
class QVCommonUIQListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kText = 1;
    static constexpr int kPicture = 2;

    // content: the text for type 1, the picture's bytes for type 2.
    QVCommonUIQListView(const QString &id, const QString &name, const QVariant &content, int direction,
                        const QPixmap &avatar, int type, QWidget *parent = nullptr);
    ~QVCommonUIQListView() override;

    [[nodiscard]] QString id() const { return m_id; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QVariant content() const { return m_content; }
    [[nodiscard]] int direction() const { return m_direction; }
    [[nodiscard]] int type() const { return m_type; }
    [[nodiscard]] QWidget *contentWidget() const { return m_contentWidget; }

    void set_item(QListWidgetItem *item) { m_item = item; }
    [[nodiscard]] QListWidgetItem *item() const { return m_item; }

    // Content width and row height for a row of width w. A text bubble is as
    // wide as its widest line (at most half the row) and as high as its laid
    // out text, so every line of a message shows.
    [[nodiscard]] QSize contentSizeFor(int w) const;
    // The bubble's own size for a row of width w.
    [[nodiscard]] QSize bubbleSizeFor(int w) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_id;
    QString m_name;
    QVariant m_content;
    int m_direction;
    int m_type;
    QWidget *m_contentWidget = nullptr;
    QListWidgetItem *m_item = nullptr;
    // The text laid out as the bubble lays it out, to measure it.
    std::unique_ptr<QTextDocument> m_measure;
    // The last measure, for the row width it was made for: rows are resized
    // far more often than their width changes.
    mutable int m_measuredFor = -1;
    mutable QSize m_measured;
};
