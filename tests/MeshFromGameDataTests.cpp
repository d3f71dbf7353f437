// The game's mesh, described in tests/fixtures/default_scene/mainData.json and built by tavix-data, loaded through the persistent
// manager as the player reads its first scene: the geometry arrives whole and goes into a device buffer on load.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/PPtr.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "render/Mesh.h"
#include "tests/support/LogCapture.h"

namespace
{
// The engine with the player's class list and a recording device that makes buffers.
class MeshFromGameDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        // The script manager looks up the script API's classes as it loads; this engine starts no script runtime.
        SetCoreClassCallbacks(ClassIDs::MonoManager, {});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        BuildMessageHandlerTable();
        SetBaseDirectory(TAVIX_DEFAULT_SCENE_DATA);
        CreatePersistentManager();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
    }

    void TearDown() override
    {
        UnloadObjectsAndPersistence();
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }

    std::unique_ptr<RecordingGfxDevice> device;
};
} // namespace

TEST_F(MeshFromGameDataTest, GroundMeshLoadsWholeAndIsUploadedOnLoad)
{
    PersistentManager& persistent = *PersistentManager::GetGlobal();
    const std::string mainData = std::string(TAVIX_DEFAULT_SCENE_DATA) + "/mainData";
    LogCapture capture;
    Object* object = ResolveObjectRef(persistent.InstanceIDFromPathAndLocalID(mainData, 30));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetClassID(), ClassIDs::Mesh);
    auto* mesh = static_cast<Mesh*>(object);
    EXPECT_STREQ(mesh->GetName(), "Ground");
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    EXPECT_EQ(mesh->GetChannelMask(), channels);
    // Clockwise as the camera looking down +Z sees them: the front faces it.
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles, 0);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
    std::vector<Vector3f> positions(4);
    mesh->CopyVertices(positions.data());
    EXPECT_EQ(positions[2], (Vector3f{1, 1, 0}));
    EXPECT_EQ(mesh->GetBounds().m_Extent, (Vector3f{1, 1, 0}));
    EXPECT_NE(mesh->GetSortID(), 0u);

    // Finishing the load filled the device buffer once; the first draw finds it current.
    // 4 vertices of position, normal (12 bytes each) and colour (4).
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"CreateVBO", "UpdateVertexData 4 7 112", "UpdateIndexData 6 1"}));
    device->ClearCalls();
    auto* vbo = static_cast<RecordingVBO*>(mesh->GetSharedVBO(channels));
    ASSERT_NE(vbo, nullptr);
    EXPECT_TRUE(device->Calls().empty());
    uint32_t color = 0;
    memcpy(&color, vbo->vertexBytes.data() + 24, 4);
    EXPECT_EQ(color, PackedColorRGBA(40, 160, 60, 255).GetWord());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}
