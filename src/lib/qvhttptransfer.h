#pragma once

// Internal to CQvHttp: one request handed to libcurl and its answer read back.

#include "lib/qvhttp.h"

#include <optional>

namespace qvhttp_detail {

using Json = nlohmann::ordered_json;

enum class Transfer { Ordinary, File };

struct Outgoing {
    const char *method = "GET";
    QString url;
    HttpHeaders callerHeaders;
    bool jsonHeaders = false;
    Transfer transfer = Transfer::Ordinary;

    std::optional<QByteArray> body; // sent as given
    bool formBody = false;          // body is an urlencoded form

    bool multipart = false;
    Json fields;
    std::optional<QByteArray> fileStream;
    HttpFileMap files;
    HttpForm formFields;               // after `fields`, in order (names may repeat)
    QList<HttpFileRange> fileRanges;   // streamed from disk, after the fields

    QIODevice *sink = nullptr;                     // the body goes here instead of into the answer
    const HttpTransferControl *control = nullptr; // progress and cancel
};

struct Prepared {
    QString fullUrl;  // completed and re-encoded: the picture cache key
    QByteArray wire;  // what libcurl is given
    HttpHeaders headers;
    QString address;  // for error messages
    bool plainHttp = false; // never through a proxy: the traffic is in clear text
};

// Throws QvHttpError "METHOD address: reason".
[[noreturn]] void fail(FailureKind kind, const char *method, const QString &address, const QString &reason);

// Sends a prepared request on a new libcurl session and waits for the whole
// answer. Transport failures and time limits throw QvHttpError.
HttpResponse perform(const Outgoing &request, const Prepared &prepared);

} // namespace qvhttp_detail
