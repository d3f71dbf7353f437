// Colliders added beside a renderer, as a script's AddComponent adds them: the engine's reset from siblings fits
// each primitive to the renderer's local bounds, and the live shape takes the fitted size; an object without a
// renderer keeps the plain defaults. The engine is set up as the player registers its classes.
#include <gtest/gtest.h>

#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "kits/physics/Shape.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/SphereCollider.h"
#include "player/EngineRegistration.h"
#include "render/tests/RendererTestSupport.h"

namespace
{
class CollidersFitRendererBoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::MonoManager, {});
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {&RecordingRenderer::RegisterClass, nullptr, nullptr, nullptr});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        BuildMessageHandlerTable();
    }

    void TearDown() override
    {
        for (GameObject* made : {gameObject, bare})
            if (made != nullptr)
                DestroyObjectWithChecks(made, false);
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {});
    }

    GameObject* gameObject = nullptr;
    GameObject* bare = nullptr;
};

TEST_F(CollidersFitRendererBoundsTest, PrimitivesFitTheRendererOrKeepTheDefaults)
{
    gameObject = CreateGameObjectWithComponents("Crate", {"Transform", "MeshRenderer"});
    ASSERT_NE(gameObject, nullptr);
    auto* renderer = static_cast<RecordingRenderer*>(gameObject->FindComponentDerivedFrom(ClassIDs::Renderer));
    ASSERT_NE(renderer, nullptr);
    // An off-centre box, every half size different, so a swapped axis shows.
    renderer->box = AABB(Vector3f(0.5f, -1.0f, 2.0f), Vector3f(1.0f, 2.0f, 0.25f));
    renderer->SetContentVisible(true);

    auto* box = static_cast<BoxCollider*>(AddComponentByName(*gameObject, "BoxCollider", nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector3f(2.0f, 4.0f, 0.5f));
    EXPECT_EQ(box->GetCenter(), Vector3f(0.5f, -1.0f, 2.0f));
    ASSERT_NE(box->GetShape(), nullptr);
    const physkit::Vec3 halfExtents = box->GetShape()->isBox()->getDimensions();
    EXPECT_EQ(Vector3f(halfExtents.x, halfExtents.y, halfExtents.z), Vector3f(1.0f, 2.0f, 0.25f));

    auto* sphere = static_cast<SphereCollider*>(AddComponentByName(*gameObject, "SphereCollider", nullptr));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetRadius(), 2.0f);   // the largest half size
    EXPECT_EQ(sphere->GetCenter(), Vector3f(0.5f, -1.0f, 2.0f));

    auto* capsule = static_cast<CapsuleCollider*>(AddComponentByName(*gameObject, "CapsuleCollider", nullptr));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->GetRadius(), 1.0f);  // the larger of the X and Z half sizes
    EXPECT_EQ(capsule->GetHeight(), 4.0f);  // twice the Y half size
    EXPECT_EQ(capsule->GetDirection(), 1);

    // Without a renderer: size (1, 1, 1), radius 0.5, height 1, all centred.
    bare = CreateGameObjectWithComponents("Bare", {"Transform"});
    auto* bareBox = static_cast<BoxCollider*>(AddComponentByName(*bare, "BoxCollider", nullptr));
    auto* bareCapsule = static_cast<CapsuleCollider*>(AddComponentByName(*bare, "CapsuleCollider", nullptr));
    ASSERT_NE(bareBox, nullptr);
    ASSERT_NE(bareCapsule, nullptr);
    EXPECT_EQ(bareBox->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(bareBox->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bareCapsule->GetRadius(), 0.5f);
    EXPECT_EQ(bareCapsule->GetHeight(), 1.0f);
}
} // namespace
