/*
 * Builds, checks and sends the client's HTTP requests and hands back the answers as text, JSON,
 * raw bytes or a whole response. The operations fill an Outgoing and pass it to send, where
 * prepare completes and encodes the address, refuses what must not go out and assembles the
 * headers before perform does the transfer. Whether the address has the service's own origin
 * decides if session and user headers go along. get_pic calls prepare and perform itself, to put
 * the picture cache between them.
 */
#include "qvhttp.h"

#include "base/globalconst.h"
#include "lib/jsonlimits.h"
#include "lib/jsonwriter.h"
#include "lib/picturecache.h"
#include "lib/curlcalls.h"
#include "lib/qvhttptransfer.h"
#include "lib/timeutil.h"

#include <QHostAddress>


#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace qvhttp_detail;

const QString kSessionIdKey = QStringLiteral("CURRENT_USER_SESSIONID");
const QString kUserIdKey = QStringLiteral("CURRENT_USER_USERID");

std::mutex g_limitsGuard;
QvHttpLimits g_limits;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isFormSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-' || c == '~';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The unsigned parameter matters: as a negative signed char, the byte 0xC3 would index outside
// hex. Here it splits into 0xC and 0x3 and gives "%C3".
void appendPercent(QByteArray &out, unsigned char byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0xf];
}

// Form encoding of the UTF-8 bytes: unreserved characters stay, a space
// becomes "+", everything else "%XX".
QByteArray formEncode(const QString &text)
{
    // "a b&é" becomes "a+b%26%C3%A9". A "%" is encoded as well, so text that is already escaped
    // gets escaped twice.
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isFormSafe(c))
            out += c;
        else if (c == ' ')
            out += '+';
        else
            appendPercent(out, static_cast<unsigned char>(c));
    }
    return out;
}

// Makes a URL sendable without changing what is already well formed: bytes
// that may not stand in a URL (spaces, controls, non-ASCII, quotes, braces …)
// are percent-encoded, and a "%" that starts no escape becomes "%25".
QByteArray requote(const QString &url)
{
    static const QByteArray allowed("!#$&'()*+,/:;=?@[]~-._");
    const QByteArray in = url.toUtf8();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // "%41" passes untouched, while the "%" at the end of "100%" has no two hex digits
            // after it and becomes "%25". Quoting a second time therefore changes nothing.
            if (i + 2 < in.size() && isHexDigit(in[i + 1]) && isHexDigit(in[i + 2]))
                out += c;
            else
                out += "%25";
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || allowed.contains(c)) {
            out += c;
        } else {
            appendPercent(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

// An address fit for error messages: no user info, query or fragment.
QString safeAddress(const QString &url)
{
    QString text = url.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const int schemeEnd = text.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const int authorityStart = schemeEnd + 3;
        int authorityEnd = text.indexOf(QLatin1Char('/'), authorityStart);
        if (authorityEnd < 0)
            authorityEnd = text.size();
        // Searches backwards from the end of the authority, so an "@" in the path does not count:
        // "u:p@host/a@b" after the scheme becomes "host/a@b". Without user info the result lies
        // before authorityStart and nothing is removed.
        const int at = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        if (at >= authorityStart)
            text.remove(authorityStart, at + 1 - authorityStart);
    }
    return text;
}

// Scheme and host are in lower case so that they can be compared exactly. The port is the scheme's
// default when the address writes none, and empty when no default is known.
struct UrlParts {
    QString scheme;
    QString host;
    QString port;
};

// Parsed with libcurl's own parser, so that what we check is what it connects to.
std::optional<UrlParts> parseUrl(const QByteArray &url)
{
    std::unique_ptr<CURLU, decltype(CurlCalls::url_cleanup)> handle(curlCalls().url(), curlCalls().url_cleanup);
    // Unsupported schemes are let through here so that prepare can refuse them with its own
    // message instead of calling the address unparseable.
    if (!handle || curlCalls().url_set(handle.get(), CURLUPART_URL, url.constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which, unsigned flags) -> std::optional<QString> {
        char *value = nullptr;
        if (curlCalls().url_get(handle.get(), which, &value, flags) != CURLUE_OK)
            return std::nullopt;
        // libcurl allocates the text for the caller, so it is copied and then given back through
        // libcurl's own free.
        QString text = QString::fromUtf8(value);
        curlCalls().free(value);
        return text;
    };
    const auto scheme = part(CURLUPART_SCHEME, 0);
    const auto host = part(CURLUPART_HOST, 0);
    // With the default filled in, an https address without a port and one that writes 443 compare
    // as equal in isServiceOrigin.
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host)
        return std::nullopt;
    // A scheme without a known default port has no port unless one is written.
    return UrlParts{scheme->toLower(), host->toLower(), port.value_or(QString())};
}

bool isLoopbackHost(QString host)
{
    if (host == QLatin1String("localhost"))
        return true;
    // libcurl gives an IPv6 host with its brackets, which QHostAddress does not accept.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // QHostAddress parses literal addresses and looks up no names, so a host name other than
    // "localhost" counts as not loopback, wherever it may resolve to.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSendableHeader(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return false;
    // A name has to be visible ASCII without a colon, since the colon is what ends the name in a
    // header line.
    for (const QChar c : name) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char(':'))
            return false;
    }
    // A line break in a value would start another header line, and a zero character would end the
    // text early in a C string. Other characters, and an empty value, are allowed.
    for (const QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return false;
    }
    return true;
}

std::optional<Json> parseJson(const QByteArray &body)
{
    // Has to come before the parse, because deep nesting could exhaust the stack inside the
    // parser.
    if (!jsonlimits::withinLimits(std::string_view(body.constData(), std::size_t(body.size())),
                                  jsonlimits::kMaxAnswerBytes))
        return std::nullopt;
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // which the next check catches.
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// A body that does not parse is returned as a JSON string, so callers who need an object have to
// check the type themselves.
Json jsonOrText(const QByteArray &body)
{
    if (auto parsed = parseJson(body))
        return std::move(*parsed);
    return Json(QString::fromUtf8(body).toStdString());
}

// ---------------------------------------------------------------- requests

Prepared prepare(const Outgoing &request)
{
    Prepared p;
    const QString completed = CQvHttp::completeUrl(request.url);
    // Set before the checks below, because their messages quote it.
    p.address = safeAddress(completed);
    p.fullUrl = CQvHttp::my_url_encode(completed);
    p.wire = requote(p.fullUrl);
    // The checks look at the quoted form of the address. fail must not return, since parts is
    // dereferenced right after this check.
    const auto parts = parseUrl(p.wire);
    if (!parts)
        fail(FailureKind::LocalRefusal, request.method, p.address, QStringLiteral("the address cannot be parsed"));
    if (parts->scheme == QLatin1String("http")) {
        p.plainHttp = true;
        // Over plain http the cookie and the body would be readable on the network, so it may not
        // leave this machine.
        if (!isLoopbackHost(parts->host))
            fail(FailureKind::LocalRefusal, request.method, p.address,
                 QStringLiteral("plain http is only allowed to a loopback address"));
    } else if (parts->scheme != QLatin1String("https")) {
        fail(FailureKind::LocalRefusal, request.method, p.address, QStringLiteral("only http and https can be used"));
    }
    p.headers = CQvHttp::requestHeaders(p.fullUrl, request.jsonHeaders, request.callerHeaders);
    // Checks the final list, so values from the registry and from the caller are covered too.
    for (const auto &header : qAsConst(p.headers)) {
        if (!isSendableHeader(header.first, header.second))
            fail(FailureKind::LocalRefusal, request.method, p.address,
                 QStringLiteral("a header holds characters that cannot be sent"));
    }
    return p;
}

HttpResponse send(const Outgoing &request)
{
    return perform(request, prepare(request));
}

// POST and PUT of a JSON map with the JSON headers; the answer parsed, or the body as a JSON string.
Json sendJsonBody(const char *method, const QString &url, const Json &map, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = method;
    request.url = url;
    request.callerHeaders = headers;
    request.jsonHeaders = true;
    // Built before the request is sent, so a value that cannot be written throws without
    // contacting the server. A null map is sent as the text "null", unlike in delete_json.
    request.body = toJsonText(map);
    return jsonOrText(send(request).body);
}

// An error page in place of the JSON answer is the service failing, which the
// user is told with its status; any other body is an answer that makes no sense.
Json requireJson(const char *method, const QString &url, const HttpResponse &answer)
{
    // The status is looked at only when the body does not parse: an HTML page with 502 throws the
    // status error, the same page with 200 throws InvalidAnswer, and a JSON body is returned with
    // either.
    if (auto parsed = parseJson(answer.body))
        return std::move(*parsed);
    const std::string what = QStringLiteral("%1 %2: the answer is not JSON")
                                 .arg(QLatin1String(method), safeAddress(CQvHttp::completeUrl(url)))
                                 .toStdString();
    if (answer.status >= 400)
        throw QvHttpError::status(answer.status, what);
    throw QvHttpError(FailureKind::InvalidAnswer, what);
}

// A multipart POST carrying the JSON map's members as its first fields.
Outgoing multipartPost(const QString &url, const Json &data, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "POST";
    request.url = url;
    request.callerHeaders = headers;
    request.transfer = Transfer::File;
    request.multipart = true;
    request.fields = data;
    return request;
}

// A multipart POST: the JSON map's members, then the form's fields, then the
// file parts read from their byte ranges while they are sent.
HttpResponse sendRanges(const QString &url, const Json &data, const HttpForm &form, const QList<HttpFileRange> &ranges,
                        const HttpHeaders &headers, const HttpTransferControl &control)
{
    Outgoing request = multipartPost(url, data, headers);
    request.formFields = form;
    request.fileRanges = ranges;
    // Only the address is kept, so the control object has to stay alive until send returns.
    request.control = &control;
    return send(request);
}

QByteArray formBody(const HttpForm &form)
{
    QByteArray out;
    for (const auto &[key, value] : form.fields) {
        // An empty buffer reliably means the first field, because even an empty key and value add
        // "=". Repeated keys are all written, unlike in my_url_encode.
        if (!out.isEmpty())
            out += '&';
        out += formEncode(key) + '=' + formEncode(value);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- helpers

QString HttpResponse::header(const QString &name) const
{
    // Names match regardless of case and the last match wins. A missing header and an empty one
    // both give an empty string.
    QString found;
    for (const auto &[n, v] : headers) {
        if (sameName(n, name))
            found = v;
    }
    return found;
}

QString CQvHttp::serviceBase()
{
    // The mere presence of DEV_ENV selects the development server, whatever its value is.
    const bool dev = globalconst().has(QStringLiteral("DEV_ENV"));
    return globalconst().text(dev ? QStringLiteral("QV_DEV_SERVER") : QStringLiteral("QV_SERVER"));
}

QString CQvHttp::completeUrl(const QString &url)
{
    if (url.startsWith(QLatin1String("http")))
        return url;
    // Strips leading slashes so that "/a/b" and "a/b" give the same address. The join adds no
    // slash, so the base has to end with its own.
    int start = 0;
    while (start < url.size() && url.at(start) == QLatin1Char('/'))
        ++start;
    return serviceBase() + url.mid(start);
}

bool CQvHttp::isServiceOrigin(const QString &fullUrl)
{
    // An address that cannot be parsed on either side makes this false, so requestHeaders then
    // leaves out the session and the user.
    const auto target = parseUrl(requote(fullUrl));
    const auto base = parseUrl(requote(serviceBase()));
    return target && base && target->scheme == base->scheme && target->host == base->host
        && target->port == base->port;
}

HttpHeaders CQvHttp::overlayHeaders(HttpHeaders base, const HttpHeaders &overlay)
{
    // A match is replaced in place and a new name goes to the end. Appended headers are searched
    // too, so when the overlay repeats a name its last value remains.
    for (const auto &header : overlay) {
        bool replaced = false;
        for (auto &existing : base) {
            if (sameName(existing.first, header.first)) {
                existing = header;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            base.append(header);
    }
    return base;
}

QString CQvHttp::userAgent()
{
    try {
        return QStringLiteral("libcurl/") + QString::fromLatin1(curlCalls().version_info(CURLVERSION_NOW)->version);
    } catch (const std::runtime_error &) {
        // The request that asked says why when it is sent.
        return QStringLiteral("libcurl");
    }
}

HttpHeaders CQvHttp::requestHeaders(const QString &fullUrl, bool jsonHeaders, const HttpHeaders &callerHeaders)
{
    const GlobalConst &registry = globalconst();
    const bool toService = isServiceOrigin(fullUrl);

    HttpHeaders headers{
        {QStringLiteral("User-Agent"), userAgent()},
        {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
        {QStringLiteral("Accept"), QStringLiteral("*/*")},
        {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
    };
    if (toService && registry.has(kSessionIdKey))
        headers.append({QStringLiteral("Cookie"), QStringLiteral("sessionid=") + registry.text(kSessionIdKey)});
    headers.append({QStringLiteral("Sid"), gen_stid()});
    // Only the development service identifies the user by this header; the
    // real service never sees it.
    if (toService && registry.has(QStringLiteral("DEV_ENV"))
        && registry.textOr(QStringLiteral("QV_DEV_SERVER")).startsWith(QLatin1String("http://127"))) {
        const QString userId = registry.textOr(kUserIdKey);
        if (!userId.isEmpty())
            headers.append({QStringLiteral("userid"), userId});
    }
    if (jsonHeaders) {
        // Overlaid rather than appended, so that the general Accept is replaced and not sent
        // twice.
        headers = overlayHeaders(headers, {
                                              {QStringLiteral("Accept"), QStringLiteral("application/json, application/*+json")},
                                              {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=UTF-8")},
                                          });
    }
    // Works on a copy because the caller's list is const. For the service's own origin nothing is
    // removed, so a Cookie given by the caller replaces the session cookie.
    HttpHeaders fromCaller = callerHeaders;
    if (!toService) {
        // Whoever else we talk to learns neither who we are nor our session.
        fromCaller.erase(std::remove_if(fromCaller.begin(), fromCaller.end(),
                                        [](const QPair<QString, QString> &h) {
                                            return sameName(h.first, QStringLiteral("Cookie"))
                                                || sameName(h.first, QStringLiteral("userid"));
                                        }),
                         fromCaller.end());
    }
    // The caller's headers go on last and therefore override both the defaults and the JSON
    // headers.
    return overlayHeaders(headers, fromCaller);
}

void CQvHttp::setLimits(const QvHttpLimits &limits)
{
    const std::lock_guard<std::mutex> lock(g_limitsGuard);
    g_limits = limits;
}

QvHttpLimits CQvHttp::limits()
{
    // Returns a copy made under the lock, so a later setLimits does not change values a caller
    // already holds.
    const std::lock_guard<std::mutex> lock(g_limitsGuard);
    return g_limits;
}

QString CQvHttp::my_url_encode(const QString &url)
{
    const QStringList parts = url.split(QLatin1Char('?'));
    if (parts.size() == 1)
        return url;
    const QString &path = parts.at(0);
    const QString &query = parts.at(1);
    if (query.isEmpty())
        return path;

    QList<QPair<QString, QString>> pairs;
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        // Empty pieces fail here too: "a=1&&b=2" has a piece without "=", and "a=b=c" has one with
        // two.
        if (piece.count(QLatin1Char('=')) != 1)
            throw QvHttpError(FailureKind::LocalRefusal,
                              "every query piece needs exactly one \"=\"; the request was not sent");
        const int eq = piece.indexOf(QLatin1Char('='));
        const QString key = piece.left(eq);
        const QString value = piece.mid(eq + 1);
        // A repeated key keeps its first place and takes the last value: "a=1&b=2&a=3" gives
        // "a=3&b=2".
        auto existing = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) { return p.first == key; });
        if (existing != pairs.end())
            existing->second = value;
        else
            pairs.append({key, value});
    }
    QByteArray encoded;
    for (const auto &[key, value] : qAsConst(pairs)) {
        if (!encoded.isEmpty())
            encoded += '&';
        // Keys and values are expected unescaped: "x=%20" comes out as "x=%2520", and requote then
        // leaves that as it is.
        encoded += formEncode(key) + '=' + formEncode(value);
    }
    return path + QLatin1Char('?') + QString::fromLatin1(encoded);
}

// ---------------------------------------------------------------- operations

QString CQvHttp::post(const QString &url, const QByteArray &data, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "POST";
    request.url = url;
    request.callerHeaders = headers;
    request.body = data;
    return QString::fromUtf8(send(request).body);
}

QString CQvHttp::post(const QString &url, const HttpForm &form, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "POST";
    request.url = url;
    request.callerHeaders = headers;
    request.body = formBody(form);
    // requestHeaders adds a Content-Type for JSON requests only, so this flag is what marks the
    // body as a form.
    request.formBody = true;
    return QString::fromUtf8(send(request).body);
}

CQvHttp::Json CQvHttp::post_json(const QString &url, const Json &map, const HttpHeaders &headers)
{
    return sendJsonBody("POST", url, map, headers);
}

CQvHttp::Json CQvHttp::put_json(const QString &url, const Json &map, const HttpHeaders &headers)
{
    return sendJsonBody("PUT", url, map, headers);
}

CQvHttp::Json CQvHttp::delete_json(const QString &url, const Json &map, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "DELETE";
    request.url = url;
    request.callerHeaders = headers;
    // A null map leaves the body unset, so the request has none at all; an empty object is still
    // sent as "{}".
    if (!map.is_null())
        request.body = toJsonText(map);
    return jsonOrText(send(request).body);
}

CQvHttp::Json CQvHttp::post_file(const QString &url, const Json &data, const std::optional<QByteArray> &fileStream,
                                 const HttpHeaders &headers, const HttpFileMap &files)
{
    // Refused before a request is built, since fields need names and an array or plain value has
    // none. Null stands for no fields.
    if (!data.is_null() && !data.is_object())
        throw QvHttpError(FailureKind::LocalRefusal,
                          "POST " + safeAddress(url).toStdString() + ": the form fields must be a map");
    Outgoing request = multipartPost(url, data, headers);
    request.fileStream = fileStream;
    request.files = files;
    return requireJson("POST", url, send(request));
}

HttpResponse CQvHttp::post_file_range(const QString &url, const Json &data, const std::optional<HttpFileRange> &range,
                                      const HttpHeaders &headers, const HttpTransferControl &control)
{
    if (!data.is_null() && !data.is_object())
        throw QvHttpError(FailureKind::LocalRefusal,
                          "POST " + safeAddress(url).toStdString() + ": the form fields must be a map");
    QList<HttpFileRange> ranges;
    if (range)
        ranges.append(*range);
    return sendRanges(url, data, HttpForm(), ranges, headers, control);
}

HttpResponse CQvHttp::post_file_ranges(const QString &url, const HttpForm &fields, const QList<HttpFileRange> &ranges,
                                       const HttpHeaders &headers, const HttpTransferControl &control)
{
    // The null Json contributes no fields; here they come from the form instead.
    return sendRanges(url, Json(), fields, ranges, headers, control);
}

HttpResponse CQvHttp::get_to_device(const QString &url, QIODevice &sink, const HttpHeaders &headers,
                                    const HttpTransferControl &control)
{
    Outgoing request;
    request.url = url;
    request.callerHeaders = headers;
    request.transfer = Transfer::File;
    // The request keeps only pointers to the sink and the control, so both must live until the
    // call returns.
    request.sink = &sink;
    request.control = &control;
    return send(request);
}

HttpResponse CQvHttp::delete_(const QString &url, const std::optional<QByteArray> &data, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "DELETE";
    request.url = url;
    request.callerHeaders = headers;
    request.body = data;
    return send(request);
}

HttpResponse CQvHttp::put(const QString &url, const QByteArray &data, const HttpHeaders &headers)
{
    Outgoing request;
    request.method = "PUT";
    request.url = url;
    request.callerHeaders = headers;
    request.body = data;
    return send(request);
}

HttpResponse CQvHttp::get(const QString &url, const HttpHeaders &headers)
{
    Outgoing request;
    request.url = url;
    request.callerHeaders = headers;
    return send(request);
}

CQvHttp::Json CQvHttp::get_json(const QString &url, const HttpHeaders &headers)
{
    Outgoing request;
    request.url = url;
    request.callerHeaders = headers;
    request.jsonHeaders = true;
    return requireJson("GET", url, send(request));
}

QByteArray CQvHttp::get_file(const QString &url, const HttpHeaders &headers)
{
    Outgoing request;
    request.url = url;
    request.callerHeaders = headers;
    request.transfer = Transfer::File;
    return send(request).body;
}

QByteArray CQvHttp::get_pic(const QString &url, const HttpHeaders &headers)
{
    Outgoing request;
    request.url = url;
    request.callerHeaders = headers;
    request.transfer = Transfer::File;
    // Prepared before the cache is asked, so an address that may not be used is refused even if
    // its picture is stored. It also yields the full URL that serves as the key, which does not
    // include the caller's headers.
    const Prepared prepared = prepare(request);

    // Declared before the claim and so destroyed after it: this pointer keeps the cache alive
    // until the claim has released its key, even if another cache is installed meanwhile.
    const std::shared_ptr<PictureCache> cache = PictureCache::installed();
    if (!cache)
        return perform(request, prepared).body;

    const QString method = QStringLiteral("GET");
    const PictureCache::Claim claim = cache->claim(method, prepared.fullUrl);
    // The lookup has to follow the claim, so that a thread that waited finds what the thread
    // before it has just stored.
    if (auto stored = cache->lookup(method, prepared.fullUrl))
        return *stored;
    // If this throws, the claim's destructor still frees the key and the next waiter fetches for
    // itself. The same happens after an answer that store does not keep.
    HttpResponse answer = perform(request, prepared);
    cache->store(method, prepared.fullUrl, answer.status, answer.body);
    return std::move(answer.body);
}

void CQvHttp::init_cache(std::unique_ptr<PictureStore> store)
{
    // A null store switches caching off: installed() then returns null and get_pic fetches on each
    // call.
    PictureCache::install(store ? std::make_shared<PictureCache>(std::move(store)) : nullptr);
}

QvHttpError QvHttpError::status(long httpStatus, const std::string &what)
{
    // The code travels as text, so 502 becomes "502" and shares the field that holds the service's
    // result code in refused.
    return QvHttpError(FailureKind::HttpStatus, what, QString::number(httpStatus));
}

QvHttpError QvHttpError::refused(const QString &resultCode, const std::string &what)
{
    return QvHttpError(FailureKind::Refused, what, resultCode);
}
