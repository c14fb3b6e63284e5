#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CMain;
class InstanceChannel;

// The client running on an installation takes over later starts there: they
// hand their command line over the instance channel in data/, and it brings
// its window forward and, for a join link or "--join NUMBER", opens the join
// dialog with the number in the main window. Before sign-in the number waits
// until the main window shows. The same goes for this start's own join
// number, which the command line left in the registry.
class RunningClient final : public QObject
{
    Q_OBJECT
public:
    // How long a later start waits for the running client's answer.
    static constexpr int kAnswerTimeoutMs = 2000;

    // Listens in the installation's data folder (the caller holds the
    // instance lock) and watches for the main window.
    explicit RunningClient(QObject *parent = nullptr);
    ~RunningClient() override;

    [[nodiscard]] bool isListening() const;
    // The meeting number waiting for the main window, or empty.
    [[nodiscard]] QString pendingJoin() const { return m_pending; }

    // A later start's command line.
    void takeOver(const QStringList &args);
    // The join dialog with `meetingNumber`, now when the main window shows,
    // otherwise once it does.
    void requestJoin(const QString &meetingNumber);

    // A later start while a client runs here: hands `args` over and returns
    // 0; when the running client does not answer within kAnswerTimeoutMs,
    // tells the user the client is already running and returns 1. Needs the
    // application object.
    [[nodiscard]] static int startAgain(const QStringList &args);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void joinIn(CMain *main);

    InstanceChannel *m_channel = nullptr;
    QString m_pending;
};
