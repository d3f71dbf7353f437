// The depth sorter on the engine's game objects: the z every registered item gets from the walk (the boss's room,
// equal keys by x, items the sorter may not move, fixed keys), registration by flag and by disabling; and the small
// behaviours beside it: the movement probe, the object kept across loads, and the shuffle bag on the engine's
// seeded generator.
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/DepthSorter.h"
#include "game/services/MovementProbe.h"
#include "game/services/PersistAcrossScenes.h"
#include "game/services/ShuffleBag.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "object/GameObject.h"
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::DepthSortItem;
using game::DepthSorter;

class UtilitySceneTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
    }

    template <class T>
    T* ScriptOn(::GameObject* native)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(AddScript(native, ravlex::ClassOf<T>())));
    }
    static TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::Transform>(component->GetTransform());
    }
    static void Place(TavixEngine::Component* component, float x, float y, float z = 0)
    {
        TransformOf(component)->SetPosition(TavixEngine::Vector3{x, y, z});
    }
    static TavixEngine::Vector3 PositionOf(TavixEngine::Component* component)
    {
        return TransformOf(component)->GetPosition();
    }

    DepthSorter* NewSorter()
    {
        return ScriptOn<DepthSorter>(MakeGameObject(game::names::kGameFlowObjectName));
    }
    DepthSortItem* NewItem(const char* name, float x, float y, float z = 0)
    {
        auto* item = ScriptOn<DepthSortItem>(MakeGameObject(name));
        Place(item, x, y, z);
        return item;
    }
};

TEST_F(UtilitySceneTest, EveryItemTakesTheZOfItsPlaceInTheWalk)
{
    struct ItemSetup {
        const char* name;
        float x, y;
        bool applyDepth = true;
        bool fixed = false;
        float key = 0;
        float z = 0;  // the z before the sort
    };
    struct Case {
        const char* what;
        std::vector<ItemSetup> items;  // in the order they register
        std::vector<float> z;         // each item's z after its registration, in the same order
    };
    const char* boss = game::names::kBossObjectName;
    // Keys are y + the y at registration, so 2 y; the walk goes from the largest key down with depth 150, taking 130
    // for the boss and 130 again for the item after it, and each item's z is depth + its index.
    const Case cases[] = {
        {"a row without the boss: lower items in front", {{"c", 0, 3}, {"a", 5, 1}, {"b", -2, 2}}, {152, 150, 151}},
        {"the boss last in the list (highest)", {{boss, 0, 3}, {"a", 0, 1}, {"b", 0, 2}}, {22, -110, -109}},
        {"the boss in the middle", {{"c", 0, 3}, {"a", 0, 1}, {boss, 0, 2}}, {152, -110, 21}},
        {"the boss first in the list (lowest)", {{"c", 0, 3}, {boss, 0, 1}, {"b", 0, 2}}, {152, 20, 151}},
        {"equal keys ordered by x", {{"right", 3, 5}, {"low", 9, 0}, {"left", -1, 5}}, {152, 150, 151}},
        {"an item kept in place still counts", {{"c", 0, 3}, {"fixed z", 0, 2, false, false, 0, 7}, {"a", 0, 1}},
         {152, 7, 150}},
        {"a fixed key sorts by itself alone", {{"b", 0, 2}, {"keyed", 0, 10, true, true, -5}, {"a", 0, 1}},
         {152, 150, 151}},
    };
    for (const Case& c : cases) {
        DepthSorter* sorter = NewSorter();
        std::vector<DepthSortItem*> items;
        for (const ItemSetup& setup : c.items) {
            DepthSortItem* item = NewItem(setup.name, setup.x, setup.y, setup.z);
            item->SetApplyDepth(setup.applyDepth);
            if (setup.fixed)
                item->SetFixedKey(true, setup.key);
            else
                item->Register();
            items.push_back(item);
        }
        EXPECT_EQ(sorter->items->Count(), static_cast<int32_t>(c.items.size())) << c.what;
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(PositionOf(items[i]).z, c.z[i]) << c.what << ": " << c.items[i].name;
        // The sort keeps x and y.
        EXPECT_EQ(PositionOf(items[0]).x, c.items[0].x) << c.what;
        EXPECT_EQ(PositionOf(items[0]).y, c.items[0].y) << c.what;
        sorter->Clear();
        EXPECT_EQ(sorter->items->Count(), 0);
        for (DepthSortItem* item : items)
            TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(item->GetGameObject()), false);
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(sorter->GetGameObject()), false);
    }
}

TEST_F(UtilitySceneTest, RegistrationByFlagAgainAndByDisabling)
{
    DepthSorter* sorter = NewSorter();
    DepthSortItem* first = NewItem("first", 0, 4);
    first->Register();
    first->Register();
    EXPECT_EQ(sorter->items->Count(), 1) << "registering twice adds once";
    EXPECT_EQ(first->keyValue, 4);
    EXPECT_EQ(first->GetSortKey(), 8);

    // Moved, the item sorts by its new height plus the old one until it registers again.
    Place(first, 0, -1);
    EXPECT_EQ(first->GetSortKey(), 3);
    first->SetKeyValue(-3);
    EXPECT_EQ(first->GetSortKey(), -4);
    first->RegisterAgain();
    EXPECT_EQ(sorter->items->Count(), 2) << "registering again asks no flag";
    EXPECT_EQ(first->GetSortKey(), -2);
    first->Unregister();
    EXPECT_EQ(sorter->items->Count(), 1) << "one removal removes one entry";
    EXPECT_FALSE(first->registered);
    first->Unregister();
    EXPECT_EQ(sorter->items->Count(), 0);

    DepthSortItem* leaving = NewItem("leaving", 0, 1);
    DepthSortItem* staying = NewItem("staying", 0, 2);
    leaving->Register();
    staying->KeepRegistered();
    staying->Register();
    EXPECT_EQ(sorter->items->Count(), 2);
    static_cast<TavixEngine::GameObject*>(leaving->GetGameObject())->SetActive(false);
    static_cast<TavixEngine::GameObject*>(staying->GetGameObject())->SetActive(false);
    ASSERT_EQ(sorter->items->Count(), 1);
    EXPECT_EQ(sorter->items->get_Item(0), staying);

    // An item destroyed while kept registered leaves at the next sort instead of breaking it.
    TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(staying->GetGameObject()), false);
    DepthSortItem* later = NewItem("later", 0, 0);
    later->Register();
    ASSERT_EQ(sorter->items->Count(), 1);
    EXPECT_EQ(PositionOf(later).z, 150);
}

TEST_F(UtilitySceneTest, AnItemWithoutTheFlowObjectCannotRegister)
{
    DepthSortItem* item = NewItem("alone", 0, 0);
    std::string raised = "nothing";
    try {
        item->Register();
    } catch (const ravlex::ScriptException& error) {
        raised = error.Get()->GetClass()->FullName();
    }
    EXPECT_EQ(raised, "System.NullReferenceException");
    // Disabled without a sorter to leave: nothing.
    static_cast<TavixEngine::GameObject*>(item->GetGameObject())->SetActive(false);
}

TEST_F(UtilitySceneTest, TheMovementProbeMarksOnlyMovesAboveHalfAUnit)
{
    auto* probe = ScriptOn<game::MovementProbe>(MakeGameObject("probe"));
    EXPECT_TRUE(probe->IsStill());
    EXPECT_EQ(probe->lastPosition.x, 0);
    struct Step {
        float x, y, z;
    };
    // From the origin, in steps exact in binary: a quarter along x twice, half a unit along y (not above it), none,
    // the diagonal (0.375, 0.375, 0.25) of length 0.59, 0.625 along y, and half a unit back along z.
    const Step steps[] = {{0.25f, 0, 0},         {0.5f, 0, 0},         {0.5f, 0.5f, 0},         {0.5f, 0.5f, 0},
                          {0.875f, 0.875f, 0.25f}, {0.875f, 1.5f, 0.25f}, {0.875f, 1.5f, -0.25f}};
    const bool expected[] = {false, false, false, false, true, true, false};
    for (size_t i = 0; i < std::size(steps); ++i) {
        Place(probe, steps[i].x, steps[i].y, steps[i].z);
        probe->Update();
        EXPECT_EQ(probe->moved, expected[i]) << "step " << i;
        EXPECT_EQ(probe->movedCopy, expected[i]) << "step " << i;
        EXPECT_EQ(probe->IsStill(), !expected[i]) << "step " << i;
    }

    LogCapture capture;
    Place(probe, 2.5f, -1);
    probe->LogPosition();
    EXPECT_TRUE(probe->logged);
    EXPECT_EQ(capture.Count(std::string(game::names::kProbePositionLogA) + "2.5" + game::names::kProbePositionLogB + "-1"),
              1)
        << capture.All();
    probe->ClearLogged();
    EXPECT_FALSE(probe->logged);
}

TEST_F(UtilitySceneTest, PersistAcrossScenesAsksToKeepItsObject)
{
    static std::vector<InstanceID> kept;
    kept.clear();
    const ApplicationScriptHooks previous = GetApplicationScriptHooks();
    ApplicationScriptHooks hooks = previous;
    hooks.keepObjectOnLevelLoad = [](::Object* object) { kept.push_back(object->GetInstanceID()); };
    SetApplicationScriptHooks(hooks);
    ::GameObject* object = MakeGameObject("kept");
    MakeGameObject("not kept");
    // Its waking asks, once.
    ScriptOn<game::PersistAcrossScenes>(object);
    SetApplicationScriptHooks(previous);
    EXPECT_EQ(kept, std::vector<InstanceID>{object->GetInstanceID()});
}

TEST_F(UtilitySceneTest, OnTheSeededGeneratorEveryCycleIsAPermutationOfTheCopies)
{
    TavixEngine::Random::set_seed(20261231);
    auto* bag = ravlex::New<game::ShuffleBag>(5);
    bag->Add(2, 2.0f);
    const std::vector<int32_t> copies{0, 1, 2, 2, 2, 3, 4};
    std::vector<std::vector<int32_t>> cycles;
    for (int cycle = 0; cycle < 100; ++cycle) {
        std::vector<int32_t> drawn;
        for (size_t i = 0; i < copies.size(); ++i)
            drawn.push_back(bag->Next());
        cycles.push_back(drawn);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, copies) << "cycle " << cycle;
    }
    // The generator does shuffle: the cycles are not all one order.
    EXPECT_GT(std::count_if(cycles.begin(), cycles.end(), [&](const auto& c) { return c != cycles.front(); }), 50);
}

} // namespace
