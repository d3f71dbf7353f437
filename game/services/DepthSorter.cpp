// DepthSorter: the sort and the depth walk.
#include "game/services/DepthSorter.h"

#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/ArraySort.h"
#include "kits/ravlex/Delegate.h"


namespace game {

namespace {

// Single.CompareTo, the runtime's default order of numbers: NaN below every number and equal to itself, so the
// order stays total.
int32_t CompareDepthKeys(float a, float b)
{
    return ravlex::DefaultCompare(a, b);
}

TavixEngine::Transform* SortedTransform(DepthSortItem* item)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(item->GetTransform()));
}

int32_t CompareThroughComparer(ravlex::Object* comparer, DepthSortItem* a, DepthSortItem* b)
{
    return static_cast<DepthComparer*>(comparer)->Compare(a, b);
}

} // namespace

int32_t DepthComparer::Compare(DepthSortItem* a, DepthSortItem* b)
{
    const float keyA = a->GetSortKey();
    const float keyB = b->GetSortKey();
    if (a != b && keyA == keyB)
        return CompareDepthKeys(SortedTransform(a)->GetPosition().x, SortedTransform(b)->GetPosition().x);
    return CompareDepthKeys(keyA, keyB);
}

DepthSorter::DepthSorter() : items(ravlex::New<ravlex::List<DepthSortItem*>>()) {}

void DepthSorter::Add(DepthSortItem* item)
{
    items->Add(item);
    Resort();
}

void DepthSorter::Remove(DepthSortItem* item)
{
    items->Remove(item);
    Resort();
}

void DepthSorter::Resort()
{
    // An item destroyed while kept registered has no position left: it leaves the list instead of stopping every
    // later sort.
    for (int32_t i = items->Count(); i-- > 0;)
        if (!TavixEngine::Alive(items->get_Item(i)))
            items->RemoveAt(i);
    auto* comparer = ravlex::New<DepthComparer>();
    items->Sort(ravlex::Comparison<DepthSortItem*>::Create(comparer, &CompareThroughComparer));

    ravlex::String* bossName = ravlex::StringNew(names::kBossObjectName);
    float depth = kStartDepth;
    bool previousWasBoss = false;
    for (int32_t n = items->Count() - 1; n >= 0; --n)
    {
        DepthSortItem* item = items->get_Item(n);
        auto* object = AsClass<TavixEngine::GameObject>(item->GetGameObject());
        const bool isBoss = ravlex::StringEquals(ravlex::NullCheck(object)->get_name(), bossName);
        if (previousWasBoss)
            depth -= kBossRoom;
        if (isBoss)
            depth -= kBossRoom;
        if (item->applyDepth)
        {
            TavixEngine::Transform* transform = SortedTransform(item);
            TavixEngine::Vector3 position = transform->GetPosition();
            position.z = depth + static_cast<float>(n);
            transform->SetPosition(position);
        }
        previousWasBoss = isBoss;
    }
}

void DepthSorter::Clear()
{
    items->Clear();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DepthComparer, "Assembly-CSharp.dll", "TavixGame", "DepthComparer")
{
    RAVLEX_METHODS(Compare);
}

RAVLEX_DEFINE_CLASS(game::DepthSorter, "Assembly-CSharp.dll", "TavixGame", "DepthSorter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(items);
    RAVLEX_METHODS(Add, Remove, Resort, Clear);
}
