#pragma once

#include "controller/storage/interface/cstgbase.h"

#include <QStringList>

// Rights other users have on a file or folder.
//   share grant   {"userid", "right", "type": 0 user | 1 enterprise | 2 department | 3 group}
//   share removal {"sharetype": "file" | "folder", "shareid": id}
class CShares final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/shares/";

    // POST / PUT "/stg/v1/shares/" + item id {sharetype, sharelist}.
    static Json add(const QString &str_shareid, const Json &lst_sharelist,
                    const QString &str_sharetype = QStringLiteral("file"));
    static Json update(const QString &str_shareid, const Json &lst_sharelist,
                       const QString &str_sharetype = QStringLiteral("file"));
    // DELETE "/stg/v1/shares/" + item id {sharetype, sharelist only when not
    // empty}. Without a list the caller leaves the share of that item.
    static Json delete_(const QString &str_shareid, const QString &str_sharetype = QStringLiteral("file"),
                        const Json &lst_sharelist = Json());
    // GET "/stg/v1/shares/?sort=name".
    static Json query();
    // POST "/stg/v1/batchshare" {sharelist: grants, filelist and folderlist
    // only when not empty}: every listed user gets the right on every item.
    static Json batch_share(const Json &lst_share_user, const QStringList &lst_share_files = {},
                            const QStringList &lst_share_folders = {});
    // DELETE "/stg/v1/batchshare" {sharelist: removals}.
    static Json batch_delete(const Json &lst_share);
};
