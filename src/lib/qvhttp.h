#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "lib/failurekind.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QIODevice;

// Header names and values in the order they are sent. Names are compared
// without regard to letter case when one list is laid over another.
using HttpHeaders = QList<QPair<QString, QString>>;

// The raw answer of get, put and delete_: status, the headers of the final
// response in the order received, and the (decompressed) body.
struct HttpResponse {
    long status = 0;
    HttpHeaders headers;
    QByteArray body;

    // Value of the last header with that name (any letter case), or a null QString.
    [[nodiscard]] QString header(const QString &name) const;
};

// A map sent by post as an application/x-www-form-urlencoded form.
struct HttpForm {
    QList<QPair<QString, QString>> fields;
};

// One file part of post_file.
struct HttpFilePart {
    QString fileName;
    QByteArray data;
    QString contentType = QStringLiteral("application/octet-stream");
};
// Field name -> file part, in the order sent.
using HttpFileMap = QList<QPair<QString, HttpFilePart>>;

// Time limits of every request. Ordinary calls have a total limit; file
// transfers (get_file, get_pic, post_file) may take as long as bytes keep
// moving and fail when none moves for `stall`. Reaching a limit fails the call
// like any other transport failure.
struct QvHttpLimits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};
    std::chrono::seconds stall{30};
};

// Every failure of an operation: the server cannot be reached, TLS fails, the
// transfer is cut or times out, the URL or its query cannot be sent, a header
// holds a line break, an answer that must be JSON is not. The text names the
// method and the address without its query, and never carries a body, a
// header value or a cookie.
class PictureStore;

//
// Each carries its kind (failurekind.h): transport (not reached, time limit,
// dropped connection), an answer that is not JSON, an HTTP error status, a
// refusal with a result code, or a request the client would not send. The
// kind chooses what a user is shown (userfailure.h); what() is for the console.
class QvHttpError final : public ClassifiedError
{
public:
    QvHttpError(FailureKind kind, const std::string &what) : ClassifiedError(kind, what) {}

    // An answer with an HTTP error status; what() says what went wrong with it.
    [[nodiscard]] static QvHttpError status(long httpStatus, const std::string &what);
    // An answer whose result code is not 0.
    [[nodiscard]] static QvHttpError refused(const QString &resultCode, const std::string &what);

private:
    QvHttpError(FailureKind kind, const std::string &what, const QString &detail) : ClassifiedError(kind, what, detail)
    {
    }
};

// A streamed transfer given up because its cancel flag was set: a failure of
// its own kind, never taken for a transport failure or a success.
class QvHttpCancelled final : public ClassifiedError
{
public:
    explicit QvHttpCancelled(const std::string &what) : ClassifiedError(FailureKind::Cancelled, what) {}
};

// Progress report and cancel flag of a streamed transfer (post_file_range,
// get_to_device). `progress` is called on the calling thread with the bytes
// of the body moved so far and the whole (0 while unknown); `cancel`, when
// set (from any thread), aborts the request in progress with QvHttpCancelled.
struct HttpTransferControl {
    std::function<void(qint64 done, qint64 total)> progress;
    const std::atomic_bool *cancel = nullptr;

    [[nodiscard]] bool cancelled() const { return cancel && cancel->load(); }
};

// The file part of post_file_range: `length` bytes of the file at `path` from
// `offset`, read as they are sent (never held whole), as the part `name`
// with the file name `fileName`.
struct HttpFileRange {
    QString path;
    qint64 offset = 0;
    qint64 length = 0;
    QString name = QStringLiteral("files");
    QString fileName = QStringLiteral("files");
};

// The one door to the service. Class-level operations, no instance state, no
// cookie kept; a GET may go on a connection kept from an earlier request,
// anything else on a new one. A call blocks until its answer is complete; any thread may call.
//
// URLs: a text beginning with "http" is used as it is; anything else is a
// service path, completed against QV_DEV_SERVER when the registry holds
// DEV_ENV and against QV_SERVER otherwise (leading "/" removed). Plain http is
// refused except to a loopback address and never goes through a proxy (HTTPS
// may use the one of the environment). No redirect is followed. The query is
// re-encoded by my_url_encode before anything is sent.
//
// Headers, in this order: User-Agent (libcurl's own token), Accept-Encoding
// "gzip, deflate", Accept "*/*", Connection "keep-alive", Cookie
// "sessionid=..." when CURRENT_USER_SESSIONID is known, Sid from gen_stid(),
// userid when the development service is in use (DEV_ENV), QV_DEV_SERVER
// begins with "http://127" and CURRENT_USER_USERID is known; then the JSON
// headers (the _json operations except delete_json); then the caller's headers. A later header replaces an earlier one of the same
// name (any case) in its place. The cookie and userid (the caller's included)
// go only to the configured service origin: the scheme, host and port of the
// base address in use.
//
// TLS certificates are always verified, against the system store plus the CA
// file named by the optional registry key QV_CA_BUNDLE.
//
// No operation looks at the status code: an error page comes back like any
// other body. Failures throw QvHttpError; a registry value that is needed and
// missing (PLATFORM_CODE for the request id, the base address) throws
// ConstMissingError. Both derive from std::runtime_error.
class CQvHttp final {
public:
    using Json = nlohmann::ordered_json;

    // Body: the bytes as given (no Content-Type of its own), or a form.
    // Returns the body as text.
    static QString post(const QString &url, const QByteArray &data = {}, const HttpHeaders &headers = {});
    static QString post(const QString &url, const HttpForm &form, const HttpHeaders &headers = {});

    // The map is sent as JSON text (see toJsonText). Returns the parsed answer,
    // or, when the body is not JSON, a JSON string holding the body text, so
    // that a caller reading "result" from it fails.
    static Json post_json(const QString &url, const Json &map, const HttpHeaders &headers = {});
    static Json put_json(const QString &url, const Json &map, const HttpHeaders &headers = {});
    // No JSON headers; the map (when not null) is sent as JSON text.
    static Json delete_json(const QString &url, const Json &map = nullptr, const HttpHeaders &headers = {});

    // multipart/form-data: one text field per member of `data` (numbers in
    // decimal, null members left out), then the file part: `fileStream` as the
    // field "files" (file name "files") when given, else each entry of `files`.
    // An answer that is not JSON fails the operation.
    static Json post_file(const QString &url, const Json &data, const std::optional<QByteArray> &fileStream,
                          const HttpHeaders &headers = {}, const HttpFileMap &files = {});

    // multipart/form-data as post_file, with the file part read from a byte
    // range of a file while it is sent; without a range only the fields go.
    // Returns the raw answer (status, headers, body): the caller decides what
    // a refusal is. A file that cannot be read fails with QvHttpError.
    static HttpResponse post_file_range(const QString &url, const Json &data, const std::optional<HttpFileRange> &range,
                                        const HttpHeaders &headers = {}, const HttpTransferControl &control = {});
    // The same with text fields in the order given (a name may repeat) and
    // any number of file parts after them, each read from its byte range.
    static HttpResponse post_file_ranges(const QString &url, const HttpForm &fields, const QList<HttpFileRange> &ranges,
                                         const HttpHeaders &headers = {}, const HttpTransferControl &control = {});

    // GET whose body is written into `sink` as it arrives (never held whole);
    // the answer's body stays empty. Whatever the status, the body goes to the
    // sink: the caller checks the status. A sink that refuses a write fails
    // the call with QvHttpError.
    static HttpResponse get_to_device(const QString &url, QIODevice &sink, const HttpHeaders &headers = {},
                                      const HttpTransferControl &control = {});

    // DELETE (named delete_ because delete is a C++ keyword); the body when given.
    static HttpResponse delete_(const QString &url, const std::optional<QByteArray> &data = std::nullopt,
                                const HttpHeaders &headers = {});
    static HttpResponse put(const QString &url, const QByteArray &data, const HttpHeaders &headers = {});
    static HttpResponse get(const QString &url, const HttpHeaders &headers = {});

    // An answer that is not JSON fails the operation.
    static Json get_json(const QString &url, const HttpHeaders &headers = {});
    // The body bytes.
    static QByteArray get_file(const QString &url, const HttpHeaders &headers = {});
    // The body bytes, from the picture cache when it holds this address. Only
    // this operation reads or fills the cache. Without an installed cache it
    // behaves like get_file.
    static QByteArray get_pic(const QString &url, const HttpHeaders &headers = {});

    // Installs the picture cache over the store (start-up passes the model's
    // SQLite store); a null store removes the cache.
    static void init_cache(std::unique_ptr<PictureStore> store);

    // The query re-encoding: key=value pairs in form encoding, repeated keys
    // keep their first place and last value, an empty query is dropped, text
    // after a second "?" is dropped. A piece without exactly one "=" throws
    // QvHttpError.
    static QString my_url_encode(const QString &url);

    // --- helpers shared with the service clients and tests ---

    // Base address in use: QV_DEV_SERVER when DEV_ENV is present, else QV_SERVER.
    [[nodiscard]] static QString serviceBase();
    // A text starting with "http" unchanged, else serviceBase() + path without leading "/".
    [[nodiscard]] static QString completeUrl(const QString &url);
    // Whether a full URL has the scheme, host and port of serviceBase().
    [[nodiscard]] static bool isServiceOrigin(const QString &fullUrl);
    // The headers a request to fullUrl carries (a new Sid each call).
    [[nodiscard]] static HttpHeaders requestHeaders(const QString &fullUrl, bool jsonHeaders,
                                                    const HttpHeaders &callerHeaders = {});
    // `base` with each header of `overlay` replacing the one of the same name
    // (any case) in its place, or appended.
    [[nodiscard]] static HttpHeaders overlayHeaders(HttpHeaders base, const HttpHeaders &overlay);
    // libcurl's own product token, "libcurl/x.y.z".
    [[nodiscard]] static QString userAgent();

    static void setLimits(const QvHttpLimits &limits);
    [[nodiscard]] static QvHttpLimits limits();
};
