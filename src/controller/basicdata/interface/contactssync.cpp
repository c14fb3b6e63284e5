/*
 * Ties each stored version key to the function that synchronises its collection, as one fixed
 * table that callers walk from front to back.
 */
#include "contactssync.h"

#include "cfriendinterface.h"
#include "cgroupinterface.h"
#include "cgroupmemberinterface.h"
#include "corginterface.h"
#include "corgmemberexternalinterface.h"
#include "corgmemberinterface.h"
#include "cusersetinterface.h"

const std::array<ContactsSyncStep, 7> &contactsSyncSteps()
{
    // Built on the first call and kept, so the returned reference stays valid. A new step also
    // needs the array size raised here and in the header; a size larger than the list would leave
    // null function pointers.
    static const std::array<ContactsSyncStep, 7> steps = {{
        {"CURRENT_USER_FRIENDMAIN_VERSION", &CFriendInterface::get_online_friends},
        {"CURRENT_USER_GROUPMAIN_VERSION", &CGroupInterface::get_online_groups},
        {"CURRENT_USER_GROUPMEMBER_VERSION", &CGroupMemberInterface::get_online_groupmembers},
        {"CURRENT_USER_ORGMAIN_VERSION", &COrgInterface::get_online_orgs},
        {"CURRENT_USER_ORGMEMBER_VERSION", &COrgMemberInterface::get_online_orgmembers},
        {"CURRENT_USER_ORGMEMBEREXTERNAL_VERSION", &COrgMemberExternalInterface::get_online_orgmemberexternals},
        {"CURRENT_USER_USERSET_VERSION", &CUsersetInterface::get_online_userset},
    }};
    return steps;
}
