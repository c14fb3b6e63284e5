#pragma once

#include <QTextEdit>

// The chat input box. Return sends (the line break it inserted is taken back
// first); the keypad's Enter only breaks the line.
class myTextEdit final : public QTextEdit {
    Q_OBJECT
public:
    explicit myTextEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
