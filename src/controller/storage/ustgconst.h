#pragma once

// What the drive browser and its views share: the browser's sizes, the folder
// kinds, the extension lists that decide how a file is shown and opened, the
// icon of an entry, and the browser entry made from a listing object.

#include <QIcon>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

inline constexpr int MAIN_WIDTH = 1000;
inline constexpr int MAIN_HEIGHT = 647;
inline constexpr int LEFT_WIDTH = 360;
inline constexpr int LEFT_TOP_HEIGHT = 53;
inline constexpr const char *RESOURCE_PATH = "./resources";

// Folder kinds (`system` of a folder).
enum : int {
    FT_COMMON = 0,
    FT_ROOT = 1,
    FT_MEETING = 2,
    FT_SHARE = 3,
    FT_ROOT_MEETING = 4,
    FT_ROOT_ENTERPRISE = 5,
    FT_DEPARTMENT = 6,
    FT_USER_ENTERPRISE = 7,
    FT_DEPARTMENT_RECYCLE = 8,
    FT_ENTERPRISE_SHARE = 9,
    FT_GROUP_SHARE = 10,
    FT_DEPARTMENT_SHARE = 11,
    FT_SINGLE_ENTERPRISE_SHARE = 12,
    FT_SINGLE_GROUP_SHARE = 13,
    FT_SINGLE_DEPARTMENT_SHARE = 14,
};

// Lower-case extensions without the dot, compared exactly with a file's `filetype`.
extern const QStringList LST_PIC_EXT;
extern const QStringList LST_VIDEO_EXT;
extern const QStringList LST_AUDIO_EXT;
extern const QStringList LST_WORD_EXT;
extern const QStringList LST_PDF_EXT;
extern const QStringList LST_EXCEL_EXT;
extern const QStringList LST_PPT_EXT;
extern const QStringList LST_ZIP_EXT;
extern const QStringList LST_HTML_EXT;
extern const QStringList LST_TXT_EXT;

// The picture file name (under RESOURCE_PATH/icon/) of an entry: a folder
// (int_type 0) by its icontype as text, a file by its extension.
[[nodiscard]] QString get_icon_by_folder_file_type(int int_type, const QString &str_icon_type);
// The path of a picture of the icon folder.
[[nodiscard]] QString stgIconPath(const QString &pictureName);
// One icon per picture name, loaded the first time it is asked for and shared
// by every row and thumbnail after (GUI thread only).
[[nodiscard]] const QIcon &sharedStgIcon(const QString &pictureName);

// The product's picture in the title bar of the drive's own windows (GUI thread only).
[[nodiscard]] const QIcon &stgWindowIcon();

// One shown folder or file.
struct StgEntry {
    int type = 0; // 0 folder, 1 file
    QString id;
    QString name;
    QString ext;            // files: filetype
    QString str_modifytime; // "%Y/%m/%d" local
    QString size;           // "-" for folders, else the short size text
    qint64 bytes = -1;      // filesize; -1 for folders (they sort first)
    qint64 modifytime = 0;  // whole seconds
    QString icontype;       // folders: icontype as text
    qint64 system = 0;      // folders: their own kind
    QString picture;        // icon picture name

    [[nodiscard]] bool isFolder() const { return type == 0; }
    [[nodiscard]] QString typeText() const { return isFolder() ? QStringLiteral("folder") : QStringLiteral("file"); }
};

// The entry of a listing object (type 0: an object of `folders`, 1: of `files`).
[[nodiscard]] StgEntry makeStgEntry(const nlohmann::ordered_json &object, int type);
// The entries of a folder listing: its folders, then its files, each in the order received.
[[nodiscard]] std::vector<StgEntry> stgEntriesOf(const nlohmann::ordered_json &listing);
// A member of a JSON object as text (numbers written out); empty when absent or null.
[[nodiscard]] QString stgText(const nlohmann::ordered_json &object, const char *key);
// A member as a whole number (text or number); `fallback` when absent or not a number.
[[nodiscard]] qint64 stgNumber(const nlohmann::ordered_json &object, const char *key, qint64 fallback = 0);
