// SocialRecords: the two records' registered fields, in the order the answers list them.
#include "game/services/SocialRecords.h"

RAVLEX_DEFINE_CLASS(game::SocialSessionRecord, "Assembly-CSharp.dll", "TavixGame", "SocialSessionRecord")
{
    RAVLEX_FIELDS(id, name, expiresAt);
}

RAVLEX_DEFINE_CLASS(game::SocialCircleRecord, "Assembly-CSharp.dll", "TavixGame", "SocialCircleRecord")
{
    RAVLEX_FIELDS(id, members);
}
