/*
 * Prepares the scope table and the demo records, then registers the four route families that use
 * them.
 */
#include "contactroutes.h"

#include "contactstore.h"
#include "service.h"

void registerContactsRoutes(Service &service)
{
    contacts::ensureSchema(service.store());
    seedContacts(service.store());
    registerFriendRoutes(service);
    registerGroupRoutes(service);
    registerOrgRoutes(service);
    registerSsoContactRoutes(service);
}
