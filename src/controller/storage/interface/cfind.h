#pragma once

#include "controller/storage/interface/cstgbase.h"

// Search in the drive.
class CFind final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/find";

    // GET "/stg/v1/find" + ("/" + type when given) + ("?findname=" + name +
    // "&sort=name" when a name is given, else "/?sort=name"). The type goes
    // as one encoded path segment; a name that holds "&", "=", "?", "#" or a
    // control character is refused before sending. int_last_time is not sent.
    static Json query(const QString &str_find_type = {}, const QString &str_find_name = {}, qint64 int_last_time = 0);
};

// Files the user opened lately.
class CRecentFiles final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/recentfile/";

    // POST "/stg/v1/recentfile/" + file id with the JSON body null.
    static Json create(const QString &str_file_id);
    // GET "/stg/v1/recentfile/".
    static Json query();
};
