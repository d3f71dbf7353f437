// DepthSortItem: registration with the game flow's sorter and the sort key.
#include "game/services/DepthSortItem.h"

#include "game/names/ServiceNames.h"
#include "game/services/DepthSorter.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

namespace game {

namespace {

TavixEngine::Vector3 ItemPosition(DepthSortItem* item)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(item->GetTransform()))->GetPosition();
}

// The sorter the item registers with: without it the item cannot be sorted, a null reference as for any lookup
// that must find its object.
DepthSorter* RequiredSorter()
{
    return ravlex::NullCheck(DepthSortItem::FindSorter());
}

} // namespace

DepthSorter* DepthSortItem::FindSorter()
{
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(ravlex::StringNew(names::kGameFlowObjectName));
    if (!TavixEngine::Alive(flow))
        return nullptr;
    return AsClass<DepthSorter>(flow->GetComponent(TypeOf<DepthSorter>()));
}

void DepthSortItem::Start()
{
    Register();
    registerTime = TavixEngine::Time::get_time();
}

void DepthSortItem::OnDisable()
{
    if (!unregisterOnDisable)
        return;
    DepthSorter* sorter = FindSorter();
    if (TavixEngine::Alive(sorter))
        sorter->Remove(this);
}

void DepthSortItem::Register()
{
    registerTime = TavixEngine::Time::get_time();
    if (registered)
        return;
    registered = true;
    keyValue = ItemPosition(this).y;
    RequiredSorter()->Add(this);
}

void DepthSortItem::RegisterAgain()
{
    registered = true;
    keyValue = ItemPosition(this).y;
    RequiredSorter()->Add(this);
}

void DepthSortItem::Unregister()
{
    registered = false;
    RequiredSorter()->Remove(this);
}

void DepthSortItem::SetFixedKey(bool fixed, float key)
{
    DepthSorter* sorter = RequiredSorter();
    sorter->Remove(this);
    keyValue = key;
    fixedKey = fixed;
    registered = true;
    sorter->Add(this);
}

void DepthSortItem::SetKeyValue(int32_t value)
{
    keyValue = static_cast<float>(value);
}

void DepthSortItem::KeepRegistered()
{
    unregisterOnDisable = false;
}

float DepthSortItem::GetSortKey()
{
    return fixedKey ? keyValue : ItemPosition(this).y + keyValue;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DepthSortItem, "Assembly-CSharp.dll", "TavixGame", "DepthSortItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(keyValue, unregisterOnDisable, registered, fixedKey, registerTime, applyDepth);
    RAVLEX_METHODS(Register, RegisterAgain, Unregister, SetFixedKey, SetKeyValue, KeepRegistered, GetSortKey,
                   SetApplyDepth, GetApplyDepth, GetRegisterTime);
}
