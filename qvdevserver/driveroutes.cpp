// The drive on this service: one Drive shared by its route families, and
// its test hooks.

#include "driveroutes.h"

#include "drivecommon.h"
#include "query.h"
#include "resultcodes.h"
#include "routes.h"
#include "service.h"
#include "store.h"

namespace {

using drive::Drive;

// PUT /_dev/drive/files {"folderid", "filename", "content", "pages"}: a file
// with any name (kept as given, even one no upload would accept) and content.
void putFileHook(Service &service, Drive &drive, const httplib::Request &req, httplib::Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body)
        return;
    const std::string folderId = textOf(*body, "folderid");
    const auto folder = drive.folder(folderId);
    if (!folder)
        return refuse(res, rc::kStgNoSuchFolder, "no such folder");
    auto lock = service.store().lock();
    const std::string content = textOf(*body, "content");
    const std::string md5 = drive.putContent(content);
    const auto owner = drive::wholeNumber(folder->value("owner", std::string()));
    const auto pages = drive::wholeNumber(textOf(*body, "pages"));
    Json file = drive.addFile(folderId, "placeholder", owner.value_or(0), md5, std::int64_t(content.size()),
                              int(pages.value_or(1)));
    file["filename"] = textOf(*body, "filename");
    file["filetype"] = drive::fileType(file["filename"].get<std::string>());
    drive.saveFile(file);
    reply(res, envelope(rc::kOk, Json::array({file})));
}

} // namespace

void registerDriveRoutes(Service &service)
{
    const auto drive = std::make_shared<drive::Drive>(service.store(), service.options().dbPath + ".content");
    seedDrive(service.store(), *drive, service.options().largeFolder);
    registerDriveFolderRoutes(service, drive);
    registerDriveTransferRoutes(service, drive);
    registerDriveSharingRoutes(service, drive);
    registerDriveCollabRoutes(service, drive);
    registerDrivePictureRoutes(service);
    Service *s = &service;
    // PUT /_dev/drive/clock {"advance_seconds": n}: the drive's clock moves on.
    service.devRoute("PUT", "/_dev/drive/clock", [drive](const httplib::Request &req, httplib::Response &res) {
        const auto body = jsonBody(req, res);
        if (!body)
            return;
        drive->advanceClock(body->value("advance_seconds", 0.0));
        reply(res, envelope(rc::kOk));
    });
    service.devRoute("PUT", "/_dev/drive/files", [s, drive](const httplib::Request &req, httplib::Response &res) {
        putFileHook(*s, *drive, req, res);
    });
}
