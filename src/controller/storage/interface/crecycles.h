#pragma once

#include "controller/storage/interface/cstgbase.h"

#include <optional>

// The user's recycle bin. A list holds recycle entries
// {"recycleid": id, "recycletype": "file" | "folder"}.
class CRecycles final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/recycles/";

    // POST / DELETE / PUT "/stg/v1/recycles/" {recyclelist}: into the bin, out
    // of it for good, restored. An empty list sends nothing and gives nothing;
    // an entry whose recycletype is not "file" or "folder" fails before
    // sending with "CRecycles_<op>_str_recycletype_error".
    static std::optional<Json> create(const Json &lst_to_delete);
    static std::optional<Json> delete_(const Json &lst_to_reduction);
    static std::optional<Json> update(const Json &lst_to_reduction);
    // GET "/stg/v1/recycles/?sort=name".
    static Json query();
};

// The recycle bin of an enterprise's departments. Restoring puts an item back
// in its former place, or in the department's root when that is gone.
class CDepartmentRecycles final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/departmentrecycle/";

    static Json create(const Json &lst_to_recy);
    static Json delete_(const Json &lst_to_del);
    static Json update(const Json &lst_to_return);
};
