#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QTextEdit;

// Asks a user for friendship with a greeting and a remark. A failure shows
// "发送失败" and keeps the window open with what was written.
class friendRequest final : public QWidget {
    Q_OBJECT
public:
    explicit friendRequest(const QString &touserid, QWidget *parent = nullptr);

    [[nodiscard]] QTextEdit *greeting() const { return m_text; }
    [[nodiscard]] QLineEdit *remark() const { return m_remark; }

private:
    void send();

    QString m_target;
    QTextEdit *m_text;
    QLineEdit *m_remark;
};
