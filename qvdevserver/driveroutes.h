#pragma once

#include "drivestore.h"

#include <httplib.h>

#include <memory>

class Call;
class Service;
class Store;

// The drive's route families share one Drive.
using DrivePtr = std::shared_ptr<drive::Drive>;

void registerDriveFolderRoutes(Service &service, const DrivePtr &drive);
void registerDriveTransferRoutes(Service &service, const DrivePtr &drive);
void registerDriveSharingRoutes(Service &service, const DrivePtr &drive);
void registerDriveCollabRoutes(Service &service, const DrivePtr &drive);

// The demo drive, once per store; the folder of 10,000 entries when asked.
void seedDrive(Store &store, drive::Drive &drive, bool largeFolder);

namespace drive {
// The folder named by a request's id, the caller's root for the empty id;
// refuses (and returns nothing) when it is unknown or out of the caller's reach.
[[nodiscard]] std::optional<Json> reachableFolder(Call &call, Drive &drive, const std::string &id);
// The file of that id when the caller may reach its folder; refuses otherwise.
[[nodiscard]] std::optional<Json> reachableFile(Call &call, Drive &drive, const std::string &id);
// Answers 200 with the file at `path` streamed from disk (Content-Length `size`).
void streamContent(httplib::Response &res, const std::string &path, std::int64_t size);
} // namespace drive
