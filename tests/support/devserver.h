#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// One request as the development service received it.
struct RequestLogEntry
{
    QByteArray method;
    QByteArray target; // exactly as sent: path and encoded query
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    // The target without its query.
    [[nodiscard]] QByteArray path() const;
    // The raw query (after "?"), or empty.
    [[nodiscard]] QByteArray query() const;
    // The first header of that name, compared without regard to case; a null
    // QByteArray when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] int headerCount(const QByteArray &name) const;
    [[nodiscard]] QList<QByteArray> headerNames() const;
    // The body parsed as a JSON object (empty when it is not one).
    [[nodiscard]] QJsonObject jsonBody() const;
};

// What the service does to requests under a path prefix (see setFault).
struct DevServerFault
{
    int delayMs = 0; // wait first
    int httpStatus = 0; // answer with this HTTP status (normal body)
    QByteArray body; // answer this text instead of JSON (when not empty)
    bool drop = false; // close the connection without answering
    std::optional<int> result; // answer {"result": n, "data": [], …}
    int times = 0; // only for the next n requests (0: until cleared)
    int after = 0; // let the first n matching requests pass untouched
    qint64 cutAfter = -1; // >= 0: close the connection after this many body bytes
};

// A qvdevserver process with a temporary store, on a free loopback port,
// stopped when this object goes away. Tests and benchmarks start the
// service only through this class.
//
//     DevServer server;
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     … point the client at server.baseUrl() …
//     const auto log = server.requestLog();
//
// The store is seeded with the demo account (kDemoUtel / kDemoPassword,
// user 10001 with meeting number 8001000001; users 10002 to 10004 host open
// meetings 8001000002 (password 246810), 8001000003 and 8001000004).
class DevServer final
{
public:
    struct Options
    {
        bool https = false; // serve HTTPS with the test CA's server certificate
        QString minCversion; // --min-cversion
        QStringList extraArguments;
        // A store that outlives the server (kept between starts, as the
        // benchmark's large account is); empty: a new temporary one.
        QString storePath;
        // How long start() waits for the PORT line; generating a large
        // account on first start takes minutes.
        int startTimeoutMs = 60000;
    };

    static constexpr const char *kDemoUtel = "13800000000";
    static constexpr const char *kDemoPassword = "demo1234";
    static constexpr const char *kDemoUserId = "10001";
    static constexpr const char *kDemoMeetingId = "8001000001";
    static constexpr const char *kRandomCode = "123456";

    DevServer();
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Starts the process and waits for its PORT line. False (see
    // errorString()) when it does not come up.
    [[nodiscard]] bool start(const Options &options);
    [[nodiscard]] bool start() { return start(Options()); }
    void stop();

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/" (or https://), ending in "/".
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] QString storePath() const;
    // The test CA (PEM) that signs the HTTPS certificate; trust it in clients.
    [[nodiscard]] static QString caFile();

    // The request log (test hooks are never in it), optionally only entries
    // whose path starts with `pathPrefix`.
    [[nodiscard]] QList<RequestLogEntry> requestLog(const QByteArray &pathPrefix = QByteArray());
    bool clearLog();

    // Path prefix of the path without query, such as "/sso/v1/users/login";
    // the longest matching prefix applies. Replaces a fault of the same path.
    bool setFault(const QString &path, const DevServerFault &fault);
    bool clearFaults();

    // Records of a generic resource of the store ("reservations",
    // "conferences", "conflogs", "authentications", "cversions" …), and
    // storing one (for example a newer client version).
    [[nodiscard]] QJsonArray records(const QString &resource);
    bool putRecord(const QString &resource, const QJsonObject &record, const QString &owner = QString(),
                   const QString &id = QString());

    // What each multipart request carried, as the service parsed it (optionally
    // only requests whose path starts with `pathPrefix`), oldest first: objects
    // with "method", "path", "content_range", "fields" ([name, value] pairs),
    // "parts" ({"name", "filename", "length", "md5"}).
    [[nodiscard]] QJsonArray uploads(const QString &pathPrefix = QString());
    bool clearUploads();

    // Any other test hook of the service ("_dev/…"): true when it answered
    // 200 with result 0; `answer` receives the body.
    bool hook(const char *method, const QString &path, const QByteArray &body = QByteArray(),
              QByteArray *answer = nullptr);

private:
    bool call(const char *method, const QString &path, const QByteArray &body, QByteArray *answer);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    bool m_https = false;
    QString m_storePath;
    QString m_error;
};
