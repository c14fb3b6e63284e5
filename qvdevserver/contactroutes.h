#pragma once

#include "json.h"

#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Shared by the contacts route files.
void registerOrgRoutes(Service &service);
void registerSsoContactRoutes(Service &service);
// GET of a versioned collection: a "+version" filter alone is answered from
// the version index; any other query runs over the caller's visible records.
void contactsList(Service &service, const std::string &resource, const httplib::Request &req,
                  httplib::Response &res);
// PUT path/{id} with a change, and PUT path with {"data": [changes with id]}.
void registerContactChanges(Service &service, const std::string &path, const std::string &resource);
// A new group with the creator as administrator and first member.
Json contactsCreateGroup(Store &store, std::int64_t creator, const std::string &name,
                         const std::vector<std::string> &members, const std::string &orgId);
