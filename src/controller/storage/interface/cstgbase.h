#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "lib/qvhttp.h"
#include "lib/serviceconv.h"

#include <stdexcept>

// A storage operation that failed with one of the resource's own messages
// ("CFolders_query_error:{…}", "str_sort_type_error" …), which the console
// shows as they are. Transport failures and undecodable answers keep their own
// types (QvHttpError …); a cancelled transfer is QvHttpCancelled. All carry a
// kind (failurekind.h) for the text a user is shown.
class StgError final : public ClassifiedError
{
public:
    // A request the resource will not send (a name missing, a wrong type).
    explicit StgError(const char *message) : ClassifiedError(FailureKind::LocalRefusal, message) {}
    explicit StgError(const QString &message) : ClassifiedError(FailureKind::LocalRefusal, message.toStdString()) {}
    // Any other kind; `detail` is the HTTP status or the result code.
    StgError(FailureKind kind, const QString &message, const QString &detail = {})
        : ClassifiedError(kind, message.toStdString(), detail)
    {
    }
};

// Base of every storage resource. The resources are classes of static
// operations with no instance state; each keeps its path in `str_sub_url`.
//
// Ids go into paths as one percent-encoded segment (pathSegment of the service
// kit) and queries are written by withQuery, which refuses the values the HTTP
// client's query rule would split on.
class CStgBase {
public:
    using Json = nlohmann::ordered_json;

    // Placeholders of the operations a resource may define; each throws
    // StgError("must_rewrite_in_sub_class").
    [[noreturn]] static Json create();
    [[noreturn]] static Json delete_();
    [[noreturn]] static Json update();
    [[noreturn]] static Json query();

    // The text behind the last "/" or "\".
    [[nodiscard]] static QString get_file_name_with_out_path(const QString &str_file_path_name);
    // The extension of the last path component in lower case, from its last
    // dot on (".txt"); empty without a dot or when the only dot is the first
    // character. With bln_have_spot false the dot is left out ("txt").
    [[nodiscard]] static QString get_file_type(const QString &str_file_name, bool bln_have_spot = true);
    // A text starting with "http" unchanged; anything else completed against
    // the service address in use (QV_DEV_SERVER under DEV_ENV, else QV_SERVER).
    [[nodiscard]] static QString str_relative_url_to_absolute_url(const QString &str_relative_url);

    // --- helpers of the resource classes ---

    // Whether the answer is an envelope whose `result` is 0 (never throws).
    [[nodiscard]] static bool succeeded(const Json &answer);
    // StgError(`message` + ":" + the envelope as JSON text): a refusal with the
    // envelope's result code, or an invalid answer when it has none.
    [[noreturn]] static void failWith(const char *message, const Json &answer);
    // StgError(`message`) of that kind: a refusal when `answer` is an envelope
    // with a result code other than 0, an invalid answer otherwise.
    [[nodiscard]] static StgError answerError(const QString &message, const Json &answer);
    // Throws StgError(message + ":" + answer) unless answer's `result` is 0.
    static void requireSuccess(const char *message, const Json &answer);
    // The answer of a multipart request decoded; QvHttpError when it is not JSON.
    [[nodiscard]] static Json decodedBody(const HttpResponse &answer, const QString &url);
    // QStringList as a JSON list of texts.
    [[nodiscard]] static Json textList(const QStringList &items);
};
