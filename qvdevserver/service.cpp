/*
 * Carries requests from httplib to the registered handlers and offers the helpers they share for
 * answers, bodies, cookies and callers. Handlers added through add() run inside serve(), which
 * logs the request, takes a planned fault, runs the handler and then alters the answer if the
 * fault says so. The /_dev routes read and edit the same log, uploads and faults under their
 * mutexes, but bypass serve(), so they are neither logged nor faulted. httplib tries patterns in
 * order of registration: the constructor adds the /_dev routes first, and finish() must come last
 * because its patterns match everything.
 */
#include "service.h"

#include "digest.h"
#include "httpserver.h"
#include "query.h"
#include "resultcodes.h"
#include "store.h"

#include "lib/jsonlimits.h"


#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Limits the request log and the upload list alike. A full list loses its older half at once.
constexpr std::size_t kMaxLogEntries = 20000;
const char *const kJsonType = "application/json;charset=UTF-8";

// Splits the raw request into request line and headers, as received.
void parseRawHead(const std::string &raw, Service::LogEntry &entry)
{
    // When the blank line is missing, headEnd is npos and the whole text is taken as the head.
    const std::size_t headEnd = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, headEnd);
    std::size_t pos = 0;
    bool first = true;
    while (pos <= head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(pos, end - pos);
        pos = end + 2;
        if (first) {
            first = false;
            // Splitting at the first and the last blank keeps blanks inside the target: "GET /a b
            // HTTP/1.1" gives "/a b". With fewer than two blanks the method stays empty, and
            // logRequest() falls back on the values httplib parsed.
            const std::size_t a = line.find(' ');
            const std::size_t b = line.rfind(' ');
            if (a != std::string::npos && b > a) {
                entry.method = line.substr(0, a);
                entry.target = line.substr(a + 1, b - a - 1);
            }
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        // Trims blanks and tabs on both sides. For a value of blanks only, the first erase empties
        // it, and the second then starts at npos + 1, which is 0.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t") + 1);
        // Kept as a list, so repeated headers, their order and their spelling survive.
        entry.headers.emplace_back(line.substr(0, colon), value);
    }
}

// Compares the peer's address as text with exactly these two forms; another spelling of a loopback
// address does not count.
bool isLoopback(const httplib::Request &req)
{
    return req.remote_addr == "127.0.0.1" || req.remote_addr == "::1";
}

// The answer keeps its Content-Length but its body stops after `cut` bytes
// and the connection closes: a transfer cut short.
void cutBody(httplib::Response &res, std::size_t cut)
{
    // Turns a plain body into a content provider, so that the wrapper below handles both kinds of
    // answer. The shared pointer keeps the text alive, since httplib calls the provider after this
    // function has returned. Content-Type is erased because set_content_provider() adds it again.
    if (!res.content_provider_) {
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        const std::string type = res.get_header_value("Content-Type");
        res.headers.erase("Content-Type");
        res.set_content_provider(body->size(), type.c_str(),
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                     return sink.write(body->data() + offset, length);
                                 });
    }
    auto inner = std::move(res.content_provider_);
    // With 1000 bytes and a cut of 300, the first call asks for 1000 and gets 300; the next one
    // starts at offset 300 and returns false, which ends the transfer. A cut at or beyond the
    // body's length changes nothing.
    res.content_provider_ = [inner, cut](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
        if (offset >= cut)
            return false;
        return inner(offset, std::min(length, cut - offset), sink);
    };
}

} // namespace

void reply(httplib::Response &res, const Json &body, int status)
{
    res.status = status;
    // The replace handler puts U+FFFD in place of invalid UTF-8. By default dump() would throw on
    // a record that holds such bytes.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

// The result code goes into the envelope and the HTTP status is set separately, so a refusal can
// also travel with status 200.
void refuse(httplib::Response &res, int result, const std::string &message, int status)
{
    Json body = envelope(result);
    body["message"] = message;
    reply(res, body, status);
}

// Gives the parsed object, or nothing after writing the 400 answer itself, so callers just return.
// A body beyond the limits, a syntax error and valid JSON that is no object end the same way. The
// limits are checked before the parser runs.
std::optional<Json> jsonBody(const httplib::Request &req, httplib::Response &res)
{
    try {
        if (jsonlimits::withinLimits(req.body, jsonlimits::kMaxBodyBytes)) {
            Json body = Json::parse(req.body);
            if (body.is_object())
                return body;
        }
    } catch (const Json::parse_error &) {
    }
    refuse(res, rc::kBadRequest, "the body must be a JSON object", 400);
    return std::nullopt;
}

// Finds the first cookie of that name: "a=1; sessionid=abc" is split at the semicolon, the leading
// blank goes, and substr(10) skips "sessionid=". Without a match the result is empty, which
// caller() takes as no cookie.
std::string sessionCookie(const httplib::Request &req)
{
    const std::string cookies = req.get_header_value("Cookie");
    std::size_t pos = 0;
    while (pos < cookies.size()) {
        std::size_t end = cookies.find(';', pos);
        if (end == std::string::npos)
            end = cookies.size();
        std::string item = cookies.substr(pos, end - pos);
        item.erase(0, item.find_first_not_of(' '));
        if (item.rfind("sessionid=", 0) == 0)
            return item.substr(10);
        pos = end + 1;
    }
    return std::string();
}

// Reads the raw target, so parseQueryString() gets the text still encoded and in the order it was
// written.
std::vector<std::pair<std::string, std::string>> queryOf(const httplib::Request &req)
{
    const std::size_t q = req.target.find('?');
    if (q == std::string::npos)
        return {};
    return parseQueryString(std::string_view(req.target).substr(q + 1));
}

// Gives "" for a missing key, for null and for something that is no object, so callers cannot tell
// these apart. The number 10001 and the string "10001" both give "10001", which lets ids be
// compared as text. contains() has to come first, because operator[] on a const object must not be
// used with an absent key.
std::string textOf(const Json &object, const std::string &key)
{
    if (!object.is_object() || !object.contains(key))
        return std::string();
    return valueText(object[key]);
}

// The registered handlers capture this, so the Service has to stay at its address for as long as
// the server can call them.
Service::Service(RecordingServer &http, Store &store, const Options &options)
    : m_http(http), m_store(store), m_options(options)
{
    registerDevRoutes();
}

void Service::get(const std::string &pattern, Handler handler) { add("GET", pattern, std::move(handler)); }
void Service::post(const std::string &pattern, Handler handler) { add("POST", pattern, std::move(handler)); }
void Service::put(const std::string &pattern, Handler handler) { add("PUT", pattern, std::move(handler)); }
void Service::del(const std::string &pattern, Handler handler) { add("DELETE", pattern, std::move(handler)); }

void Service::add(const std::string &method, const std::string &pattern, Handler handler)
{
    auto wrapped = [this, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        serve(handler, req, res);
    };
    if (method == "GET")
        m_http.Get(pattern, wrapped);
    else if (method == "POST")
        m_http.Post(pattern, wrapped);
    else if (method == "PUT")
        m_http.Put(pattern, wrapped);
    else if (method == "DELETE")
        m_http.Delete(pattern, wrapped);
}

// Unknown paths go through add() like the others, so they are logged and can meet a fault before
// the 404.
void Service::finish()
{
    auto unknown = [](const httplib::Request &, httplib::Response &res) {
        refuse(res, rc::kNotFound, "no such resource", 404);
    };
    for (const char *method : {"GET", "POST", "PUT", "DELETE"})
        add(method, ".*", unknown);
}

void Service::serve(const Handler &handler, const httplib::Request &req, httplib::Response &res)
{
    // Logging comes before the fault, so requests that are dropped or answered by a fault are
    // recorded too.
    logRequest(req);
    noteUpload(req);
    // Works on a copy of the fault, so no mutex is held during the delay below.
    const std::optional<Fault> fault = takeFault(req.path);
    if (fault) {
        // The delay combines with every other setting. After it, drop wins over body and body over
        // result; in these three cases the handler does not run and the store stays as it was.
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault->drop) {
            if (RawRequest *raw = currentRawRequest())
                raw->drop = true;
            return;
        }
        if (fault->body) {
            res.status = fault->status ? fault->status : 200;
            res.set_content(*fault->body, "text/html;charset=UTF-8");
            return;
        }
        if (fault->result) {
            reply(res, envelope(*fault->result), fault->status ? fault->status : 200);
            return;
        }
    }
    // Turns an exception into a 500 answer, so that it does not leave the handler. route() has by
    // then dealt with QueryError, so malformed list queries do not end here.
    try {
        handler(req, res);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvdevserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
        refuse(res, 500, "internal error", 500);
    }
    // The handler has already run, so its changes stay in the store while the client sees another
    // status or a shortened body. A cutAfter of 0 lets no body byte through; a negative one means
    // no cut.
    if (fault && fault->status)
        res.status = fault->status;
    if (fault && fault->cutAfter >= 0)
        cutBody(res, static_cast<std::size_t>(fault->cutAfter));
}

// Registers directly with httplib and so skips the log and the faults. Peers other than loopback
// get a bare 403. Like the other registrations it has to come before finish().
void Service::devRoute(const std::string &method, const std::string &pattern, Handler handler)
{
    auto guarded = [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        if (!isLoopback(req)) {
            res.status = 403;
            return;
        }
        handler(req, res);
    };
    if (method == "GET")
        m_http.Get(pattern, guarded);
    else if (method == "POST")
        m_http.Post(pattern, guarded);
    else if (method == "PUT")
        m_http.Put(pattern, guarded);
    else if (method == "DELETE")
        m_http.Delete(pattern, guarded);
}

void Service::logRequest(const httplib::Request &req)
{
    LogEntry entry;
    // The raw request gives the headers as they were received. Without it the entry has httplib's
    // method and target but no headers.
    if (const RawRequest *raw = currentRawRequest()) {
        parseRawHead(raw->bytes, entry);
        entry.connection = raw->connection;
    }
    if (entry.method.empty()) {
        entry.method = req.method;
        entry.target = req.target;
    }
    // Only the first kLoggedBodyBytes are kept; bodyLength still tells the full size.
    entry.body = req.body.substr(0, kLoggedBodyBytes);
    entry.bodyLength = req.body.size();
    std::lock_guard guard(m_logMutex);
    // Dropping 10000 entries in one go means the remaining ones are moved once per 10000 requests
    // instead of on each request.
    if (m_log.size() >= kMaxLogEntries)
        m_log.erase(m_log.begin(), m_log.begin() + kMaxLogEntries / 2);
    m_log.push_back(std::move(entry));
}

void Service::noteUpload(const httplib::Request &req)
{
    if (!req.is_multipart_form_data())
        return;
    Json fields = Json::array();
    Json parts = Json::array();
    // httplib keeps the parts by name; the order of one name's values is kept.
    for (const auto &[name, part] : req.files) {
        // A part with neither a file name nor a content type counts as a form field and is kept in
        // full. Of the other parts only the size and the MD5 are recorded, not the content.
        if (part.filename.empty() && part.content_type.empty())
            fields.push_back(Json::array({name, part.content}));
        else
            parts.push_back({{"name", name},
                             {"filename", part.filename},
                             {"length", part.content.size()},
                             {"md5", digest::md5HexUpper(part.content)}});
    }
    Json entry = {{"method", req.method}, {"path", req.path}, {"content_range", req.get_header_value("Content-Range")},
                  {"fields", fields}, {"parts", parts}};
    std::lock_guard guard(m_uploadMutex);
    if (m_uploads.size() >= kMaxLogEntries)
        m_uploads.erase(m_uploads.begin(), m_uploads.begin() + kMaxLogEntries / 2);
    m_uploads.push_back(std::move(entry));
}

// Picks the fault for a request and updates its counters under the mutex, so parallel requests
// cannot use the same count twice.
std::optional<Service::Fault> Service::takeFault(const std::string &path)
{
    std::lock_guard guard(m_faultMutex);
    auto best = m_faults.end();
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // The longest matching prefix wins: for "/mtc/v1/reservations/5" a fault on
        // "/mtc/v1/reservations" goes before one on "/mtc".
        if (path.rfind(it->path, 0) == 0 && (best == m_faults.end() || it->path.size() > best->path.size()))
            best = it;
    }
    if (best == m_faults.end())
        return std::nullopt;
    // With after = 2, the first two matching requests pass untouched and the third meets the
    // fault. While it counts down, a fault with a shorter path does not step in.
    if (best->after > 0) {
        --best->after;
        return std::nullopt;
    }
    // Copied before the erase below, which destroys the original. A times of 2 serves two requests
    // and then removes the fault; 0 keeps it until it is deleted.
    Fault fault = *best;
    if (best->times > 0 && --best->times == 0)
        m_faults.erase(best);
    return fault;
}

std::optional<accounts::User> Service::caller(const httplib::Request &req, httplib::Response &res)
{
    const std::string cookie = sessionCookie(req);
    std::optional<accounts::User> user;
    // A session cookie decides alone: if its session is unknown the request is refused, even when
    // a userid header is present.
    if (!cookie.empty()) {
        if (const auto session = accounts::findSession(m_store, cookie))
            user = accounts::byId(m_store, session->userId);
    } else if (req.has_header("userid")) {
        const std::string id = req.get_header_value("userid");
        // At most 18 digits, which fit a 64-bit number, so std::stoll cannot overflow.
        if (!id.empty() && id.size() < 19 && std::all_of(id.begin(), id.end(), ::isdigit))
            user = accounts::byId(m_store, std::stoll(id));
    }
    if (!user)
        refuse(res, rc::kNotSignedIn, "not signed in");
    return user;
}

void Service::registerDevRoutes()
{
    // Wraps each handler below with the same loopback check that devRoute() makes.
    auto guarded = [](auto fn) {
        return [fn](const httplib::Request &req, httplib::Response &res) {
            if (!isLoopback(req)) {
                res.status = 403;
                return;
            }
            fn(req, res);
        };
    };

    // Headers are listed as pairs because a name may occur twice, and the body goes out as base64
    // because it need not be text.
    m_http.Get("/_dev/log", guarded([this](const httplib::Request &, httplib::Response &res) {
        Json entries = Json::array();
        std::lock_guard guard(m_logMutex);
        for (const LogEntry &e : m_log) {
            Json headers = Json::array();
            for (const auto &[name, value] : e.headers)
                headers.push_back(Json::array({name, value}));
            entries.push_back({{"method", e.method},
                               {"target", e.target},
                               {"headers", headers},
                               {"body_base64", digest::base64(e.body)},
                               {"body_length", e.bodyLength},
                               {"connection", e.connection}});
        }
        reply(res, Json{{"result", 0}, {"entries", entries}});
    }));
    m_http.Delete("/_dev/log", guarded([this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard guard(m_logMutex);
        m_log.clear();
        reply(res, envelope(0));
    }));

    m_http.Get("/_dev/uploads", guarded([this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard guard(m_uploadMutex);
        reply(res, Json{{"result", 0}, {"entries", m_uploads}});
    }));
    m_http.Delete("/_dev/uploads", guarded([this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard guard(m_uploadMutex);
        m_uploads.clear();
        reply(res, envelope(0));
    }));

    m_http.Get("/_dev/faults", guarded([this](const httplib::Request &, httplib::Response &res) {
        Json list = Json::array();
        std::lock_guard guard(m_faultMutex);
        for (const Fault &f : m_faults) {
            // times shows what is left, as takeFault() counts it down.
            Json j = {{"path", f.path}, {"delay_ms", f.delayMs}, {"status", f.status},
                      {"drop", f.drop}, {"times", f.times}};
            if (f.body)
                j["body"] = *f.body;
            if (f.result)
                j["result"] = *f.result;
            list.push_back(j);
        }
        reply(res, envelope(0, list));
    }));
    m_http.Put("/_dev/faults", guarded([this](const httplib::Request &req, httplib::Response &res) {
        const auto body = jsonBody(req, res);
        if (!body)
            return;
        Fault f;
        try {
            // at() throws when the path is missing, and get() or value() when a type is wrong; the
            // catch below answers both with 400. Missing optional keys get defaults that switch
            // their effect off.
            f.path = body->at("path").get<std::string>();
            f.delayMs = body->value("delay_ms", 0);
            f.status = body->value("status", 0);
            if (body->contains("body"))
                f.body = body->at("body").get<std::string>();
            // Bytes that are not UTF-8 text (an answer with invalid UTF-8) come this way.
            if (body->contains("body_base64"))
                f.body = digest::fromBase64(body->at("body_base64").get<std::string>());
            f.drop = body->value("drop", false);
            if (body->contains("result"))
                f.result = body->at("result").get<int>();
            f.times = body->value("times", 0);
            // The default is -1 because 0 is a real cut. The LL suffix matters, since value()
            // takes its return type from the default.
            f.cutAfter = body->value("cut_after", -1LL);
            f.after = body->value("after", 0);
        } catch (const Json::exception &) {
            refuse(res, rc::kBadRequest, "bad fault", 400);
            return;
        }
        // takeFault() compares with the start of the request path, so a path without the slash
        // would match nothing and an empty one every request.
        if (f.path.empty() || f.path[0] != '/') {
            refuse(res, rc::kBadRequest, "a fault path starts with /", 400);
            return;
        }
        std::lock_guard guard(m_faultMutex);
        // A new fault replaces the one with the same path, along with its remaining counts, so a
        // path occurs at most once in the list.
        m_faults.erase(std::remove_if(m_faults.begin(), m_faults.end(),
                                      [&](const Fault &o) { return o.path == f.path; }),
                       m_faults.end());
        m_faults.push_back(f);
        reply(res, envelope(0));
    }));
    m_http.Delete("/_dev/faults", guarded([this](const httplib::Request &req, httplib::Response &res) {
        const auto path = param(queryOf(req), "path");
        std::lock_guard guard(m_faultMutex);
        // Here the path must be equal, not just a prefix. Without the parameter all faults go.
        if (path) {
            m_faults.erase(std::remove_if(m_faults.begin(), m_faults.end(),
                                          [&](const Fault &o) { return o.path == *path; }),
                           m_faults.end());
        } else {
            m_faults.clear();
        }
        reply(res, envelope(0));
    }));

    // Lists a collection whatever the owner of its records. The pattern allows lower-case letters
    // only.
    m_http.Get(R"(/_dev/records/([a-z]+))", guarded([this](const httplib::Request &req, httplib::Response &res) {
        Json data = Json::array();
        for (Json &r : m_store.list(req.matches[1]))
            data.push_back(std::move(r));
        reply(res, envelope(0, data));
    }));
    m_http.Put(R"(/_dev/records/([a-z]+))", guarded([this](const httplib::Request &req, httplib::Response &res) {
        const auto body = jsonBody(req, res);
        if (!body)
            return;
        if (!body->contains("record") || !(*body)["record"].is_object()) {
            refuse(res, rc::kBadRequest, "needs a record object", 400);
            return;
        }
        const Json &record = (*body)["record"];
        // The id comes from the body, else from the record itself, else from a counter.
        std::string id = textOf(*body, "id");
        if (id.empty())
            id = textOf(record, "id");
        if (id.empty())
            id = std::to_string(m_store.nextId("devrecord"));
        m_store.put(req.matches[1], id, textOf(*body, "owner"), record);
        reply(res, envelope(0, Json::array({record})));
    }));
    m_http.Get("/_dev/health", guarded([](const httplib::Request &, httplib::Response &res) {
        reply(res, envelope(0));
    }));
}
