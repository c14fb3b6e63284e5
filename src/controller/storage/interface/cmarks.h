#pragma once

#include "controller/storage/interface/cstgbase.h"

// Stars on files and folders, one at a time.
class CFavourites final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/favourites/";

    // POST "/stg/v1/favourites/" + id (no trailing "/") {marktype}.
    static Json add(const QString &str_markid, const QString &str_marktype = QStringLiteral("file"));
    // DELETE "/stg/v1/favourites/" + id + "/" {marktype}.
    static Json delete_(const QString &str_markid, const QString &str_marktype = QStringLiteral("file"));
    // GET "/stg/v1/favourites/": the starred items.
    static Json query();
};

// Stars on a batch: mark entries {"type": "file" | "folder", "markid": id}.
class CMarks final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/batchmark/";

    static Json create(const Json &lst_marks); // POST {marklist}
    static Json delete_(const Json &lst_marks); // DELETE {marklist}
};
