#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>
#include <utility>

class QWidget;
class MessageBox;

// What the contacts windows share: their style sheet, toasts, the text of an
// outcome, character-safe cuts and work kept off the GUI thread.
namespace contactsui {

// Every window of the contacts forms is styled from resources/styleui.css.
void applyStyle(QWidget *window);

// Shows the shared toast over the anchor's window (or alone when the anchor
// has gone). The toast belongs to no window, so it outlives a pane replaced
// meanwhile.
MessageBox *showToast(const QString &text, QWidget *anchor = nullptr);

// "{0}" of a toast, as a user can act on it: "success" and Chinese texts as
// they are; a result code the service refused with as a sentence naming it;
// no answer at all (the request failed on its way, said on the console) or
// a bare "error" as a failed operation to try again.
[[nodiscard]] QString outcomeText(const std::optional<QString> &value);
// The text with "{0}" replaced by the outcome.
[[nodiscard]] QString withOutcome(const QString &pattern, const std::optional<QString> &value);

// The text when it has at most `limit` characters, otherwise its first `keep`
// characters followed by "...". Characters, not UTF-16 units: a surrogate
// pair is never split.
[[nodiscard]] QString cut(const QString &text, int limit, int keep);
[[nodiscard]] int characterCount(const QString &text);

// Runs work on the thread pool and hands its result to done on the GUI
// thread, only while context lives: a pane or window closed meanwhile is
// skipped.
template <typename T>
void runInBackground(QObject *context, std::function<T()> work, std::function<void(const T &)> done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, done = std::move(done)] {
        const T result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace contactsui
