/*
 * Sends the release notice as one blocking libcurl request and reduces the outcome to a bool. The
 * base address is checked before anything is built, the three texts are then escaped into a JSON
 * body, and the transfer runs on the calling thread. An unset address or an empty email ends it
 * silently; a refused address or a finished transfer leaves a log line.
 */
#include "servicenotice.h"

#include "enginelog.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace standin {

namespace {

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

// Plain http only to this machine: the notice carries the engine password.
bool isUsableBase(const std::string& base)
{
    for (const char* prefix : {"https://", "http://127.", "http://localhost:", "http://localhost/", "http://[::1]"}) {
        if (base.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// Without a write callback libcurl prints the reply to stdout; returning less than the full size
// would fail the transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

} // namespace

bool noticeMeetingEnded(const std::string& meetingId, const std::string& email, const std::string& password)
{
    const char* configured = std::getenv("QV_ENGINE_SERVICE");
    // An empty email means a guest's meeting, for which no notice is sent.
    if (!configured || !*configured || email.empty())
        return false;
    std::string base = configured;
    if (!isUsableBase(base)) {
        writeLog("notice not sent: QV_ENGINE_SERVICE is neither https nor a loopback http address");
        return false;
    }
    if (base.back() != '/')
        base += '/';
    const std::string url = base + "mtc/v1/zoomconfreleasednotifys";
    const std::string body = "{\"confid\": " + jsonText(meetingId) + ", \"zoomuseremail\": " + jsonText(email)
        + ", \"zoomuserpwd\": " + jsonText(password) + "}";

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8");
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty string also overrides the proxy environment variables.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // The engine thread gets here too, so timeouts must not rely on signals.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy this body, so it must outlive the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    // Caps the whole transfer, connecting included; the caller waits this long at worst.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);

    if (code != CURLE_OK) {
        writeLog("notice meeting=" + quoted(meetingId.c_str()) + " failed: " + curl_easy_strerror(code));
        return false;
    }
    writeLog("notice meeting=" + quoted(meetingId.c_str()) + " ended, status " + std::to_string(status));
    // Any other status, even 204 or an unfollowed redirect, counts as not taken.
    return status == 200;
}

} // namespace standin
