// Tests of LOD groups: the per-camera level masks, binding renderers into their scene nodes (several levels, a
// second group, a missing reference, a disabled group), re-indexing on removal, and the stored form.
#include <cmath>
#include <string>
#include <vector>

#include "object/DestroyObject.h"
#include "object/tests/StoredFormSupport.h"
#include "render/LODGroup.h"
#include "render/tests/CullingTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
class LODGroupTest : public CullingTestBase
{
public:
    // A group at the position with the given levels (renderers per level), registered as after loading.
    static LODGroup* GroupAt(const char* name, const Vector3f& position, const std::vector<float>& heights,
                             const std::vector<std::vector<InstanceID>>& renderers = {}, float size = 1.0f,
                             float transition = 0.0f, bool enabled = true)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "LODGroup"});
        gameObject->FindTransform()->SetLocalPosition(position);
        auto* group = static_cast<LODGroup*>(gameObject->FindComponentOfExactClass(ClassIDs::LODGroup));
        group->GetLODs().clear();
        for (size_t k = 0; k < heights.size(); ++k)
        {
            LOD level;
            level.screenRelativeHeight = heights[k];
            if (k < renderers.size())
                for (InstanceID id : renderers[k])
                    level.renderers.push_back(LODRenderer{PPtr<Renderer>(id)});
            group->GetLODs().push_back(level);
        }
        group->SetSize(size);
        group->SetScreenRelativeTransitionHeight(transition);
        group->SetEnabled(enabled);
        group->OnAfterLoad(0);
        return group;
    }

    static const SceneNode& NodeOf(const Renderer& renderer)
    {
        return Scene().GetNodes()[renderer.GetSceneHandle()];
    }
};

// tan(30 degrees) twice: the factor of a 60-degree camera with bias 1.
const float kFactor = 2.0f * std::tan(30.0f * 3.1415927f / 180.0f);

struct MaskCase
{
    const char* name;
    std::vector<float> heights;
    float transition;
    float size;
    int32_t maximumLevel;
    bool orthographic;
    float distance;   // from the group along -z
    int32_t expected;
};
} // namespace

TEST_F(LODGroupTest, LevelMasksFollowDistanceBandMaximumLevelSizeAndProjection)
{
    // Heights 0.5, 0.25, 0.1 of a unit object: thresholds 2, 4 and 10; a transition of 0.1 gives a band of 0.5.
    const std::vector<float> three = {0.5f, 0.25f, 0.1f};
    const MaskCase cases[] = {
        {"just inside level 1's threshold: level 1 and 2", three, 0.1f, 1, 0, false, 3.8f / kFactor, 0b110},
        {"deeper in level 1: level 1 alone", three, 0.1f, 1, 0, false, 3.0f / kFactor, 0b010},
        {"just inside level 0's threshold", three, 0.1f, 1, 0, false, 1.8f / kFactor, 0b011},
        {"without a band: one level", three, 0.0f, 1, 0, false, 3.8f / kFactor, 0b010},
        {"past the last threshold: culled", three, 0.1f, 1, 0, false, 11.0f / kFactor, 0},
        {"maximum level 1 starts at level 1", three, 0.0f, 1, 1, false, 1.0f / kFactor, 0b010},
        {"maximum level at the level count hides", three, 0.0f, 1, 3, false, 1.0f / kFactor, 0},
        {"maximum level past the count hides", three, 0.0f, 1, 5, false, 1.0f / kFactor, 0},
        {"height 0 shows its level at any distance", {0.5f, 0.0f}, 0.0f, 1, 0, false, 1e6f, 0b10},
        {"size 0 hides the group", three, 0.0f, 0, 0, false, 0.0f, 0},
        {"size 0 hides the group, close by", three, 0.0f, 0, 0, false, 0.001f, 0},
        {"orthographic, near", {0.5f, 0.1f}, 0.0f, 20, 0, true, 1.0f, 0b01},
        {"orthographic, far", {0.5f, 0.1f}, 0.0f, 20, 0, true, 1000.0f, 0b01},
        {"orthographic, small object", {0.5f, 0.1f}, 0.0f, 2, 0, true, 1.0f, 0b10},
        // A level outside 0..7 is clamped before it becomes a shift.
        {"maximum level 40 is level 7", std::vector<float>(8, 0.0f), 0.0f, 1, 40, false, 5.0f, 0x80},
        {"maximum level -3 is level 0", three, 0.0f, 1, -3, false, 1.0f / kFactor, 0b001},
    };
    LODGroupManager& manager = GetLODGroupManager();
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LODGroup* group = GroupAt("Group", Vector3f(0, 0, 0), c.heights, {}, c.size, c.transition);
        manager.SetMaximumLODLevel(c.maximumLevel);
        EXPECT_EQ(manager.GetMaximumLODLevel(), std::clamp(c.maximumLevel, 0, 7));
        CullingParameters parameters;
        parameters.fieldOfView = 60.0f;
        parameters.orthographic = c.orthographic;
        parameters.orthographicSize = 5.0f;
        parameters.lodPosition = Vector3f(0, 0, -c.distance);
        std::vector<uint8_t> masks(static_cast<size_t>(manager.GetEntryCount()), 0xEE);
        manager.ComputeLODMasks(parameters, masks.data());
        EXPECT_EQ(masks[0], 0);
        ASSERT_GT(group->GetManagerIndex(), 0);
        EXPECT_EQ(masks[static_cast<size_t>(group->GetManagerIndex())], c.expected);
        DestroyObjectWithChecks(group->GetGameObjectPtr(), true);
        EXPECT_EQ(manager.GetEntryCount(), 1);
        manager.SetMaximumLODLevel(0);
    }
}

TEST_F(LODGroupTest, BindingWritesGroupAndLevelsIntoNodesAndASecondGroupLosesWithAWarning)
{
    RecordingRenderer* both = RendererAt("Both", Vector3f(0, 0, 10));
    RecordingRenderer* middle = RendererAt("Middle", Vector3f(0, 0, 10));
    RecordingRenderer* plain = RendererAt("Plain", Vector3f(0, 0, 10));
    // Level 0 also names an object that does not exist: it is skipped.
    LODGroup* first = GroupAt("First", Vector3f(0, 0, 10), {0.6f, 0.3f, 0.0f},
                              {{both->GetInstanceID(), 987654}, {middle->GetInstanceID()}, {both->GetInstanceID()}});
    EXPECT_EQ(first->GetBoundRenderers().Size(), 2u);
    EXPECT_EQ(NodeOf(*both).lodGroupIndex, first->GetManagerIndex());
    EXPECT_EQ(NodeOf(*both).lodMask, 0b101);
    EXPECT_EQ(NodeOf(*middle).lodMask, 0b010);
    EXPECT_EQ(first->GetRendererLODInfo(*both), std::make_pair(first->GetManagerIndex(), 0b101));

    LogCapture capture;
    LODGroup* second = GroupAt("Second", Vector3f(0, 0, 10), {0.0f}, {{middle->GetInstanceID()}});
    // After-load binds twice (register again, then once more while registered): one warning per binding.
    EXPECT_EQ(capture.Count("Renderer 'Middle' is registered with more than one LODGroup ('Second' and 'First')."),
              2);
    EXPECT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(middle->GetLODGroup(), first);
    EXPECT_EQ(second->GetBoundRenderers().Size(), 0u);
    EXPECT_EQ(NodeOf(*middle).lodGroupIndex, first->GetManagerIndex());

    // At 10 units the unit object is under 0.3 of the screen: level 2 is drawn, so "Both" but not "Middle".
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    CullResults cull1;
    CullCameraForRender(*camera, cull1);
    EXPECT_EQ(VisibleNames(*camera), (std::vector<std::string>{"Both", "Plain"}));
    FinishCameraRender(*camera);

    // A renderer joining the scene later asks its group for its fields.
    plain->SetEnabled(false);
    EXPECT_EQ(plain->GetSceneHandle(), kInvalidSceneHandle);
    both->SetEnabled(false);
    both->SetEnabled(true);
    FlushRendererUpdates();
    EXPECT_EQ(NodeOf(*both).lodMask, 0b101);
    EXPECT_EQ(NodeOf(*both).lodGroupIndex, first->GetManagerIndex());

    // Unregistering lets every renderer go: no group, no mask.
    first->UnregisterFromManager();
    EXPECT_EQ(both->GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(*both).lodMask, 0);
    EXPECT_EQ(NodeOf(*middle).lodGroupIndex, 0);
}

TEST_F(LODGroupTest, ADisabledGroupHidesItsRenderersAndRemovingTheMiddleGroupReindexesTheLast)
{
    RecordingRenderer* hidden = RendererAt("Hidden", Vector3f(0, 0, 10));
    RecordingRenderer* free = RendererAt("Free", Vector3f(0, 0, 10));
    LODGroup* disabled = GroupAt("Disabled", Vector3f(0, 0, 10), {0.0f}, {{hidden->GetInstanceID()}}, 1.0f, 0.0f,
                                 false);
    EXPECT_EQ(disabled->GetManagerIndex(), 0);
    EXPECT_EQ(NodeOf(*hidden).lodGroupIndex, 0);
    EXPECT_EQ(NodeOf(*hidden).lodMask, 1);
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    CullResults cull2;
    CullCameraForRender(*camera, cull2);
    EXPECT_EQ(VisibleNames(*camera), std::vector<std::string>{"Free"});
    FinishCameraRender(*camera);
    DestroyObjectWithChecks(disabled->GetGameObjectPtr(), true);
    DestroyObjectWithChecks(free->GetGameObjectPtr(), true);

    std::vector<RecordingRenderer*> renderers;
    std::vector<LODGroup*> groups;
    for (const char* name : {"One", "Two", "Three"})
    {
        renderers.push_back(RendererAt(name, Vector3f(0, 0, 10)));
        groups.push_back(GroupAt(name, Vector3f(0, 0, 10), {0.0f}, {{renderers.back()->GetInstanceID()}}));
    }
    EXPECT_EQ(groups[2]->GetManagerIndex(), 3);
    DestroyObjectWithChecks(groups[1], true);
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), 3);
    EXPECT_EQ(groups[2]->GetManagerIndex(), 2);
    EXPECT_EQ(NodeOf(*renderers[2]).lodGroupIndex, 2);
    EXPECT_EQ(GetLODGroupManager().GetEntry(2).group, groups[2]);
    CullResults cull3;
    CullCameraForRender(*camera, cull3);
    EXPECT_EQ(VisibleNames(*camera), (std::vector<std::string>{"Hidden", "One", "Two", "Three"}));
    FinishCameraRender(*camera);
}

TEST_F(LODGroupTest, TheStoredFormEndsWithEnabledAndNineLevelsAreCutToEight)
{
    StoredBytes bytes;
    bytes.Int(0).Int(0);                        // m_GameObject
    bytes.Float(1).Float(2).Float(3);           // m_LocalReferencePoint
    bytes.Float(4);                             // m_Size
    bytes.Float(0.25f);                         // m_ScreenRelativeTransitionHeight
    bytes.Int(9);                               // m_LODs
    for (int k = 0; k < 9; ++k)
    {
        bytes.Float(1.0f / static_cast<float>(k + 2));
        bytes.Int(k == 0 ? 2 : 0);
        if (k == 0)
            bytes.Int(0).Int(0).Int(0).Int(0);
    }
    bytes.Byte(0);                              // m_Enabled, nothing after it

    auto* group = static_cast<LODGroup*>(
        Object::CreateFromClassID(ClassIDs::LODGroup, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_EQ(ReadStoredForm(*group, bytes.bytes), bytes.bytes.size());
    EXPECT_EQ(group->GetLocalReferencePoint(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(group->GetSize(), 4.0f);
    EXPECT_FLOAT_EQ(group->GetScreenRelativeTransitionHeight(), 0.25f);
    EXPECT_FALSE(group->GetEnabled());
    EXPECT_EQ(group->GetLODCount(), 9);
    EXPECT_EQ(WriteStoredForm(*group), bytes.bytes);
    group->CheckConsistency();
    EXPECT_EQ(group->GetLODCount(), 8);
    EXPECT_FLOAT_EQ(group->GetLOD(7).screenRelativeHeight, 1.0f / 9.0f);

    const std::string tree = DumpStoredTypeTree(*group);
    for (const char* line : {"  m_LocalReferencePoint Vector3f 12 0x200000\n", "  m_Size float 4 0x0\n",
                             "  m_LODs vector -1 0x0\n", "      data LOD -1 0x0\n",
                             "          data LODRenderer 8 0x0\n", "            renderer PPtr<Renderer> 8 0x0\n",
                             "  m_Enabled bool 1 0x1\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;

    // Reset keeps the enabled flag; the default setup adds three levels.
    group->Reset();
    EXPECT_EQ(group->GetLODCount(), 0);
    EXPECT_FALSE(group->GetEnabled());
    group->ResetFromSiblings();
    ASSERT_EQ(group->GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group->GetLOD(1).screenRelativeHeight, 0.3f);
    DestroyObjectWithChecks(group, true);
}

TEST_F(LODGroupTest, MovingTheGroupMovesItsEntryAndScalingRefillsIt)
{
    LODGroup* group = GroupAt("Moving", Vector3f(0, 0, 0), {0.5f});
    const int32_t index = group->GetManagerIndex();
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetEntry(index).thresholds[0], 2.0f);
    Transform& transform = *group->GetGameObjectPtr()->FindTransform();
    transform.SetLocalPosition(Vector3f(0, 5, 0));
    EXPECT_EQ(GetLODGroupManager().GetEntry(index).worldReferencePoint, Vector3f(0, 5, 0));
    transform.SetLocalScale(Vector3f(1, 3, 2));
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetEntry(index).thresholds[0], 6.0f);
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetEntry(index).squaredCullThreshold, 36.0f);
}
