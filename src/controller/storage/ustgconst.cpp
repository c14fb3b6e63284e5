/*
 * Turns the JSON of a drive listing into the entries the browser shows, and names a picture for
 * each. The folders and files of a listing pass one by one through makeStgEntry(), which reads
 * members through two tolerant helpers, so an absent member gives an empty text or a fallback
 * number. An entry carries just the name of its picture; the icon itself is loaded separately and
 * kept in a cache by that name. Picture paths start from a relative resource folder, so they
 * depend on the working directory of the process.
 */
#include "ustgconst.h"

#include "lib/file/filehelp.h"
#include "lib/serviceconv.h"

#include <QHash>

#include <ctime>

const QStringList LST_PIC_EXT = {"jpg", "png", "gif", "jpeg", "bmp", "jpe", "tif", "tiff"};
const QStringList LST_VIDEO_EXT = {"mp4", "mov", "avi"};
const QStringList LST_AUDIO_EXT = {"mp3", "amr", "wav", "war", "acc", "flac"};
const QStringList LST_WORD_EXT = {"docx", "doc", "word", "dotx", "psw", "ott", "rtf"};
const QStringList LST_PDF_EXT = {"pdf", "pct"};
const QStringList LST_EXCEL_EXT = {"xlsx", "xls", "xltx", "xlt", "csv", "ods", "dbf"};
const QStringList LST_PPT_EXT = {"ppt", "pptx", "pot", "potx"};
const QStringList LST_ZIP_EXT = {"zip", "rar", "tar", "gz"};
const QStringList LST_HTML_EXT = {"html", "xhml", "xml"};
const QStringList LST_TXT_EXT = {"txt"};

QString get_icon_by_folder_file_type(int int_type, const QString &str_icon_type)
{
    // The folder's code is compared as text because stgText() wrote it out: the number 6 and the
    // string "6" give the same picture.
    if (int_type == 0) {
        if (str_icon_type == QLatin1String("6"))
            return QStringLiteral("Cloud_Filetype_Flie_Ys66_66.png");
        if (str_icon_type == QLatin1String("1"))
            return QStringLiteral("Cloud_Filetype_Meetingfile_Ys66_66.png");
        if (str_icon_type == QLatin1String("5"))
            return QStringLiteral("Cloud_Filetype_Sharefile_Ys66_66.png");
        return QStringLiteral("Cloud_Filetype_File_Ys66_66.png");
    }
    // The first matching row wins, so an extension put into two lists would take the picture of
    // the earlier row. The rows hold addresses, which spares copying the lists.
    static const struct {
        const QStringList *list;
        const char *picture;
    } table[] = {
        {&LST_PIC_EXT, "Cloud_Filetype_Img66_66.png"},     {&LST_VIDEO_EXT, "Cloud_Filetype_Video66_66.png"},
        {&LST_AUDIO_EXT, "Cloud_Filetype_Audio66_66.png"}, {&LST_WORD_EXT, "Cloud_Filetype_Word66_66.png"},
        {&LST_PDF_EXT, "Cloud_Filetype_Pdf66_66.png"},     {&LST_EXCEL_EXT, "Cloud_Filetype_Excel66_66.png"},
        {&LST_PPT_EXT, "Cloud_Filetype_Ppt66_66.png"},     {&LST_ZIP_EXT, "Cloud_Filetype_Zip66_66.png"},
        {&LST_HTML_EXT, "Cloud_Filetype_Html66_66.png"},   {&LST_TXT_EXT, "Cloud_Filetype_Txt66_66.png"},
    };
    for (const auto &row : table) {
        // The comparison is case-sensitive: "jpg" matches, while "JPG" falls through to the
        // unknown picture, as an empty extension does.
        if (row.list->contains(str_icon_type))
            return QString::fromLatin1(row.picture);
    }
    return QStringLiteral("Cloud_Filetype_Unknown66_66.png");
}

QString stgIconPath(const QString &pictureName)
{
    return QString::fromLatin1(RESOURCE_PATH) + QStringLiteral("/icon/") + pictureName;
}

// The reference points into the hash, so a caller that keeps the icon across later calls should
// copy it; a QIcon copy is cheap because its data is shared.
const QIcon &sharedStgIcon(const QString &pictureName)
{
    static QHash<QString, QIcon> icons;
    auto it = icons.find(pictureName);
    if (it == icons.end()) {
        QIcon icon;
        icon.addFile(stgIconPath(pictureName), QSize(), QIcon::Normal, QIcon::Off);
        // The entry is stored whether or not the file could be loaded, so each name goes through
        // addFile() once.
        it = icons.insert(pictureName, icon);
    }
    return *it;
}

const QIcon &stgWindowIcon()
{
    // Made on the first call and not at program start, because the application object must exist
    // before icons are loaded.
    static const QIcon icon(QString::fromLatin1(RESOURCE_PATH) + QStringLiteral("/images/logo6464.png"));
    return icon;
}

QString stgText(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return QString();
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return QString();
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    if (found->is_number_float()) {
        const double v = found->get<double>();
        // Whole values are written without an exponent: 1500000.0 gives "1500000", where
        // QString::number() on the double would give "1.5e+06". A value such as 2.5 keeps its
        // fraction.
        const std::optional<qint64> whole = rangedWhole(v);
        return whole && double(*whole) == v ? QString::number(*whole) : QString::number(v);
    }
    // Booleans, arrays and objects come out as their JSON text, for example "true".
    return QString::fromStdString(found->dump());
}

qint64 stgNumber(const nlohmann::ordered_json &object, const char *key, qint64 fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // A number out of the 64-bit range (a size of 1e300) counts as missing.
    return rangedWhole(*found).value_or(fallback);
}

namespace
{

// "%Y/%m/%d" in local time. The C library's conversion: QDateTime's time zone
// lookup per entry took most of the time of a 10,000-entry listing.
QString localDateText(qint64 secs)
{
    const std::time_t t = std::time_t(secs);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return QString();
    char text[32];
    // A date such as 2024/03/05 takes 10 characters. If the text didn't fit, strftime would return
    // 0 and the result would be empty.
    const std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d", &local);
    return QString::fromLatin1(text, int(n));
}

} // namespace

StgEntry makeStgEntry(const nlohmann::ordered_json &object, int type)
{
    StgEntry e;
    e.type = type;
    // A missing time becomes 0 and is shown as the local date of the epoch: 1970/01/01, or
    // 1969/12/31 west of Greenwich.
    e.modifytime = stgNumber(object, "modifytime");
    e.str_modifytime = localDateText(e.modifytime);
    if (type == 0) {
        e.id = stgText(object, "folderid");
        e.name = stgText(object, "foldername");
        e.size = QStringLiteral("-");
        e.bytes = -1;
        e.icontype = stgText(object, "icontype");
        e.system = stgNumber(object, "system");
        e.picture = get_icon_by_folder_file_type(0, e.icontype);
    } else {
        e.id = stgText(object, "fileid");
        e.name = stgText(object, "filename");
        e.ext = stgText(object, "filetype");
        // A missing size becomes 0, which keeps such a file distinct from folders with their -1.
        e.bytes = stgNumber(object, "filesize");
        e.size = str_file_size_help(e.bytes);
        e.picture = get_icon_by_folder_file_type(1, e.ext);
    }
    return e;
}

std::vector<StgEntry> stgEntriesOf(const nlohmann::ordered_json &listing)
{
    std::vector<StgEntry> out;
    if (!listing.is_object())
        return out;
    const auto folders = listing.find("folders");
    const auto files = listing.find("files");
    // The end test must come first, as an absent member can't be dereferenced. A member that is
    // absent or no array counts as an empty list, so a listing with files alone still works.
    const bool hasFolders = folders != listing.end() && folders->is_array();
    const bool hasFiles = files != listing.end() && files->is_array();
    out.reserve((hasFolders ? folders->size() : 0) + (hasFiles ? files->size() : 0));
    if (hasFolders) {
        // An element that isn't an object still gives an entry, with empty texts, so the result
        // has as many entries as the two arrays have elements.
        for (const auto &f : *folders)
            out.push_back(makeStgEntry(f, 0));
    }
    if (hasFiles) {
        for (const auto &f : *files)
            out.push_back(makeStgEntry(f, 1));
    }
    return out;
}
