#pragma once

// libcurl, opened when the first request needs it rather than when the
// program starts: with the thirty libraries it brings (TLS, Kerberos, LDAP,
// SSH…) it would otherwise add some 15 ms before main, on every start, for
// requests that are made on a worker thread afterwards.

#include <curl/curl.h>

struct CurlCalls {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_version_info) version_info;
    decltype(&::curl_free) free;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_mime_init) mime_init;
    decltype(&::curl_mime_free) mime_free;
    decltype(&::curl_mime_addpart) mime_addpart;
    decltype(&::curl_mime_headers) mime_headers;
    decltype(&::curl_mime_type) mime_type;
    decltype(&::curl_mime_data) mime_data;
    decltype(&::curl_mime_data_cb) mime_data_cb;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
};

// libcurl's calls, the library opened and globally initialised on the first
// use (from any thread; later callers wait for the first). Throws
// std::runtime_error when the library or one of its calls is missing, and
// the next call tries again.
const CurlCalls &curlCalls();

// Opens the library of that name and binds libcurl's calls from it (what
// curlCalls() does once with libcurl's soname). Throws std::runtime_error
// naming the library, or the call it lacks.
CurlCalls openCurlLibrary(const char *soname);
