#pragma once

class Service;
class Store;

// The contacts resources (grp/v1 friends, groups, groupmembers, orgs and its
// actions, orgmembers, orgmemberinfos, orgmemberexternals, actionrequests,
// groupnotices; sso/v1 usersets, users profile change, regions). Seeds the
// demo account's contacts and the region tree once per store.
void registerContactsRoutes(Service &service);

// Demo contacts of user 10001 and the regions, once per store.
void seedContacts(Store &store);

// A very large account: user 20001, telephone 13900000000, password
// "demo1234", with 5,000 friends, 500 groups of 500 members, one enterprise of
// 50,000 members in 200 departments, 2,000 external contacts and 10,000
// settings. Does nothing when the store holds it already.
void generateLargeAccount(Store &store);
// Changes 1% of each of the large account's collections (some as deletions),
// for incremental synchronisation runs.
void touchLargeAccount(Store &store);

// The families registerContactsRoutes registers, one file each
// (contactgrouproutes.cpp, contactorgroutes.cpp, contactssoroutes.cpp); what
// they share is in contactcommon.h.
void registerFriendRoutes(Service &service);
void registerGroupRoutes(Service &service);
void registerOrgRoutes(Service &service);
void registerSsoContactRoutes(Service &service);
