#pragma once

#include "contactstestenv.h"

#include "controller/basicdata/interface/versionedsync.h"
#include "devserver.h"

#include <QtTest>

// A fresh development service and a fresh user database holding the demo
// account's contacts after a full synchronisation, for each test.
class ContactsFixture {
public:
    DevServer server;
    QTemporaryDir dir;

    bool setUp()
    {
        if (!server.start())
            return false;
        openFreshUserDatabase(dir, server.baseUrl());
        globalconst().set("CURRENT_USER", QVariantMap{{"id", "10001"}, {"username", "张伟"}, {"utel", "13800000000"}});
        for (const SyncCollection *collection : contactsync::collectionsInOrder())
            contactsync::synchronise(*collection);
        return server.clearLog();
    }

    // "METHOD /path" of each request since the last clearLog.
    QStringList calls()
    {
        QStringList out;
        for (const RequestLogEntry &e : server.requestLog())
            out << QString::fromUtf8(e.method + ' ' + e.path());
        return out;
    }

    QList<RequestLogEntry> log(const QByteArray &method)
    {
        QList<RequestLogEntry> out;
        for (const RequestLogEntry &e : server.requestLog()) {
            if (e.method == method)
                out << e;
        }
        return out;
    }
};

// Local rows of a table matching a condition.
inline std::vector<CRow> rowsOf(const TableDef &table, const Cond &condition = Cond())
{
    return basicdata::get_filter(table, condition, "id");
}

inline QString firstText(const TableDef &table, const Cond &condition, const char *column)
{
    const auto rows = rowsOf(table, condition);
    return rows.empty() ? QString() : rows.front().text(column);
}

// Everything the seven mirrored tables hold, for before/after comparisons.
inline QList<QVariantMap> snapshot()
{
    QList<QVariantMap> all;
    for (const TableDef *table : {&CFriendMain::tableDef(), &CGroupMain::tableDef(), &CGroupMember::tableDef(),
                                  &COrgMain::tableDef(), &COrgMember::tableDef(), &COrgMemberExternal::tableDef(),
                                  &CUserSet::tableDef()}) {
        for (const CRow &row : rowsOf(*table)) {
            QVariantMap map = row.toMap();
            map.insert("table", table->name());
            all << map;
        }
    }
    return all;
}

// The label list stored for a subject, or "absent".
inline QString labelsOf(const QString &sbig, const QString &subject)
{
    const auto rows = rowsOf(CUserSet::tableDef(), Cond::eq("sbig", sbig) && Cond::eq("stiny", subject)
                                                       && Cond::eq("ssmall", "label"));
    return rows.empty() ? QString("absent") : rows.front().text("sinfo");
}

inline QString catalogueOf(const QString &sbig)
{
    const auto rows = rowsOf(CUserSet::tableDef(), Cond::eq("sbig", sbig) && Cond::eq("ssmall", "alllabel"));
    return rows.empty() ? QString("absent") : rows.front().text("sinfo");
}
