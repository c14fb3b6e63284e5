/*
 * Describes the mirrored contacts collections as constants and puts them in one order. The slot
 * list is the single source of that order: it mixes the collections with bare version keys, and
 * the collection list is filtered from it. The sign-in code walks the slots to create missing keys
 * and run each synchronisation, so moving an entry here changes what is fetched first. Both lists
 * are built on first use and hold pointers to the constants.
 */
#include "synccollections.h"

namespace contactsync
{

// The table is given as a function, not a reference, so this constant needs no table description
// to exist while the program's globals are still being set up.
const SyncCollection kFriends{"GRP_FRIENDS_URL",
                              &CFriendMain::tableDef,
                              "CURRENT_USER_FRIENDMAIN_VERSION",
                              "本地成功导入好友信息！",
                              "本地成功更新friendmain的版本信息！",
                              SyncCollection::Rule::None};
const SyncCollection kGroups{"GRP_GROUPS_URL",
                             &CGroupMain::tableDef,
                             "CURRENT_USER_GROUPMAIN_VERSION",
                             "本地成功导入群组信息！",
                             "本地成功更新groupmain的版本信息！",
                             SyncCollection::Rule::DropGroupType2};
const SyncCollection kGroupMembers{"GRP_GROUPMEMBERS_URL",
                                   &CGroupMember::tableDef,
                                   "CURRENT_USER_GROUPMEMBER_VERSION",
                                   "本地成功导入群组成员信息！",
                                   "本地成功更新groupmember的版本信息！",
                                   SyncCollection::Rule::None};
const SyncCollection kOrgs{"GRP_ORGS_URL",
                           &COrgMain::tableDef,
                           "CURRENT_USER_ORGMAIN_VERSION",
                           "本地成功导入组织信息！",
                           "本地成功更新orgmain的版本信息！",
                           SyncCollection::Rule::None};
const SyncCollection kOrgMembers{"GRP_ORGMEMBERS_URL",
                                 &COrgMember::tableDef,
                                 "CURRENT_USER_ORGMEMBER_VERSION",
                                 "本地成功导入组织成员信息！",
                                 "本地成功更新orgmember的版本信息！",
                                 SyncCollection::Rule::DropJobs};
const SyncCollection kOrgMemberExternals{"GRP_ORGMEMBEREXTERNALS_URL",
                                         &COrgMemberExternal::tableDef,
                                         "CURRENT_USER_ORGMEMBEREXTERNAL_VERSION",
                                         "本地成功导入组织外部成员信息！",
                                         "本地成功更新orgmemberexternal的版本信息！",
                                         SyncCollection::Rule::None};
const SyncCollection kUsersets{"SSO_USERSETS_URL",
                               &CUserSet::tableDef,
                               "CURRENT_USER_USERSET_VERSION",
                               "本地成功导入策略信息！",
                               "本地成功更新userset的版本信息！",
                               SyncCollection::Rule::DropUserId};

namespace
{

VersionSlot of(const SyncCollection &collection)
{
    // The slot keeps the address of its argument, so only an object that lives as long as the
    // program may be passed, as the constants above do.
    return {QString::fromLatin1(collection.kvKey), &collection};
}
VersionSlot keyOnly(const char *key)
{
    // The null collection tells the first synchronisation to create the key with 0 if it is
    // missing or empty, and to fetch nothing for it.
    return {QString::fromLatin1(key), nullptr};
}

} // namespace

const std::vector<VersionSlot> &versionSlots()
{
    // Ten slots, seven of them with a collection. Groups come before their members, and
    // departments before theirs.
    static const std::vector<VersionSlot> table = {
        of(kFriends),
        of(kGroups),
        of(kGroupMembers),
        keyOnly("CURRENT_USER_GROUPNOTICE_VERSION"),
        keyOnly("CURRENT_USER_ORGENTERPRISE_VERSION"),
        of(kOrgs),
        of(kOrgMembers),
        of(kOrgMemberExternals),
        keyOnly("CURRENT_USER_ORGMEMBERINFO_VERSION"),
        of(kUsersets),
    };
    return table;
}

const std::vector<const SyncCollection *> &collectionsInOrder()
{
    static const std::vector<const SyncCollection *> collections = [] {
        std::vector<const SyncCollection *> list;
        for (const VersionSlot &slot : versionSlots()) {
            // Skips the bare keys, so the ten slots give seven collections in unchanged order,
            // from kFriends to kUsersets.
            if (slot.collection)
                list.push_back(slot.collection);
        }
        return list;
    }();
    return collections;
}

} // namespace contactsync
