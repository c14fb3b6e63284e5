/*
 * Runs the development server as a child process and drives it over HTTP or HTTPS on the loopback
 * address. start() launches it on a port of its own choosing and learns that port from its output;
 * stop() ends it. The other server methods go through call(), which blocks on one curl request to
 * a path under _dev/ or one the test names, and succeeds only if the server runs and reports
 * result 0. The log, upload and record readers turn the JSON answer into entries and give an empty
 * list on failure, just as when there is nothing to report.
 */
#include "devserver.h"
#include "portline.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>

#include <curl/curl.h>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr long kCallTimeoutMs = 15000;

// curl treats a return value other than the number of bytes offered as a write error and aborts
// the transfer, so the full size is returned.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, static_cast<int>(size * count));
    return size * count;
}

} // namespace

QByteArray RequestLogEntry::path() const
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// Splits at the first question mark only: for "/a?x=1?y", path() gives "/a" and this gives
// "x=1?y". A target without one has an empty query.
QByteArray RequestLogEntry::query() const
{
    const int q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

// The first match wins when a header is repeated. A missing header and an empty one both give an
// empty array; headerCount() tells them apart.
QByteArray RequestLogEntry::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

int RequestLogEntry::headerCount(const QByteArray &name) const
{
    int n = 0;
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            ++n;
    }
    return n;
}

QList<QByteArray> RequestLogEntry::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first);
    return names;
}

// A body that is not JSON, or whose top level is not an object, gives an empty object.
QJsonObject RequestLogEntry::jsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

DevServer::DevServer() = default;

DevServer::~DevServer()
{
    stop();
}

bool DevServer::start(const Options &options)
{
    stop();
    m_error.clear();
    m_https = options.https;
    m_storePath = options.storePath;
    // Without a given path the store lives in a fresh temporary folder. stop() keeps that folder,
    // so a later start() given the old storePath() finds the same file again.
    if (m_storePath.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("cannot make a temporary folder");
            return false;
        }
        m_storePath = m_dir->filePath(QStringLiteral("store.db"));
    }
    QStringList args{QStringLiteral("--db"), storePath(), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--exit-on-stdin-eof")};
    if (options.https) {
        const QDir certs(QStringLiteral(QV_TEST_CERT_DIR));
        args << QStringLiteral("--https") << QStringLiteral("--cert") << certs.filePath(QStringLiteral("server.pem"))
             << QStringLiteral("--key") << certs.filePath(QStringLiteral("server.key"));
    }
    if (!options.minCversion.isEmpty())
        args << QStringLiteral("--min-cversion") << options.minCversion;
    args << options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // The child's error output goes straight to the test's own, while its standard output stays
    // readable for the port line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(QV_DEVSERVER_PATH), args);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("qvdevserver did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // Two limits apply: kStartTimeoutMs covers the launch of the process, options.startTimeoutMs
    // the wait for its port line.
    const quint16 port = waitForPortLine(*m_process, QDeadlineTimer(options.startTimeoutMs),
                                         QStringLiteral("qvdevserver"), m_error);
    if (port == 0) {
        stop();
        return false;
    }
    m_port = port;
    return true;
}

void DevServer::stop()
{
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning) {
            // Both the end of input and terminate() ask the child to exit; kill() is the last
            // resort after 10 seconds. m_error is left alone, so a failed start() can still report
            // its reason.
            m_process->closeWriteChannel();
            m_process->terminate();
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    m_port = 0;
}

bool DevServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running && m_port != 0;
}

QString DevServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/").arg(m_https ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

QString DevServer::storePath() const
{
    return m_storePath;
}

QString DevServer::caFile()
{
    return QDir(QStringLiteral(QV_TEST_CERT_DIR)).filePath(QStringLiteral("ca.pem"));
}

bool DevServer::call(const char *method, const QString &path, const QByteArray &body, QByteArray *answer)
{
    if (!isRunning())
        return false;
    CURL *curl = curl_easy_init();
    if (!curl)
        return false;
    const QByteArray url = (baseUrl() + path).toUtf8();
    const QByteArray ca = caFile().toUtf8();
    QByteArray out;
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Names the method outright, since setting POSTFIELDS below would otherwise make the request a
    // POST, even for PUT.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kCallTimeoutMs);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    // Makes curl check the server's certificate against the test CA.
    if (m_https)
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!body.isEmpty()) {
        // curl does not copy this data, so body must stay alive until curl_easy_perform() returns.
        // The explicit size lets it hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Filled even when the request fails, so a caller can look at an error answer; the early
    // returns above leave it untouched.
    if (answer)
        *answer = out;
    // A missing or non-numeric "result" reads as -1 and so counts as failure, even with status
    // 200.
    return rc == CURLE_OK && status == 200 && QJsonDocument::fromJson(out).object().value(QLatin1String("result")).toInt(-1) == 0;
}

QList<RequestLogEntry> DevServer::requestLog(const QByteArray &pathPrefix)
{
    QByteArray answer;
    QList<RequestLogEntry> entries;
    if (!call("GET", QStringLiteral("_dev/log"), QByteArray(), &answer))
        return entries;
    const QJsonArray list = QJsonDocument::fromJson(answer).object().value(QLatin1String("entries")).toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        RequestLogEntry e;
        e.method = o.value(QLatin1String("method")).toString().toUtf8();
        e.target = o.value(QLatin1String("target")).toString().toUtf8();
        for (const QJsonValue &h : o.value(QLatin1String("headers")).toArray()) {
            const QJsonArray pair = h.toArray();
            e.headers.append({pair.at(0).toString().toUtf8(), pair.at(1).toString().toUtf8()});
        }
        // Bodies travel as Base64 inside the JSON, so bytes that are not text arrive unchanged.
        e.body = QByteArray::fromBase64(o.value(QLatin1String("body_base64")).toString().toLatin1());
        // The query is left out of the comparison, and the match is by plain prefix: "/a" also
        // lets "/ab" through.
        if (pathPrefix.isEmpty() || e.path().startsWith(pathPrefix))
            entries.append(e);
    }
    return entries;
}

bool DevServer::clearLog()
{
    return call("DELETE", QStringLiteral("_dev/log"), QByteArray(), nullptr);
}

bool DevServer::setFault(const QString &path, const DevServerFault &fault)
{
    QJsonObject o{{QStringLiteral("path"), path},
                  {QStringLiteral("delay_ms"), fault.delayMs},
                  {QStringLiteral("status"), fault.httpStatus},
                  {QStringLiteral("drop"), fault.drop},
                  {QStringLiteral("times"), fault.times},
                  {QStringLiteral("after"), fault.after},
                  {QStringLiteral("cut_after"), double(fault.cutAfter)}};
    // As Base64: an answer the test wants may be bytes that are no UTF-8 text.
    if (!fault.body.isEmpty())
        o.insert(QStringLiteral("body_base64"), QString::fromLatin1(fault.body.toBase64()));
    // Tests whether a result was given, not its value, so an explicit 0 is still sent.
    if (fault.result)
        o.insert(QStringLiteral("result"), *fault.result);
    return call("PUT", QStringLiteral("_dev/faults"), QJsonDocument(o).toJson(QJsonDocument::Compact), nullptr);
}

bool DevServer::clearFaults()
{
    return call("DELETE", QStringLiteral("_dev/faults"), QByteArray(), nullptr);
}

QJsonArray DevServer::records(const QString &resource)
{
    QByteArray answer;
    if (!call("GET", QStringLiteral("_dev/records/") + resource, QByteArray(), &answer))
        return QJsonArray();
    return QJsonDocument::fromJson(answer).object().value(QLatin1String("data")).toArray();
}

// An empty prefix matches every entry, because startsWith() is true for an empty string.
QJsonArray DevServer::uploads(const QString &pathPrefix)
{
    QByteArray answer;
    if (!call("GET", QStringLiteral("_dev/uploads"), QByteArray(), &answer))
        return QJsonArray();
    QJsonArray matching;
    for (const QJsonValue entry : QJsonDocument::fromJson(answer).object().value(QLatin1String("entries")).toArray()) {
        if (entry.toObject().value(QLatin1String("path")).toString().startsWith(pathPrefix))
            matching.append(entry);
    }
    return matching;
}

bool DevServer::clearUploads()
{
    return call("DELETE", QStringLiteral("_dev/uploads"), QByteArray(), nullptr);
}

// Opens call() to tests for other paths, with the same rule: an answer whose "result" is not 0
// gives false, though its body still reaches `answer`.
bool DevServer::hook(const char *method, const QString &path, const QByteArray &body, QByteArray *answer)
{
    return call(method, path, body, answer);
}

// The id and owner are sent even when empty, beside the record and not inside it.
bool DevServer::putRecord(const QString &resource, const QJsonObject &record, const QString &owner, const QString &id)
{
    const QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("owner"), owner}, {QStringLiteral("record"), record}};
    return call("PUT", QStringLiteral("_dev/records/") + resource, QJsonDocument(o).toJson(QJsonDocument::Compact),
                nullptr);
}
