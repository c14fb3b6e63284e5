#pragma once

#include "controller/storage/interface/cstgbase.h"

// The drive's folders. The root of the user's drive is the empty id.
//
// Folder listing (query): the envelope with `folders` and `files` lists and,
// when the service sends them, the listed folder's own fields at the top
// level (`folderid`, `system`, `parentfolderid` null for the root …).
class CFolders final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/folders/";

    // POST JSON "/stg/v1/folders/" {folderid: parent, foldername}; the envelope.
    static Json create(const QString &str_parent_folderid, const QString &str_new_folder_name);
    // GET "/stg/v1/folders/" + id + "/?sort=+<type>&rowcount=9999999" (no id:
    // "/stg/v1/folders/?sort=…"). The listing when `result` is 0, else
    // StgError "CFolders_query_error:<envelope>"; a sort type other than
    // "name" or "size" fails with "str_sort_type_error" before sending.
    static Json query(const QString &str_folder_id = {}, const QString &str_sort_type = QStringLiteral("name"));
    // PUT JSON "/stg/v1/foldersname/" + id + "/" {name}; the envelope.
    static Json rename(const QString &str_folder_id, const QString &str_new_name);
    // PUT JSON "/stg/v1/folders/" + id + "/" {newparentid, force}. force true
    // keeps both when the destination holds that name (the service renames
    // the moved one). Fails with "CFolders_move_folder_str_folder_id_is_null"
    // for an empty id (nothing sent) and "CFolders_move_folder_error:<envelope>".
    static Json move(const QString &str_folder_id, const QString &str_dst_folder_id = {}, bool str_force = false);
    // POST JSON "/mds/v1/folders" {folderid, userid}: `foldername`,
    // `parentname`, `ownername`, times, `share`, `enterpriseshare`. Fails with
    // "CFolders_info_error:<envelope>". str_field is accepted and not sent.
    static Json info(const QString &str_folder_id, const QString &str_userid,
                     const QString &str_field = QStringLiteral("info"));
};
