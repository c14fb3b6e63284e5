/*
 * Opens libcurl at run time and gathers its functions in a table of pointers. openCurlLibrary()
 * loads the library, binds the entries, runs the global initialisation and returns the table by
 * value; curlCalls() does this on first use and hands out one shared table for the process.
 * Failures come as std::runtime_error.
 */
#include "lib/curlcalls.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// The soname of libcurl's stable ABI.
constexpr const char *kLibrary = "libcurl.so.4";

// F is deduced from the table member, so the cast fits that member; whether the name belongs to
// the same function is not checked by the compiler.
template <typename F> void bind(void *library, const char *soname, F &call, const char *name)
{
    void *symbol = ::dlsym(library, name);
    if (!symbol)
        throw std::runtime_error(std::string(soname) + " lacks " + name);
    call = reinterpret_cast<F>(symbol);
}

} // namespace

CurlCalls openCurlLibrary(const char *soname)
{
    // Kept open for the life of the process once its calls are bound.
    void *library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() clears its message when read, so it is called once, and a null result must not
        // reach std::string.
        const char *why = ::dlerror();
        throw std::runtime_error(std::string("cannot open ") + soname + ": " + (why ? why : "unknown error"));
    }
    CurlCalls c{};
    try {
#define QV_BIND(member, name) bind(library, soname, c.member, #name)
        QV_BIND(global_init, curl_global_init);
        QV_BIND(version_info, curl_version_info);
        QV_BIND(free, curl_free);
        QV_BIND(easy_init, curl_easy_init);
        QV_BIND(easy_reset, curl_easy_reset);
        QV_BIND(easy_cleanup, curl_easy_cleanup);
        QV_BIND(easy_setopt, curl_easy_setopt);
        QV_BIND(easy_getinfo, curl_easy_getinfo);
        QV_BIND(easy_perform, curl_easy_perform);
        QV_BIND(easy_strerror, curl_easy_strerror);
        QV_BIND(share_init, curl_share_init);
        QV_BIND(share_setopt, curl_share_setopt);
        QV_BIND(slist_append, curl_slist_append);
        QV_BIND(slist_free_all, curl_slist_free_all);
        QV_BIND(mime_init, curl_mime_init);
        QV_BIND(mime_free, curl_mime_free);
        QV_BIND(mime_addpart, curl_mime_addpart);
        QV_BIND(mime_headers, curl_mime_headers);
        QV_BIND(mime_type, curl_mime_type);
        QV_BIND(mime_data, curl_mime_data);
        QV_BIND(mime_data_cb, curl_mime_data_cb);
        QV_BIND(url, curl_url);
        QV_BIND(url_set, curl_url_set);
        QV_BIND(url_get, curl_url_get);
        QV_BIND(url_cleanup, curl_url_cleanup);
#undef QV_BIND
    } catch (const std::runtime_error &) {
        ::dlclose(library);
        // No pointer into the closed library gets out: c is local and the throw ends the function.
        throw;
    }
    // libcurl needs this before its other functions are used, so the table is returned only once
    // it has succeeded.
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw std::runtime_error("libcurl could not be initialised");
    return c;
}

const CurlCalls &curlCalls()
{
    // A failed opening is tried again by the next caller (call_once ends
    // without a value when its function throws).
    static CurlCalls calls;
    // Callers arriving together wait for a single opening, and calls is assigned only when that
    // opening has succeeded.
    static std::once_flag once;
    std::call_once(once, [] { calls = openCurlLibrary(kLibrary); });
    return calls;
}
