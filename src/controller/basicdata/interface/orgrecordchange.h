#pragma once

#include "contactsclient.h"

#include <QString>

#include <optional>

// The change shared by member detail records and external contacts: read the
// record, send the given texts (name and telephone only when changed) back to it.
struct OrgRecordChange {
    const char *urlKey;
    const char *lastField; // "orgjobs" or "company"
    QString id;
    QString musername, utel, madd, mcadd, memail, mtellist, last;

    // The PUT's answer; nothing when the service refused the read (written to
    // the console) or holds no such record. Throws on failures.
    [[nodiscard]] std::optional<contactsclient::Json> send() const;
    // {"data": [ids with "status": "D"]} or with another field per id.
    [[nodiscard]] static contactsclient::Json perId(const QStringList &ids, const char *field,
                                                    const contactsclient::Json &value);
};
