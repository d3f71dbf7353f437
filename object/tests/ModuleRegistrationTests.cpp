// Module registration and global callback list tests: table order, one fill for both walks, slot rules.
#include "object/GlobalCallbacks.h"
#include "object/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/ClassRegistry.h"
#include "object/Object.h"

namespace {

std::vector<std::string> gModuleEvents;

template <int32_t Module>
void RecordModuleClasses()
{
    gModuleEvents.push_back("classes " + std::to_string(Module));
}

template <int32_t Module>
void RecordModuleBindings()
{
    gModuleEvents.push_back("bindings " + std::to_string(Module));
}

template <int32_t Module>
void RecordingModuleRegistrar()
{
    gModuleEvents.push_back("registrar " + std::to_string(Module));
    RegisterModuleCallbacks(&RecordModuleClasses<Module>, &RecordModuleBindings<Module>);
}

const ModuleCallback kRecordingRegistrars[kEngineModuleCount] = {
    &RecordingModuleRegistrar<0>, &RecordingModuleRegistrar<1>, &RecordingModuleRegistrar<2>,
    &RecordingModuleRegistrar<3>, &RecordingModuleRegistrar<4>, &RecordingModuleRegistrar<5>,
    &RecordingModuleRegistrar<6>,
};

class ModuleRegistrationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gModuleEvents.clear();
        ResetModuleRegistration();
    }
    void TearDown() override { ResetModuleRegistration(); }

    // Handed over in reverse: the table order is the modules' order, not the order they were built in.
    static void SetAllRegistrars()
    {
        for (int32_t module = kEngineModuleCount - 1; module >= 0; --module)
            SetModuleRegistrar(static_cast<EngineModule>(module), kRecordingRegistrars[module]);
    }
};

} // namespace

TEST_F(ModuleRegistrationTest, ModulesRegisterInTheirOrderAndTheTableFillsOnce)
{
    SetAllRegistrars();
    RegisterModuleScriptBindings();
    RegisterModuleClasses();

    std::vector<std::string> expected;
    for (int32_t module = 0; module < kEngineModuleCount; ++module)
        expected.push_back("registrar " + std::to_string(module));
    for (int32_t module = 0; module < kEngineModuleCount; ++module)
        expected.push_back("bindings " + std::to_string(module));
    for (int32_t module = 0; module < kEngineModuleCount; ++module)
        expected.push_back("classes " + std::to_string(module));
    EXPECT_EQ(gModuleEvents, expected);
    EXPECT_EQ(GetModuleCount(), kEngineModuleCount);
}

TEST_F(ModuleRegistrationTest, WalksSkipNullCallbacksAndSeeEntriesAddedDuringTheWalk)
{
    SetModuleRegistrar(kAudioModule, [] {
        RegisterModuleCallbacks(
            [] {
                gModuleEvents.push_back("audio classes");
                RegisterModuleCallbacks([] { gModuleEvents.push_back("late classes"); }, nullptr);
            },
            nullptr);
    });
    RegisterModuleClasses();
    RegisterModuleScriptBindings();
    EXPECT_EQ(gModuleEvents, (std::vector<std::string>{"audio classes", "late classes"}));
    EXPECT_EQ(GetModuleCount(), 2);
}

TEST_F(ModuleRegistrationTest, ModulesHandedOverAfterTheBindingsWalkRegisterTheirBindingsOnJoining)
{
    // The player's order: the script runtime walks the bindings while no registrar is handed over yet.
    RegisterModuleScriptBindings();
    EXPECT_TRUE(gModuleEvents.empty());
    SetModuleRegistrar(kAudioModule, [] {
        RegisterModuleCallbacks([] { gModuleEvents.push_back("audio classes"); },
                                [] { gModuleEvents.push_back("audio bindings"); });
    });
    RegisterModuleClasses();
    EXPECT_EQ(gModuleEvents, (std::vector<std::string>{"audio bindings", "audio classes"}));
}

TEST_F(ModuleRegistrationTest, TableHoldsTenEntries)
{
    for (int32_t entry = 0; entry < 12; ++entry)
        RegisterModuleCallbacks(&RecordModuleClasses<0>, nullptr);
    EXPECT_EQ(GetModuleCount(), 10);
    RegisterModuleClasses();
    EXPECT_EQ(gModuleEvents.size(), 10u);
}

TEST_F(ModuleRegistrationTest, ClassRegistrationEndsWithTheModulesClasses)
{
    InitializeObjectSystem();
    SetModuleRegistrar(kCanvasUIModule, [] {
        RegisterModuleCallbacks(
            [] {
                ClassRegistry::AddClassCallbacks(
                    ClassIDs::RectTransform,
                    [] { ClassRegistry::AddClassFromTable(ClassIDs::RectTransform, sizeof(Object), nullptr); },
                    nullptr, nullptr, nullptr);
            },
            nullptr);
    });
    RegisterAllClassCallbacks();
    InitializeClasses();
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(ClassIDs::RectTransform);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "RectTransform");
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::RectTransform), ClassIDs::Transform);
    CleanupClasses();
    CleanupObjectSystem();
}

namespace {
std::string gCallbackOrder;
void GlobalCallbackA() { gCallbackOrder += "A"; }
void GlobalCallbackB() { gCallbackOrder += "B"; }
void GlobalCallbackC() { gCallbackOrder += "C"; }
} // namespace

TEST(GlobalCallbackList, RegistersInFirstEmptySlotsAndInvokesInSlotOrder)
{
    GlobalCallbackList& list = GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks];
    ASSERT_EQ(&list, GetGlobalCallbackLists() + 0);
    ASSERT_EQ(&GetGlobalCallbackLists()[kGraphicsStartupFinishedCallbacks],
              reinterpret_cast<GlobalCallbackList*>(reinterpret_cast<GlobalCallback*>(GetGlobalCallbackLists()) + 30));
    for (GlobalCallback slot : list.slots)
        EXPECT_EQ(slot, nullptr);

    gCallbackOrder.clear();
    list.Register(&GlobalCallbackB);
    list.Register(&GlobalCallbackA);
    list.Register(&GlobalCallbackB); // twice is allowed
    list.Invoke();
    EXPECT_EQ(gCallbackOrder, "BAB");

    // Unregistering empties both slots; the next registration takes the first empty one.
    list.Unregister(&GlobalCallbackB);
    EXPECT_EQ(list.slots[0], nullptr);
    EXPECT_EQ(list.slots[2], nullptr);
    list.Register(&GlobalCallbackC);
    gCallbackOrder.clear();
    list.Invoke();
    EXPECT_EQ(gCallbackOrder, "CA");

    // A full list ignores a seventh callback.
    for (int slot = 0; slot < 4; ++slot)
        list.Register(&GlobalCallbackA);
    list.Register(&GlobalCallbackB);
    gCallbackOrder.clear();
    list.Invoke();
    EXPECT_EQ(gCallbackOrder, "CAAAAA");
    // Other lists are untouched.
    gCallbackOrder.clear();
    GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Invoke();
    EXPECT_EQ(gCallbackOrder, "");

    list.Unregister(&GlobalCallbackA);
    list.Unregister(&GlobalCallbackC);
}
