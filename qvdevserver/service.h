#pragma once

#include "accounts.h"
#include "json.h"
#include "options.h"

#include <httplib.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class RecordingServer;
class Store;

// What every resource family registers its routes with. Routes registered
// here are logged and subject to faults; the test hooks under /_dev/ are
// neither:
//
//   GET    /_dev/log                 {"entries": [{"method", "target", "headers":
//                                    [[name, value], …], "body_base64"}]}: every
//                                    request as received (target with its query,
//                                    headers in order with names as sent), and
//                                    "connection": the number of the connection it
//                                    came on, so that reuse can be seen
//   DELETE /_dev/log                 empties the log
//   GET    /_dev/faults              the faults in force
//   PUT    /_dev/faults              sets one fault: {"path": prefix, "delay_ms": n,
//                                    "status": http, "body": text, "drop": bool,
//                                    "result": n, "times": n, "cut_after": bytes,
//                                    "after": n};
//                                    see Fault
//   DELETE /_dev/faults[?path=P]     clears all faults, or the one for P
//   GET    /_dev/records/{resource}  every stored record of a generic resource
//   PUT    /_dev/records/{resource}  stores {"id", "owner", "record"}
//   GET    /_dev/uploads             {"entries": [{"method", "path", "content_range",
//                                    "fields": [[name, value], …], "parts": [{"name",
//                                    "filename", "length", "md5"}]}]}: what every
//                                    multipart request carried, as parsed
//   DELETE /_dev/uploads             empties that list
//
// The log keeps at most kLoggedBodyBytes of a body, and its whole length.
//
// Family registration functions live in their own files (ssoroutes.cpp …)
// and are listed in routes.h.
class Service final
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // A fault applies to every logged request whose path (without query)
    // starts with `path`; the longest matching prefix wins. After the delay,
    // `drop` closes the connection without an answer, `body` answers that
    // text (not JSON), `result` answers an envelope with that result and no
    // data; otherwise the request is served normally. `status` then replaces
    // the HTTP status. `times` > 0 limits how many requests it hits.
    struct Fault
    {
        std::string path;
        int delayMs = 0;
        int status = 0;
        std::optional<std::string> body;
        bool drop = false;
        std::optional<int> result;
        int times = 0;
        // >= 0: the answer is served normally but the connection closes
        // after this many bytes of its body (its Content-Length unchanged).
        long long cutAfter = -1;
        // The first `after` matching requests pass untouched.
        int after = 0;
    };

    struct LogEntry
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;        // the first kLoggedBodyBytes of it
        std::size_t bodyLength = 0; // the whole length
        long long connection = 0;   // which connection it came on (see RawRequest)
    };
    static constexpr std::size_t kLoggedBodyBytes = 64 * 1024;

    Service(RecordingServer &http, Store &store, const Options &options);

    [[nodiscard]] Store &store() { return m_store; }
    [[nodiscard]] const Options &options() const { return m_options; }

    // Patterns are httplib regular expressions over the decoded path.
    void get(const std::string &pattern, Handler handler);
    void post(const std::string &pattern, Handler handler);
    void put(const std::string &pattern, Handler handler);
    void del(const std::string &pattern, Handler handler);

    // A test hook under /_dev/: served only to loopback callers, never
    // logged, never hit by faults.
    void devRoute(const std::string &method, const std::string &pattern, Handler handler);

    // Adds the answers for unknown paths; call after every family registered.
    void finish();

    // The calling user: by the `sessionid` cookie when the request has one
    // (unknown or expired sessions are refused), otherwise by the `userid`
    // header, which this development service trusts. Without either, or for
    // an unknown user, the request is answered with a refusal and nothing
    // is returned.
    [[nodiscard]] std::optional<accounts::User> caller(const httplib::Request &req, httplib::Response &res);

private:
    void add(const std::string &method, const std::string &pattern, Handler handler);
    void serve(const Handler &handler, const httplib::Request &req, httplib::Response &res);
    void logRequest(const httplib::Request &req);
    void noteUpload(const httplib::Request &req);
    std::optional<Fault> takeFault(const std::string &path);
    void registerDevRoutes();

    RecordingServer &m_http;
    Store &m_store;
    const Options &m_options;

    std::mutex m_logMutex;
    std::vector<LogEntry> m_log;
    std::mutex m_uploadMutex;
    std::vector<Json> m_uploads;
    std::mutex m_faultMutex;
    std::vector<Fault> m_faults;
};

// Answer helpers shared by the families.
void reply(httplib::Response &res, const Json &body, int status = 200);
// An envelope with a non-zero result, no data and a short message.
void refuse(httplib::Response &res, int result, const std::string &message, int status = 200);
// The request body as a JSON object; answers 400 and returns nothing otherwise.
[[nodiscard]] std::optional<Json> jsonBody(const httplib::Request &req, httplib::Response &res);
// The decoded query parameters of the request, in order.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> queryOf(const httplib::Request &req);
// The value of the `sessionid` cookie ("" when absent).
[[nodiscard]] std::string sessionCookie(const httplib::Request &req);
// A JSON member as text ("" when absent or null).
[[nodiscard]] std::string textOf(const Json &object, const std::string &key);
