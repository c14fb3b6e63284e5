#pragma once

#include "view/storage/ui_fstgfileinfo.h"

#include <QDialog>

#include <nlohmann/json.hpp>

// Details of a file or folder ("文件属性" / "文件夹信息"). The callers fill
// the value labels and the share list; fill_file() and fill_folder() do it
// from the answer of `info` of CFiles or CFolders.
class CStgFileInfo final : public QDialog, public Ui_stg_fStgFileInfo
{
    Q_OBJECT
public:
    explicit CStgFileInfo(QWidget *parent = nullptr);

    void fill_file(const nlohmann::ordered_json &info);
    void fill_folder(const nlohmann::ordered_json &info);

    // Asks the details of a file (or folder) on a worker and shows them in a
    // new application-modal dialog that deletes itself when closed; a failure
    // is shown in a box titled "出错". `requester` going away drops the answer.
    static void show_details(const QString &id, bool isFolder, QWidget *requester);

private:
    void showPicture(const QString &pictureName);
};
