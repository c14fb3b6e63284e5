#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A qvdevserver on a given store, on a free loopback port.
class DevServerProcess final {
public:
    ~DevServerProcess() { stop(); }
    // Blocks until the server prints its port (generation included).
    bool start(const QString &store, const QStringList &extraArguments);
    void stop();
    [[nodiscard]] QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};
