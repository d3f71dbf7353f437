// The culling scene's frame steps as tavix-player installs them: with the player's class list and its module
// calls, a renderer added during a frame joins at that frame's renderer update, a seen renderer that drops out of
// sight hears so when a later frame starts, and the scene-wide intermediate renderers go after the frame.
#include <gtest/gtest.h>

#include "core/InitCleanupRegistrar.h"
#include "object/ManagerContext.h"
#include "player/EngineRegistration.h"
#include "player/PlayerModuleCalls.h"
#include "render/IntermediateRenderer.h"
#include "render/tests/RendererTestSupport.h"

namespace
{
class RendererFrameTest : public testing::Test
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
        for (const MessageIdentifier* message : {&kOnBecameVisibleMessage, &kOnBecameInvisibleMessage})
            RegisterMessageHandler(ClassIDs::MeshRenderer, *message, &RecordingRenderer::RecordMessage, 0);
        BuildMessageHandlerTable();
        SetPlayerModuleCalls({});
        InstallPlayerModuleCalls();
    }
    void TearDown() override
    {
        SetPlayerModuleCalls({});
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        CleanupClasses();
        DestroyMessageHandlerTable();
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {});
    }

    // The scene's three steps in the order the frame runs them, with what culling saw in between.
    static void RunFrame(std::initializer_list<Renderer*> seen)
    {
        const PlayerModuleCalls& calls = GetPlayerModuleCalls();
        ASSERT_NE(calls.ageCullingVisibility, nullptr);
        ASSERT_NE(calls.updateRendererTransforms, nullptr);
        ASSERT_NE(calls.endCullingFrame, nullptr);
        calls.ageCullingVisibility();
        calls.updateRendererTransforms();
        RendererTestBase::SeeThisFrame(seen);
        calls.endCullingFrame();
    }
};
} // namespace

TEST_F(RendererFrameTest, ThePlayersFrameStepsRegisterRenderersAndTrackTheirVisibility)
{
    RecordingRenderer* renderer = RendererTestBase::NewRenderer("Hero");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    MeshIntermediateRendererDesc once;
    ASSERT_NE(MeshIntermediateRenderer::Create(once), nullptr);
    EXPECT_EQ(GetCullingScene().GetIntermediateRenderers().Size(), 1u);

    RunFrame({renderer});
    EXPECT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(renderer->becameVisible, 1);
    EXPECT_EQ(GetCullingScene().GetIntermediateRenderers().Size(), 0u);

    RunFrame({});
    EXPECT_EQ(renderer->becameInvisible, 0);
    RunFrame({});
    EXPECT_EQ(renderer->becameInvisible, 1);
    EXPECT_EQ(renderer->becameVisible, 1);
}
