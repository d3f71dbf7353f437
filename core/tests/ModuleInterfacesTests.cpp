// Tests of the module interface registry: every slot starts empty, holds what is installed, and clears.
#include "core/IAnimation.h"
#include "core/IAnimationStateNetworkProvider.h"
#include "core/IAudio.h"
#include "core/IPhysics.h"
#include "core/IPhysics2D.h"
#include "core/IRaycast.h"
#include "core/ITerrainManager.h"
#include "core/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
// Runs every registry slot through one shared check, then confirms that filling one slot leaves
// others empty. The slots are process-wide state reached through getter and setter pairs, so each
// test must start with them null and hand them back null. The empty module compiles only where the
// interface's sole pure virtual is its destructor, which a derived class overrides implicitly.
template <typename Interface>
struct EmptyModule final : Interface
{
};

// The ray-cast interface's operations are all required: the stand-in answers nothing.
struct RaycastModule final : IRaycast
{
    int32_t IntersectSegments(const LabeledArray<Segment>&, SegmentHit*, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray&, uint32_t, Hit&, float) override { return false; }
};

// Two modules are used so that the second install proves replacement, not just a first fill.
// EXPECT rather than ASSERT lets a failed comparison still reach the final clear, before both
// locals die.
template <typename Interface, typename Module = EmptyModule<Interface>>
void CheckRegistrySlot(Interface* (*get)(), void (*set)(Interface*))
{
    static_assert(std::is_abstract_v<Interface>);
    Module first;
    Module second;
    EXPECT_EQ(get(), nullptr);
    set(&first);
    EXPECT_EQ(get(), &first);
    set(&second);
    EXPECT_EQ(get(), &second);
    set(nullptr);
    EXPECT_EQ(get(), nullptr);
}

TEST(ModuleInterfaces, EachSlotIsEmptyUntilInstalledAndClearsWithNull)
{
    CheckRegistrySlot(&GetPhysicsInterface, &SetPhysicsInterface);
    // Template arguments are spelled out because the default empty module would stay abstract here
    // and could not be instantiated.
    CheckRegistrySlot<IRaycast, RaycastModule>(&GetRaycastInterface, &SetRaycastInterface);
    CheckRegistrySlot(&GetTerrainManagerInterface, &SetTerrainManagerInterface);
    CheckRegistrySlot(&GetAudioInterface, &SetAudioInterface);
    CheckRegistrySlot(&GetPhysics2DInterface, &SetPhysics2DInterface);
    CheckRegistrySlot(&GetAnimationInterface, &SetAnimationInterface);
    CheckRegistrySlot(&GetAnimationStateNetworkProviderInterface, &SetAnimationStateNetworkProviderInterface);
}

TEST(ModuleInterfaces, SlotsAreIndependent)
{
    struct Audio final : IAudio
    {
    };
    Audio audio;
    SetAudioInterface(&audio);
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    EXPECT_EQ(GetPhysics2DInterface(), nullptr);
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    EXPECT_EQ(GetAudioInterface(), &audio);
    // Clear before the local goes out of scope, or the slot would keep a dangling pointer into
    // later tests.
    SetAudioInterface(nullptr);
}
}
