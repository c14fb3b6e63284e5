#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// What a modal message box said, and which of its buttons was the default.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers every modal message box raised while it lives: records what the box
// said and presses `answer` (a box without that button is rejected), first
// ticking the box's check box (such as "apply to the rest") when
// `tickCheckBox` is set. It polls
// from the event loop the box itself runs, so a test never waits a fixed time.
//
//     BoxAnswerer box(QMessageBox::No);
//     form->save();
//     QCOMPARE(box.count(), 1);
//     QCOMPARE(box.seen().text, QStringLiteral("…"));
class BoxAnswerer final
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok, bool tickCheckBox = false);
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    [[nodiscard]] bool answered() const { return !m_seen.isEmpty(); }
    [[nodiscard]] int count() const { return m_seen.size(); }
    // The newest box answered (empty before the first).
    [[nodiscard]] SeenBox seen() const { return m_seen.isEmpty() ? SeenBox() : m_seen.last(); }
    // Every box answered, oldest first.
    [[nodiscard]] QStringList titles() const;
    [[nodiscard]] QStringList texts() const;
    [[nodiscard]] QString lastText() const { return seen().text; }

private:
    void poll();

    QMessageBox::StandardButton m_answer;
    bool m_tickCheckBox;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    QList<SeenBox> m_seen;
};
