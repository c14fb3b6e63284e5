#pragma once

#include "controller/storage/interface/cstgbase.h"

// Face-to-face transfer codes: the sender gets a code (create), uploads each
// file under it (CFiles::upload_transfer_file) and activates it (update).
// For ten minutes after activation anyone who knows the code may query it;
// after that only those who queried it before.
class CIdentCode final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/identcode/";

    // POST "/stg/v1/identcode/" with the JSON body null: a new six-character code.
    static Json create();
    // PUT {code}: activates the code.
    static Json update(const QString &str_code);
    // GET "/stg/v1/identcode/?code=" + code: what may be downloaded with it.
    static Json query(const QString &str_code);
};
