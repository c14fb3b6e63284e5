#pragma once

#include "base/globalconst.h"
#include "devserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

// Points the meeting client at a development service as a signed-in user.
inline void signInAs(const DevServer &server, const QString &id = QStringLiteral("10001"),
                     const QString &username = QStringLiteral("张伟"),
                     const QString &meetingid = QStringLiteral("8001000001"),
                     const QString &utel = QStringLiteral("13800000000"))
{
    globalconst().resetToBuiltins();
    globalconst().set(QStringLiteral("PLATFORM_CODE"), QStringLiteral("QV"));
    globalconst().set(QStringLiteral("DEV_ENV"), true);
    globalconst().set(QStringLiteral("QV_DEV_SERVER"), server.baseUrl());
    globalconst().set(QStringLiteral("CURRENT_USER_USERID"), id);
    globalconst().set(QStringLiteral("CURRENT_USER"),
                      QVariantMap{{QStringLiteral("id"), id},
                                  {QStringLiteral("username"), username},
                                  {QStringLiteral("meetingid"), meetingid},
                                  {QStringLiteral("utel"), utel},
                                  {QStringLiteral("password"), QString()}});
}

// What a modal box said, and how it was answered.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the next modal message box as soon as it runs its loop: records it
// and presses `answer`. Polls through the event loop, so no fixed wait.
class BoxAnswerer final {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    [[nodiscard]] bool answered() const { return m_count > 0; }
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] const SeenBox &seen() const { return m_seen; }
    // Every box answered, oldest first.
    [[nodiscard]] QStringList texts() const { return m_texts; }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        m_seen = {box->windowTitle(), box->text(), box->icon(), QMessageBox::NoButton};
        if (QAbstractButton *def = box->defaultButton())
            m_seen.defaultButton = box->standardButton(def);
        ++m_count;
        m_texts << m_seen.text;
        if (QAbstractButton *b = box->button(m_answer))
            b->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    SeenBox m_seen;
    QStringList m_texts;
    int m_count = 0;
};

// The newest visible top-level window of type T, made after the call began.
template <typename T> T *topLevel()
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found = t;
    }
    return found;
}

// Saves a picture of the widget when QV_GRAB_DIR names a folder (for looking
// at the windows); does nothing otherwise.
inline void grabIfAsked(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("QV_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // pending layouts and shows first
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}
