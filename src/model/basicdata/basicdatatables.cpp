/*
 * Describes the contacts tables and holds their rows in memory. Each tableDef() builds one static
 * TableDef with the column list, from which the CREATE TABLE and index statements are made, and
 * basicdataTables() gathers them in creation order. A CRow points to its TableDef and keeps one
 * value per column plus a mask of the columns that were set. A column's position in the list is
 * its index in the row, its bit in the mask and its place in a SELECT, so the lists drive both
 * storage and saving.
 */
#include "basicdatatables.h"

#include <QStringList>

namespace {

// Short names keep the column lists below readable. Only V is followed by a length.
constexpr ColumnType B = ColumnType::BigInt;
constexpr ColumnType I = ColumnType::Integer;
constexpr ColumnType T = ColumnType::DateTime;
constexpr ColumnType V = ColumnType::Varchar;

// SQLite derives the column's affinity from this text: BIGINT and INTEGER give integer, VARCHAR
// gives text and DATETIME gives numeric. It does not enforce the VARCHAR length, so longer texts
// are stored whole.
QString typeText(const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::BigInt: return QStringLiteral("BIGINT");
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Varchar: return QStringLiteral("VARCHAR(%1)").arg(c.length);
    }
    return {};
}

} // namespace

// The id must come first, since RowWriter takes column 0 as the key, and the list must not exceed
// 64 columns, the width of the carried mask.
TableDef::TableDef(const char *name, std::vector<ColumnDef> columns, const char *versionColumn)
    : m_name(name), m_columns(std::move(columns)), m_versionColumn(versionColumn)
{
}

// Exact, case-sensitive match. Returns -1 for an unknown name, for callers to whom a missing
// column is a normal case, such as RowWriter looking for status.
int TableDef::indexOf(std::string_view column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (column == m_columns[i].name)
            return int(i);
    }
    return -1;
}

// For callers that cannot go on without the column: throws UnknownColumnError naming the table and
// the column.
int TableDef::requireIndex(std::string_view column) const
{
    const int index = indexOf(column);
    if (index < 0)
        throw UnknownColumnError(std::string(m_name) + " has no column " + std::string(column));
    return index;
}

QString TableDef::createStatement() const
{
    QStringList columns;
    for (const ColumnDef &c : m_columns) {
        QString def = QString::fromLatin1(c.name) + QLatin1Char(' ') + typeText(c);
        // The key is what ON CONFLICT (id) in RowWriter needs. NOT NULL is spelled out because
        // SQLite allows nulls in a primary key that is not exactly INTEGER. As BIGINT the id is
        // also no alias of rowid, so ordering by rowid is not ordering by id.
        if (qstrcmp(c.name, "id") == 0)
            def += QStringLiteral(" NOT NULL PRIMARY KEY");
        columns << def;
    }
    // A table that already exists is left as it is, so a column added to a list below does not
    // reach databases made before.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QString::fromLatin1(m_name), columns.join(QStringLiteral(", ")));
}

// For friendmain this gives CREATE INDEX IF NOT EXISTS friendmain_fver ON friendmain (fver). A
// table without a version column gives an empty string, which basicdataSchema skips.
QString TableDef::versionIndexStatement() const
{
    if (!m_versionColumn)
        return {};
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%2)")
        .arg(QString::fromLatin1(m_name), QString::fromLatin1(m_versionColumn));
}

// Keeps a pointer to the table, which must outlive the row; the static definitions below do.
CRow::CRow(const TableDef &table) : m_table(&table), m_values(size_t(table.columnCount())) {}

// An unknown column counts as not carried, whereas value() and set() by name throw for it.
bool CRow::carries(std::string_view column) const
{
    const int index = m_table->indexOf(column);
    return index >= 0 && carries(index);
}

// A column that was not set gives an invalid QVariant, from which text() makes an empty string and
// number() makes 0. Use carries() to tell that from a stored empty value or zero.
QVariant CRow::value(std::string_view column) const { return m_values[size_t(m_table->requireIndex(column))]; }

QString CRow::text(std::string_view column) const { return value(column).toString(); }

qint64 CRow::number(std::string_view column) const { return value(column).toLongLong(); }

// Setting a null still marks the column as carried, so saving writes NULL. The index is not
// checked and must lie within the table. The 1 is widened to 64 bits before the shift so that high
// columns get their bit; column 6 sets 64.
void CRow::set(int column, const QVariant &value)
{
    m_values[size_t(column)] = value;
    m_carried |= std::uint64_t(1) << column;
}

void CRow::set(std::string_view column, const QVariant &value) { set(m_table->requireIndex(column), value); }

// Holds carried columns only, nulls included. The map sorts by key, so the table's column order is
// lost.
QVariantMap CRow::toMap() const
{
    QVariantMap map;
    for (int i = 0; i < m_table->columnCount(); ++i) {
        if (carries(i))
            map.insert(QString::fromLatin1(m_table->column(i).name), m_values[size_t(i)]);
    }
    return map;
}

// The static is built on the first call and keeps one address for the whole run, which
// basicdata::save relies on when it compares tables. The same holds for the definitions below.
const TableDef &CFriendMain::tableDef()
{
    static const TableDef t("friendmain",
                            {{"id", B}, {"ctime", T}, {"utime", T}, {"userid", B}, {"fuserid", B}, {"fver", B},
                             {"status", V, 1}, {"groupid", B}, {"utel", V, 50}, {"username", V, 60},
                             {"avatar", V, 1024}, {"online", V, 50}},
                            "fver");
    return t;
}

// Status is column 9 here but column 6 in friendmain, which is why RowWriter looks it up by name
// for each table.
const TableDef &CGroupMain::tableDef()
{
    static const TableDef t("groupmain",
                            {{"id", B}, {"ctime", T}, {"utime", T}, {"gadmin", B}, {"gadmincheck", V, 1},
                             {"gavatar", V, 1024}, {"gname", V, 100}, {"gtype", I}, {"gver", B}, {"status", V, 1},
                             {"orgid", B}, {"maxnum", I}},
                            "gver");
    return t;
}

// Just the id is constrained, so two rows with the same groupid and userid but different ids can
// both be stored.
const TableDef &CGroupMember::tableDef()
{
    static const TableDef t("groupmember",
                            {{"id", B}, {"ctime", T}, {"utime", T}, {"groupid", B}, {"userid", B}, {"gmver", B},
                             {"status", V, 1}, {"utel", V, 50}, {"username", V, 60}, {"avatar", V, 1024},
                             {"online", V, 50}, {"actionfrom", V, 50}, {"useridfrom", B}, {"musername", V, 60},
                             {"addfromuserid", B}, {"port", V, 60}, {"ip", V, 60}},
                            "gmver");
    return t;
}

const TableDef &COrgMain::tableDef()
{
    static const TableDef t("orgmain",
                            {{"id", B},          {"ctime", T},           {"utime", T},        {"orgadmin", B},
                             {"orgeid", B},      {"gadmincheck", V, 1},  {"orgavatar", V, 1024},
                             {"orgname", V, 100}, {"orgparent", B},      {"orgtype", V, 1},   {"orgver", B},
                             {"status", V, 1},   {"isauth", V, 1},       {"groupid", B},      {"maxnum", I},
                             {"seqid", I},       {"orgtopid", B},        {"orglevels", V, 2000},
                             {"orgshortname", V, 100}, {"ma1", B},       {"ma2", B},          {"ma3", B},
                             {"ma4", B}},
                            "orgver");
    return t;
}

const TableDef &COrgMember::tableDef()
{
    static const TableDef t("orgmember",
                            {{"id", B}, {"ctime", T}, {"utime", T}, {"orgid", B}, {"orgtopid", B}, {"orgminfoid", B},
                             {"userid", B}, {"orgmver", B}, {"status", V, 1}, {"utel", V, 50}, {"username", V, 60},
                             {"avatar", V, 1024}, {"musername", V, 60}, {"orgjobs", V, 512}},
                            "orgmver");
    return t;
}

// Status stands at index 19, after the contact fields, which changes nothing for saving since it
// is found by name.
const TableDef &COrgMemberExternal::tableDef()
{
    static const TableDef t("orgmemberexternal",
                            {{"id", B},          {"ctime", T},          {"utime", T},         {"orgtopid", B},
                             {"orgminfoid", B},  {"userid", B},         {"orgmexver", B},     {"utel", V, 50},
                             {"username", V, 60}, {"avatar", V, 1024},  {"musername", V, 60}, {"madd", V, 512},
                             {"mcadd", V, 512},  {"memail", V, 128},    {"mmsn", V, 128},     {"mqq", V, 20},
                             {"mrem", V, 512},   {"mtellist", V, 1024}, {"mweix", V, 128},    {"status", V, 1},
                             {"department", V, 100}, {"depposition", V, 100}, {"company", V, 256}},
                            "orgmexver");
    return t;
}

const TableDef &CUserSet::tableDef()
{
    static const TableDef t("userset",
                            {{"id", B}, {"ctime", T}, {"utime", T}, {"sbig", V, 50}, {"sinfo", V, 4000},
                             {"ssmall", V, 50}, {"stiny", V, 50}, {"sver", B}, {"status", V, 1}},
                            "sver");
    return t;
}

// Has neither a status nor a version column: a save cannot delete a row, new rows get no "A", and
// no index is made. Rows are removed through deleteAllOn or delete_all.
const TableDef &CFfMain::tableDef()
{
    static const TableDef t("ffmain", {{"id", B}, {"ctime", T}, {"expireat", T}, {"groupid", B}, {"lat", V, 100},
                                       {"lon", V, 100}, {"ffpass", I}, {"groupuserid", B},
                                       {"groupusername", V, 60}});
    return t;
}

// The lat and lon columns are text, so Cond::gt and ordering compare them as text, where "9" comes
// after "10".
const TableDef &CFfMember::tableDef()
{
    static const TableDef t("ffmember", {{"id", B}, {"ffid", B}, {"userid", B}, {"lat", V, 100}, {"lon", V, 100},
                                         {"utel", V, 50}, {"username", V, 60}, {"avatar", V, 1024}});
    return t;
}

// Has a status but no version column, so the delete rule of RowWriter applies while no index is
// made.
const TableDef &CGroupNotice::tableDef()
{
    static const TableDef t("groupnotice", {{"id", B}, {"ctime", T}, {"utime", T}, {"groupid", B}, {"userid", B},
                                            {"status", V, 1}, {"title", V, 1024}, {"content", V, 4000},
                                            {"attachments", V, 4000}});
    return t;
}

// The widest table, with 28 columns, so its last one uses bit 27 of the mask. Unlike orgid,
// authuserid is text and is read back as such.
const TableDef &COrgEnterprise::tableDef()
{
    static const TableDef t("orgenterprise",
                            {{"id", B},              {"ctime", T},            {"utime", T},
                             {"authdate", T},        {"commitedate", T},      {"authuserid", V, 50},
                             {"orgid", B},           {"owner", V, 60},        {"status", V, 1},
                             {"calsssid", I},        {"regionid", I},         {"caimage", V, 1024},
                             {"caerrordesc", V, 1024}, {"caisauth", V, 1},    {"blimage", V, 1024},
                             {"blerrordesc", V, 1024}, {"blisauth", V, 1},    {"blid", V, 100},
                             {"idimage", V, 1024},   {"idimageback", V, 1024}, {"iderrordesc", V, 1024},
                             {"idisauth", V, 1},     {"identity", V, 18},     {"idname", V, 60},
                             {"regionname", V, 100}, {"classname", V, 200},   {"address", V, 1024},
                             {"webpage", V, 1024}});
    return t;
}

// Without a status column, saving a row here either inserts it or merges it over the stored one.
const TableDef &COrgMemberInfo::tableDef()
{
    static const TableDef t("orgmemberinfo",
                            {{"id", B},          {"ctime", T},         {"utime", T},          {"orgtopid", B},
                             {"orgminfoid", B},  {"userid", B},        {"utel", V, 50},       {"username", V, 60},
                             {"avatar", V, 1024}, {"musername", V, 60}, {"orgjobs", V, 512},  {"mnumber", V, 60},
                             {"birthday", V, 20}, {"madd", V, 512},    {"mcadd", V, 512},     {"memail", V, 128},
                             {"mmsn", V, 128},   {"mqq", V, 20},       {"mrem", V, 512},      {"mtellist", V, 1024},
                             {"mweix", V, 128}});
    return t;
}

// basicdataSchema creates what is listed here, in this order, and then the version indexes, so a
// new table has to be added to this list to be created.
const std::vector<const TableDef *> &basicdataTables()
{
    static const std::vector<const TableDef *> all = {
        &CFriendMain::tableDef(),  &CGroupMain::tableDef(),  &CGroupMember::tableDef(),
        &COrgMain::tableDef(),     &COrgMember::tableDef(),  &COrgMemberExternal::tableDef(),
        &CUserSet::tableDef(),     &CFfMain::tableDef(),     &CFfMember::tableDef(),
        &CGroupNotice::tableDef(), &COrgEnterprise::tableDef(), &COrgMemberInfo::tableDef(),
    };
    return all;
}
