#pragma once

#include "controller/storage/interface/cstgbase.h"

// Comments on a file. Content must be 1 to 256 characters; the checks fail
// before sending. Ids that go into the query are refused when they hold
// "&", "=", "?", "#" or a control character (see checkedQueryValue).
class CComments final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/comments/";
    static constexpr int kMaxContent = 256;

    // POST "/stg/v1/comments/" {fileid, content}; "CComments_add_str_content_cant_null",
    // "CComments_add_str_content_too_long".
    static Json add(const QString &str_file_id, const QString &str_content);
    // DELETE "/stg/v1/comments/" + comment id + "/?fileid=" + file id.
    static Json delete_(const QString &str_commentid, const QString &str_fileid);
    // PUT the same path {content}; "CComments_update_str_content_cant_null",
    // "CComments_update_str_content_too_long".
    static Json update(const QString &str_commentid, const QString &str_fileid, const QString &str_content);
    // GET "/stg/v1/comments/?fileid=" + file id.
    static Json query(const QString &str_file_id);
};

// Replies to a comment. The service refuses empty content and content over
// 256 characters; the client sends it as given.
class CReplys final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/replys/";

    // POST "/stg/v1/replys/?fileid=…&commentid=…" {content, replytoid}.
    static Json create(const QString &str_fileid, const QString &str_commentid, const QString &str_content,
                       const QString &str_replytoid);
    // DELETE / PUT "/stg/v1/replys/" + reply id + "/?fileid=…&commentid=…".
    static Json delete_(const QString &str_replyid, const QString &str_fileid, const QString &str_commentid);
    static Json update(const QString &str_replyid, const QString &str_fileid, const QString &str_commentid,
                       const QString &str_content);
    // GET "/stg/v1/replys/?fileid=…&commentid=…".
    static Json query(const QString &str_fileid, const QString &str_commentid);
};

// Drawings on a page of a file: `data` is the list of drawing items.
class CSvgs final : public CStgBase {
public:
    static constexpr const char *str_sub_url = "/stg/v1/svgs/";

    // POST / DELETE / PUT "/stg/v1/svgs/" {fileid, meetingid (when given), page, data}.
    static Json add(const QString &str_file_id, const Json &lst_data, const QString &str_page_index = QStringLiteral("1"),
                    const QString &str_meeting_id = {});
    static Json delete_(const QString &str_file_id, const Json &lst_data,
                        const QString &str_page_index = QStringLiteral("1"), const QString &str_meeting_id = {});
    static Json update(const QString &str_file_id, const Json &lst_data,
                       const QString &str_page_index = QStringLiteral("1"), const QString &str_meeting_id = {});
    // GET "/stg/v1/svgs/?fileid=" + file id.
    static Json query(const QString &str_file_id);
};
