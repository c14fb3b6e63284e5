/*
 * Builds the details dialog of a storage entry and fills its labels from a JSON answer.
 * show_details() is the way in: it fetches the JSON through a task runner, and the success handler
 * creates the dialog, passes the JSON to fill_file() or fill_folder() and then shows it. Both fill
 * methods draw the icon through showPicture(), which needs the scene set up by the constructor,
 * and take times and share names from the helpers at the top.
 */
#include "controller/storage/viewer/cstgfileinfo.h"

#include "base/globalconst.h"
#include "controller/storage/interface/cfiles.h"
#include "controller/storage/interface/cfolders.h"
#include "controller/storage/stgtaskrunner.h"
#include "controller/storage/ustgconst.h"
#include "lib/file/filehelp.h"
#include "lib/serviceconv.h"
#include "lib/timeutil.h"
#include "view/storage/stgelided.h"
#include "view/windowplacement.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPointer>
#include <QStringListModel>

#include <cmath>

namespace
{

using Json = nlohmann::ordered_json;

constexpr int kSmallestCaption = 9; // pixels

// Times come as Unix seconds, whole or with a fraction.
QString localTime(const Json &info, const char *member)
{
    // Text that is not a number, empty text included, gives a blank label instead of the time of
    // second 0.
    bool ok = false;
    const double seconds = memberTextOr(info, member).toDouble(&ok);
    // floor() goes down for negative values as well: 1700000000.9 gives 1700000000 and -0.5 gives
    // -1, where the cast alone would give 0.
    return ok ? timestamp_to_strtime(qint64(std::floor(seconds))) : QString();
}

// Names from "share" come first, then those from "enterpriseshare"; a user in both is listed
// twice. A list that is absent or not an array is passed over without losing the other.
QStringList shareNames(const Json &info)
{
    QStringList names;
    for (const char *list : {"share", "enterpriseshare"}) {
        const auto found = info.find(list);
        if (found == info.end() || !found->is_array())
            continue;
        for (const Json &user : *found)
            names << memberTextOr(user, "username");
    }
    return names;
}

} // namespace

CStgFileInfo::CStgFileInfo(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // A dialog of a given size: a title and a close button, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(stgWindowIcon());
    // The picture place shows the entry's icon, without the view's frame.
    graphicsView->setFrameShape(QFrame::NoFrame);
    graphicsView->setStyleSheet(QStringLiteral("background:transparent;"));
    graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not own its scene, so the dialog is made the parent and deletes it.
    graphicsView->setScene(new QGraphicsScene(this));
    // The layout's 54 x 12 captions cut "创建时间：" after its fourth glyph. Each
    // caption keeps its place and grows to its text, up to the value beside it
    // (a font too wide for that room is made smaller), as high as the values
    // so that both read on one line.
    const int valueLeft = stg_fStgFileinfo_lb_file_size->x();
    for (QLabel *caption : {label_2, label_4, label_6, label_8, label_11, label_13, label_14}) {
        // The caption of the share list may be as wide as that list; the others stop 4 pixels
        // short of the value column. With values at x 90 and a caption at x 20, room is 66.
        const int room = caption == label_14 ? stg_fStgFileinfo_lv_share->width() : valueLeft - caption->x() - 4;
        QFont font = caption->font();
        // A font set in points reports a pixelSize() of -1, so the first step takes the real size
        // from QFontInfo. From 12 pixels the loop tries 11, 10 and 9 and then stops, even if the
        // text is still too wide.
        while (QFontMetrics(font).horizontalAdvance(caption->text()) + 2 > room &&
               font.pixelSize() != kSmallestCaption) {
            const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
            font.setPixelSize(qMax(kSmallestCaption, pixels - 1));
        }
        caption->setFont(font);
        const int width = QFontMetrics(font).horizontalAdvance(caption->text()) + 2;
        // The caption is not made narrower than the layout has it: a width of 54 with text needing
        // 62 and room of 66 becomes 62.
        caption->resize(qBound(caption->width(), width, room), stg_fStgFileinfo_lb_file_size->height());
    }
}

void CStgFileInfo::showPicture(const QString &pictureName)
{
    QGraphicsScene *scene = graphicsView->scene();
    // Deletes the earlier item, so a second fill replaces the icon.
    scene->clear();
    const QSize room = graphicsView->contentsRect().size();
    QGraphicsPixmapItem *picture = scene->addPixmap(sharedStgIcon(pictureName).pixmap(room));
    picture->setData(0, pictureName);
    // Without a fixed rectangle the scene would take its extent from the pixmap, and the view
    // would centre an icon smaller than the room instead of keeping it at the top left.
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(room)));
}

void CStgFileInfo::fill_file(const Json &info)
{
    showPicture(get_icon_by_folder_file_type(1, memberTextOr(info, "filetype")));
    stgelided::setText(stg_fStgFileinfo_lb_file_name, memberTextOr(info, "filename"));
    stg_fStgFileinfo_lb_file_size->setText(str_file_size_help(memberTextOr(info, "filesize").toLongLong()));
    stgelided::setText(stg_fStgFileinfo_lb_file_format, memberTextOr(info, "filetype"));
    stgelided::setText(stg_fStgFileinfo_lb_file_position, memberTextOr(info, "parentfoldername"));
    stgelided::setText(stg_fStgFileinfo_lb_file_owner, memberTextOr(info, "ownername"));
    stg_fStgFileinfo_lb_file_createtime->setText(localTime(info, "createtime"));
    stg_fStgFileinfo_lb_file_modifytime->setText(localTime(info, "modifytime"));
    // The list view does not own its model; the dialog does, as parent.
    stg_fStgFileinfo_lv_share->setModel(new QStringListModel(shareNames(info), this));
}

void CStgFileInfo::fill_folder(const Json &info)
{
    setWindowTitle(QStringLiteral("文件夹信息"));
    showPicture(get_icon_by_folder_file_type(0, memberTextOr(info, "icontype")));
    stgelided::setText(stg_fStgFileinfo_lb_file_name, memberTextOr(info, "foldername"));
    stg_fStgFileinfo_lb_file_size->setText(QStringLiteral("-"));
    stg_fStgFileinfo_lb_file_format->setText(QStringLiteral("-"));
    // A folder's answer names its parent "parentname", a file's "parentfoldername".
    stgelided::setText(stg_fStgFileinfo_lb_file_position, memberTextOr(info, "parentname"));
    stgelided::setText(stg_fStgFileinfo_lb_file_owner, memberTextOr(info, "ownername"));
    stg_fStgFileinfo_lb_file_createtime->setText(localTime(info, "createtime"));
    stg_fStgFileinfo_lb_file_modifytime->setText(localTime(info, "modifytime"));
    stg_fStgFileinfo_lv_share->setModel(new QStringListModel(shareNames(info), this));
}

void CStgFileInfo::show_details(const QString &id, bool isFolder, QWidget *requester)
{
    const QString userId = globalconst().textOr(QStringLiteral("CURRENT_USER_USERID"));
    // The runner belongs to the requester: closing it drops the answer.
    auto *runner =
        requester->findChild<StgTaskRunner *>(QStringLiteral("stgDetailsRunner"), Qt::FindDirectChildrenOnly);
    // One runner per requester, found again by its object name, so later calls reuse it.
    if (!runner) {
        runner = new StgTaskRunner(requester);
        runner->setObjectName(QStringLiteral("stgDetailsRunner"));
    }
    QPointer<QWidget> owner(requester);
    runner->run<Json>(
        [id, isFolder, userId]() { return isFolder ? CFolders::info(id, userId) : CFiles::info(id, userId); },
        [owner, isFolder](Json info) {
            if (!owner)
                return;
            auto *dialog = new CStgFileInfo(owner->window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            if (isFolder)
                dialog->fill_folder(info);
            else
                dialog->fill_file(info);
            // Set before showing, because Qt does not apply a new modality to a window that is
            // already visible.
            dialog->setWindowModality(Qt::ApplicationModal);
            windowplacement::showCentredOn(dialog, owner);
        },
        [owner](const QString &error) {
            if (!owner)
                return;
            QMessageBox box(QMessageBox::Warning, QStringLiteral("出错"), QStringLiteral("无法获取详情：") + error,
                            QMessageBox::Ok, owner);
            // Shows the error text literally; in the default format, text that looks like markup
            // would be rendered.
            box.setTextFormat(Qt::PlainText);
            windowplacement::execCentredOn(&box, owner);
        },
        QStringLiteral("details of %1").arg(id));
}
