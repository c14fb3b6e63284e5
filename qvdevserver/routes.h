#pragma once

class Service;
class Store;

// One registration function per resource family; main() calls them all
// before Service::finish().
void registerSsoRoutes(Service &service);
void registerMeetingRoutes(Service &service);
void registerReservationRoutes(Service &service);
void registerAvatarRoutes(Service &service);
void registerDrivePictureRoutes(Service &service);
// Folders, files, transfers and the drive's other resources.
void registerDriveRoutes(Service &service);

// Fills a new store with the demo account and its surroundings, with dates
// relative to now. Does nothing when the store was seeded before.
void seedDemo(Store &store);
