// TimeInputFixture: the object system with the time and input manager classes, and a virtual monotonic clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/PlatformTime.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/Object.h"
#include "player/InputManager.h"
#include "player/TimeManager.h"

class TimeInputEnvironment : public testing::Environment
{
public:
    void SetUp() override { RunRegisteredInitializers(); }
    void TearDown() override { RunRegisteredCleanups(); }
};
inline testing::Environment* const gTimeInputEnvironment =
    testing::AddGlobalTestEnvironment(new TimeInputEnvironment);

// Absolute seconds of the virtual clock; only exact binary fractions are added so that deltas stay exact.
inline double gVirtualNow = 1000.0;
inline double VirtualClock()
{
    return gVirtualNow;
}

class TimeInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gVirtualNow = 1000.0;
        SetMonotonicClockSource(&VirtualClock);
        GetMonotonicSeconds();   // pins the clock's origin: monotonic seconds now read 0
        InitializeObjectSystem();
        SetCoreClassCallbacks(ClassIDs::TimeManager, {&TimeManager::RegisterClass, &TimeManager::InitializeClass,
                                                      nullptr, &TimeManager::CleanupClass});
        SetCoreClassCallbacks(ClassIDs::InputManager, {&InputManager::RegisterClass, &InputManager::InitializeClass,
                                                       nullptr, &InputManager::CleanupClass});
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
    }

    void TearDown() override
    {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            DeleteObjectNow(*it);
        created.clear();
        CleanupClasses();
        CleanupObjectSystem();
        SetMonotonicClockSource(nullptr);
    }

    // Created and put in its manager-context slot; the manager's destruction empties the slot.
    template <class T>
    T* Create(int32_t slot)
    {
        Object* object = Object::CreateFromClassID(T::kClassID, 0, kMemManager, kCreateObjectDefault);
        created.push_back(object);
        GetManagerContext().SetManager(slot, object);
        return static_cast<T*>(object);
    }

    static void Advance(double seconds) { gVirtualNow += seconds; }

    std::vector<Object*> created;
};
