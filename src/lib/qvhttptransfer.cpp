#include "lib/qvhttptransfer.h"
#include "lib/curlcalls.h"

#include "base/globalconst.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttpdeadline.h"

#include <QFile>
#include <QIODevice>


#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace qvhttp_detail {

[[noreturn]] void fail(FailureKind kind, const char *method, const QString &address, const QString &reason)
{
    throw QvHttpError(kind, QStringLiteral("%1 %2: %3").arg(QLatin1String(method), address, reason).toStdString());
}

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Field names and file names inside Content-Disposition: a quote or a line
// break would end the parameter or the header, and a backslash would escape the
// closing quote for a reader of quoted strings, so they go percent-encoded.
QByteArray dispositionValue(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\\')
            out += "%5C";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QByteArray fieldText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QByteArray::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return QByteArray::fromStdString(value.dump());
    default:
        return toJsonText(value);
    }
}

// Connections are kept between requests so that a series of requests to the
// service (sign-in, synchronisation, the main window's calls) does not open a
// TCP and TLS connection each. libcurl keeps a finished connection in the
// connection cache of the easy handle that made it; finished handles wait in
// this pool for the next request. A handle is only ever used by one thread at
// a time, so requests may come from any thread. Names and TLS sessions are
// shared by every handle through one share object, under its locks; the
// connections themselves are not (a connection cache shared between threads
// is not safe in the libcurl we build against).
class HandlePool final {
public:
    static HandlePool &instance()
    {
        // Never destroyed: requests may still finish while the process exits.
        static HandlePool *pool = new HandlePool;
        return *pool;
    }

    CURL *take()
    {
        {
            const std::lock_guard<std::mutex> lock(m_guard);
            if (!m_idle.empty()) {
                CURL *h = m_idle.back();
                m_idle.pop_back();
                return h;
            }
        }
        return fresh();
    }

    // A new handle, with no connection yet.
    CURL *fresh()
    {
        CURL *h = curlCalls().easy_init();
        if (h && m_share)
            curlCalls().easy_setopt(h, CURLOPT_SHARE, m_share);
        return h;
    }

    // The options go back to their defaults; the connection stays.
    void give(CURL *h)
    {
        curlCalls().easy_reset(h);
        if (m_share)
            curlCalls().easy_setopt(h, CURLOPT_SHARE, m_share);
        {
            const std::lock_guard<std::mutex> lock(m_guard);
            if (m_idle.size() < kMaxIdle) {
                m_idle.push_back(h);
                return;
            }
        }
        curlCalls().easy_cleanup(h);
    }

private:
    // The main thread, the sign-in or synchronisation thread and a worker or
    // two send at once; a handle beyond those is closed with its connection,
    // so that idle connections never tie up many of the service's workers.
    static constexpr std::size_t kMaxIdle = 4;

    HandlePool()
        : m_share(curlCalls().share_init())
    {
        if (!m_share)
            return;
        curlCalls().share_setopt(m_share, CURLSHOPT_LOCKFUNC, &HandlePool::lockShare);
        curlCalls().share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &HandlePool::unlockShare);
        curlCalls().share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curlCalls().share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curlCalls().share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }

    static void lockShare(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<HandlePool *>(user)->m_shareLocks[lockIndex(data)].lock();
    }
    static void unlockShare(CURL *, curl_lock_data data, void *user)
    {
        static_cast<HandlePool *>(user)->m_shareLocks[lockIndex(data)].unlock();
    }
    static std::size_t lockIndex(curl_lock_data data)
    {
        return std::size_t(data) < std::size_t(CURL_LOCK_DATA_LAST) ? std::size_t(data) : 0;
    }

    std::mutex m_guard;
    std::vector<CURL *> m_idle;
    CURLSH *m_share;
    std::mutex m_shareLocks[CURL_LOCK_DATA_LAST];
};

// A handle for one request: one of the pool, handed back when the request
// ends, or one of its own, closed with its connection then.
struct PooledHandle {
    const bool ofItsOwn;
    CURL *const h;
    explicit PooledHandle(bool own)
        : ofItsOwn(own), h(own ? HandlePool::instance().fresh() : HandlePool::instance().take())
    {
    }
    PooledHandle(const PooledHandle &) = delete;
    PooledHandle &operator=(const PooledHandle &) = delete;
    ~PooledHandle()
    {
        if (h && ofItsOwn)
            curlCalls().easy_cleanup(h);
        else if (h)
            HandlePool::instance().give(h);
    }
};
struct CurlMimeDeleter {
    void operator()(curl_mime *m) const { curlCalls().mime_free(m); }
};

struct Received {
    HttpResponse response;
    QIODevice *sink = nullptr;
    bool sinkFailed = false;
    CURL *handle = nullptr;
    bool sized = false;
};

const QString kPastDeadline = QStringLiteral("the time limit of the operation has passed");

// Room after the body for parsers that read a little past the end of their
// input (simdjson's padding is 64 bytes), so that they need no copy.
constexpr qint64 kBodySlack = 64;
// A length announced beyond this is not believed for the reservation; the
// body then grows as it comes.
constexpr qint64 kMaxReservation = 512LL * 1024 * 1024;

// Reserves the whole body at once when the answer names its length, instead
// of growing (and copying) it step by step.
void sizeBody(Received &received)
{
    received.sized = true;
    curl_off_t length = -1;
    if (curlCalls().easy_getinfo(received.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length <= 0
        || length > kMaxReservation)
        return;
    received.response.body.reserve(int(length + kBodySlack));
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *received = static_cast<Received *>(user);
    const size_t n = size * count;
    if (received->sink) {
        if (received->sink->write(data, qint64(n)) != qint64(n)) {
            received->sinkFailed = true;
            return 0; // aborts the transfer
        }
        return n;
    }
    if (!received->sized)
        sizeBody(*received);
    received->response.body.append(data, int(n));
    return n;
}

// A byte range of a file, read while it is sent.
struct RangeSource {
    QFile file;
    qint64 offset = 0;
    qint64 length = 0;
    qint64 position = 0;
    const HttpTransferControl *control = nullptr;
    bool readFailed = false;
};

size_t readRange(char *buffer, size_t size, size_t count, void *user)
{
    auto *source = static_cast<RangeSource *>(user);
    if (source->control && source->control->cancelled())
        return CURL_READFUNC_ABORT;
    const qint64 wanted = std::min<qint64>(qint64(size * count), source->length - source->position);
    if (wanted <= 0)
        return 0;
    if (!source->file.seek(source->offset + source->position)) {
        source->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    const qint64 got = source->file.read(buffer, wanted);
    if (got <= 0) {
        // The file shrank or cannot be read: never send fewer bytes than announced.
        source->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    source->position += got;
    return size_t(got);
}

int seekRange(void *user, curl_off_t offset, int origin)
{
    auto *source = static_cast<RangeSource *>(user);
    if (origin != SEEK_SET || offset < 0 || offset > source->length)
        return CURL_SEEKFUNC_FAIL;
    source->position = offset;
    return CURL_SEEKFUNC_OK;
}

struct ProgressState {
    const HttpTransferControl *control = nullptr;
    bool download = false;
};

int onProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *state = static_cast<ProgressState *>(user);
    if (state->control->cancelled())
        return 1;
    if (state->control->progress) {
        try {
            if (state->download)
                state->control->progress(qint64(dlnow), qint64(dltotal));
            else
                state->control->progress(qint64(ulnow), qint64(ultotal));
        } catch (...) {
            // A reporter that throws must not unwind through libcurl.
        }
    }
    return state->control->cancelled() ? 1 : 0;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *received = static_cast<Received *>(user);
    const QByteArray line = QByteArray(data, int(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response begins (after "100 Continue", for instance): keep the last one only.
        received->response.headers.clear();
        received->sized = false;
    } else if (const int colon = line.indexOf(':'); colon > 0) {
        received->response.headers.append(
            {QString::fromLatin1(line.left(colon).trimmed()), QString::fromUtf8(line.mid(colon + 1).trimmed())});
    }
    return size * count;
}

struct PartSource {
    const QByteArray *data = nullptr;
    curl_off_t position = 0;
};

size_t readPart(char *buffer, size_t size, size_t count, void *user)
{
    auto *source = static_cast<PartSource *>(user);
    const curl_off_t left = curl_off_t(source->data->size()) - source->position;
    const size_t n = std::min<size_t>(size * count, size_t(std::max<curl_off_t>(left, 0)));
    memcpy(buffer, source->data->constData() + source->position, n);
    source->position += curl_off_t(n);
    return n;
}

int seekPart(void *user, curl_off_t offset, int origin)
{
    auto *source = static_cast<PartSource *>(user);
    if (origin != SEEK_SET || offset < 0 || offset > curl_off_t(source->data->size()))
        return CURL_SEEKFUNC_FAIL;
    source->position = offset;
    return CURL_SEEKFUNC_OK;
}

curl_slist *dispositionHeader(const QString &name, const QString *fileName)
{
    QByteArray disposition = "Content-Disposition: form-data; name=\"" + dispositionValue(name) + '"';
    if (fileName)
        disposition += "; filename=\"" + dispositionValue(*fileName) + '"';
    return curlCalls().slist_append(nullptr, disposition.constData());
}

// Owns a libcurl header list.
struct HeaderLines {
    curl_slist *list = nullptr;
    HeaderLines() = default;
    HeaderLines(const HeaderLines &) = delete;
    HeaderLines &operator=(const HeaderLines &) = delete;
    ~HeaderLines() { curlCalls().slist_free_all(list); }
    bool add(const QByteArray &line)
    {
        curl_slist *grown = curlCalls().slist_append(list, line.constData());
        if (grown)
            list = grown;
        return grown != nullptr;
    }
};

} // namespace

HttpResponse perform(const Outgoing &request, const Prepared &prepared)
{
    // libcurl is opened with the first request; a library that cannot be
    // opened fails the request with the loader's reason.
    const CurlCalls *library = nullptr;
    try {
        library = &curlCalls();
    } catch (const std::runtime_error &e) {
        fail(FailureKind::Other, request.method, prepared.address, QString::fromUtf8(e.what()));
    }
    const CurlCalls &curl = *library;
    // Handed back to the pool, its options reset, when this function returns
    // or throws; nothing reads those options in between. A download into a
    // device asks for a larger receive buffer, which a handle that has made
    // requests before does not reliably take: it gets a handle of its own
    // (and so a connection of its own, which costs little beside its length).
    PooledHandle pooled(request.sink != nullptr);
    if (!pooled.h)
        fail(FailureKind::Other, request.method, prepared.address, QStringLiteral("no HTTP session can be made"));
    CURL *h = pooled.h;

    char errorText[CURL_ERROR_SIZE] = {};
    Received received;
    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl.easy_setopt(h, CURLOPT_URL, prepared.wire.constData());
    // The path goes as written: ids are whole segments, and a library that
    // resolved "." and ".." in it would send a request to another resource.
    curl.easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Decodes gzip and deflate answers; the header itself is ours, in its place.
    curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // A proxy from the environment would carry the cookie and the user id in
    // clear text to wherever it points. HTTPS may use it: TLS stays end to end
    // and the certificate is still checked against the service's name.
    if (prepared.plainHttp)
        curl.easy_setopt(h, CURLOPT_PROXY, "");
    // libcurl sends a request once more, on a new connection, when a kept one
    // turns out closed before any byte of the answer came. That is harmless
    // for a GET, which changes nothing, but would make a sign-in, an upload or
    // a change twice: anything else always goes on a connection of its own
    // (which then stays for the GETs after it), so it is sent exactly once.
    if (qstrcmp(request.method, "GET") != 0)
        curl.easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    // One kept connection per handle: the re-send of a GET goes on a new
    // connection, never on a second kept one that could be closed too, so a
    // GET reaches the service twice at most.
    curl.easy_setopt(h, CURLOPT_MAXCONNECTS, 1L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    QByteArray caBundle;
    if (globalconst().has(QStringLiteral("QV_CA_BUNDLE"))) {
        caBundle = globalconst().text(QStringLiteral("QV_CA_BUNDLE")).toLocal8Bit();
        // Read in addition to the system's certificate folder, which stays in use.
        if (!caBundle.isEmpty())
            curl.easy_setopt(h, CURLOPT_CAINFO, caBundle.constData());
    }

    const QvHttpLimits limits = CQvHttp::limits();
    // Taken before the time left is read, so that the time this request has
    // run is never less than libcurl's own count of it.
    const auto started = QvHttpDeadline::Clock::now();
    const auto left = QvHttpDeadline::remaining();
    if (left && left->count() <= 0) {
        QvHttpDeadline::noteReached();
        fail(FailureKind::Transport, request.method, prepared.address, kPastDeadline);
    }
    curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect.count()));
    if (request.transfer == Transfer::File) {
        curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(std::max<std::chrono::seconds::rep>(limits.stall.count(), 1)));
        if (left)
            curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left->count()));
    } else {
        curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left ? std::min(*left, limits.total).count() : limits.total.count()));
    }

    received.sink = request.sink;
    received.handle = h;
    // Large bodies going to a device arrive in fewer, larger pieces.
    if (request.sink)
        curl.easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024L);
    ProgressState progress{request.control, request.sink != nullptr};
    if (request.control) {
        curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl.easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
    }
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl.easy_setopt(h, CURLOPT_HEADERDATA, &received);

    // Header lines, in our order. An empty value needs libcurl's "Name;" form.
    HeaderLines headerList;
    const auto addLine = [&](const QByteArray &line) {
        if (!headerList.add(line))
            fail(FailureKind::Other, request.method, prepared.address, QStringLiteral("out of memory"));
    };
    bool hasContentType = false;
    for (const auto &[name, value] : prepared.headers) {
        if (sameName(name, QStringLiteral("Content-Type"))) {
            // libcurl writes the multipart type with its boundary itself.
            if (request.multipart)
                continue;
            hasContentType = true;
        }
        addLine(value.isEmpty() ? name.toLatin1() + ';' : name.toLatin1() + ": " + value.toUtf8());
    }
    // Bytes sent as given carry no type of their own (libcurl would call them a form).
    if (request.body && !request.formBody && !hasContentType)
        addLine("Content-Type:");
    addLine("Expect:");
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headerList.list);

    const QByteArray method(request.method);
    std::unique_ptr<curl_mime, CurlMimeDeleter> mime;
    std::vector<std::unique_ptr<PartSource>> sources;
    std::vector<std::unique_ptr<RangeSource>> ranges;
    if (request.multipart) {
        mime.reset(curl.mime_init(h));
        const auto addText = [&](const QString &name, const QByteArray &text) {
            curl_mimepart *part = curl.mime_addpart(mime.get());
            curl.mime_headers(part, dispositionHeader(name, nullptr), 1);
            curl.mime_data(part, text.constData(), size_t(text.size()));
        };
        const auto addFile = [&](const QString &name, const QString &fileName, const QByteArray &data,
                                 const QString &type) {
            curl_mimepart *part = curl.mime_addpart(mime.get());
            curl.mime_headers(part, dispositionHeader(name, &fileName), 1);
            curl.mime_type(part, type.isEmpty() ? "application/octet-stream" : type.toLatin1().constData());
            sources.push_back(std::make_unique<PartSource>(PartSource{&data, 0}));
            curl.mime_data_cb(part, curl_off_t(data.size()), readPart, seekPart, nullptr, sources.back().get());
        };
        if (request.fields.is_object()) {
            for (const auto &member : request.fields.items()) {
                if (!member.value().is_null())
                    addText(fromStd(member.key()), fieldText(member.value()));
            }
        }
        for (const auto &[name, text] : request.formFields.fields)
            addText(name, text.toUtf8());
        for (const HttpFileRange &wanted : request.fileRanges) {
            auto range = std::make_unique<RangeSource>();
            range->file.setFileName(wanted.path);
            range->offset = wanted.offset;
            range->length = wanted.length;
            range->control = request.control;
            if (wanted.offset < 0 || wanted.length < 0 || !range->file.open(QIODevice::ReadOnly)
                || wanted.offset + wanted.length > range->file.size())
                fail(FailureKind::Other, request.method, prepared.address,
                     QStringLiteral("the file part cannot be read"));
            curl_mimepart *part = curl.mime_addpart(mime.get());
            curl.mime_headers(part, dispositionHeader(wanted.name, &wanted.fileName), 1);
            curl.mime_type(part, "application/octet-stream");
            curl.mime_data_cb(part, curl_off_t(wanted.length), readRange, seekRange, nullptr, range.get());
            ranges.push_back(std::move(range));
        }
        if (request.fileStream) {
            addFile(QStringLiteral("files"), QStringLiteral("files"), *request.fileStream, {});
        } else {
            for (const auto &[name, part] : request.files)
                addFile(name, part.fileName, part.data, part.contentType);
        }
        curl.easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (request.body) {
        if (method == "POST")
            curl.easy_setopt(h, CURLOPT_POST, 1L);
        else
            curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
        curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
        curl.easy_setopt(h, CURLOPT_POSTFIELDS, request.body->constData());
    } else if (method == "GET") {
        curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl.easy_setopt(h, CURLOPT_POST, 1L);
        curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        curl.easy_setopt(h, CURLOPT_POSTFIELDS, "");
    } else {
        curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode code = curl.easy_perform(h);
    if (request.control && request.control->cancelled())
        throw QvHttpCancelled(QStringLiteral("%1 %2: cancelled").arg(QLatin1String(request.method), prepared.address).toStdString());
    if (std::any_of(ranges.begin(), ranges.end(), [](const auto &r) { return r->readFailed; }))
        fail(FailureKind::Other, request.method, prepared.address, QStringLiteral("the file part cannot be read"));
    if (received.sinkFailed)
        fail(FailureKind::Other, request.method, prepared.address, QStringLiteral("the answer cannot be written"));
    // Whether the deadline ended the request is judged here, where the limits
    // given are known: the caller's clock may still read a moment before the
    // deadline. When the deadline is nearer than every other limit, a limit
    // reached is the deadline's; otherwise the time the request ran tells,
    // with the millisecond that libcurl's rounding may end it early.
    const auto otherLimit = std::min<std::chrono::milliseconds>(
        limits.connect, request.transfer == Transfer::File ? std::chrono::milliseconds(limits.stall) : limits.total);
    if (code == CURLE_OPERATION_TIMEDOUT && left
        && (*left <= otherLimit
            || QvHttpDeadline::Clock::now() - started + std::chrono::milliseconds(1) >= *left)) {
        QvHttpDeadline::noteReached();
        fail(FailureKind::Transport, request.method, prepared.address, kPastDeadline);
    }
    if (code != CURLE_OK) {
        const QString reason = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl.easy_strerror(code));
        fail(FailureKind::Transport, request.method, prepared.address, reason);
    }
    long status = 0;
    curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    received.response.status = status;
    return std::move(received.response);
}

} // namespace qvhttp_detail
