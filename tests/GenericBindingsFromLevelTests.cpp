// Generic curve bindings on a first scene built by tavix-data and loaded as the player loads its first level: the
// engine's start-up table brings up the field tables, the renderer classes register their custom bindings, and
// loaded transforms, renderers and game objects bind and take writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/bindings/GenericAnimationBinding.h"
#include "core/Crc32.h"
#include "object/AnimationBinding.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/SkinnedMeshRenderer.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

namespace
{
class GenericBindingsFromLevelTest : public FirstLevelTest
{
protected:
    GenericBindingsFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/skinned") {}

    static Transform* FindTransformNamed(const char* name)
    {
        std::vector<Object*> found;
        FindObjectsOfClass(ClassIDs::GameObject, &found, false);
        for (Object* object : found)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object)->FindTransform();
        return nullptr;
    }
    static GenericBinding Binding(const char* path, int32_t classID, uint32_t attribute, uint8_t customType = 0)
    {
        GenericBinding binding;
        binding.path = path[0] != '\0' ? ComputeCrc32(path) : 0;
        binding.classID = static_cast<uint16_t>(classID);
        binding.attribute = attribute;
        binding.customType = customType;
        return binding;
    }
};
} // namespace

TEST_F(GenericBindingsFromLevelTest, LoadedObjectsBindTheirFieldsActiveStatesAndBlendShapes)
{
    ASSERT_TRUE(IsAnimationBindingCacheInitialized());
    {
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    Transform* rig = FindTransformNamed("Rig");
    Transform* body = FindTransformNamed("Body");
    Transform* hip = FindTransformNamed("Hip");
    Transform* spine = FindTransformNamed("Spine");
    ASSERT_TRUE(rig != nullptr && body != nullptr && hip != nullptr && spine != nullptr);
    const AnimationBindingCache& cache = GetAnimationBindingCache();

    // The rig's stored scale is 2 and the hip's position (0, 1, 0).
    BoundProperty scaleY, hipX;
    ASSERT_EQ(BindFloatCurve(cache, Binding("", ClassIDs::Transform, ComputeCrc32("m_LocalScale.y")), *rig, scaleY),
              kAnimationFloatValue);
    EXPECT_EQ(GetBoundFloatValue(scaleY), 2.0f);
    ASSERT_EQ(BindFloatCurve(cache, Binding("Hip", ClassIDs::Transform, ComputeCrc32("m_LocalPosition.x")), *hip, hipX),
              kAnimationFloatValue);
    EXPECT_TRUE(SetBoundFloatValue(hipX, 0.75f));
    EXPECT_EQ(hip->GetLocalPosition().x, 0.75f);
    EXPECT_EQ(hip->GetLocalPosition().y, 1.0f);

    // The renderer's own enabled byte, and its one blend-shape channel through the renderer class's binding.
    BoundProperty enabled, smile;
    ASSERT_EQ(BindFloatCurve(cache, Binding("Body", ClassIDs::Renderer, ComputeCrc32("m_Enabled")), *body, enabled),
              kAnimationBoolValue);
    EXPECT_EQ(GetBoundFloatValue(enabled), 1.0f);
    ASSERT_EQ(BindFloatCurve(cache, Binding("Body", ClassIDs::SkinnedMeshRenderer, ComputeCrc32("smile"), 20), *body,
                             smile),
              kAnimationFloatValue);
    EXPECT_EQ(smile.value, 0u);
    EXPECT_EQ(GetBoundFloatValue(smile), 25.0f);
    SetBoundFloatValue(smile, 60.0f);
    EXPECT_EQ(static_cast<SkinnedMeshRenderer*>(smile.target)->GetBlendShapeWeight(0), 60.0f);

    // The spine's own active flag goes off; its parent stays on.
    BoundProperty active;
    ASSERT_EQ(BindFloatCurve(cache, Binding("Hip/Spine", ClassIDs::GameObject, ComputeCrc32("m_IsActive")), *spine,
                             active),
              kAnimationBoolValue);
    EXPECT_FALSE(SetBoundFloatValue(active, 0.0f));
    EXPECT_FALSE(spine->GetGameObjectPtr()->IsSelfActive());
    EXPECT_TRUE(hip->GetGameObjectPtr()->IsSelfActive());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}
