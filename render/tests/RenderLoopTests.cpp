// Tests of the render loop on the recording device: which records the lists get, the draw orders, custom
// renderers at their queues, the forward loop's subshader and pass choice, batching of equal states and the LOD
// fade keyword.
#include "render/RenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "render/Camera.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/RenderSettings.h"
#include "core/ColorSpace.h"
#include "core/Quaternion.h"
#include "object/BuiltinMessages.h"
#include "object/DestroyObject.h"
#include "object/MessageDispatch.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "render/tests/RenderSceneFixture.h"
#include "tests/support/LogCapture.h"
#include "gfx/BuiltinShaderParams.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderTags.h"
#include "gfx/GraphicsCaps.h"
#include "object/ManagerContext.h"
#include "persistence/PlayerSettings.h"
#include "render/LightmapSettings.h"
#include "render/MeshRenderer.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
// A vertex program whose one "gles " subprogram has an empty main. PassText puts it into its
// passes, and ShaderText wraps those into a whole shader.
const char* const kProgram = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";

// Joins the parts without escaping them, so the name must not contain a quote and the subshader
// text must bring its own braces.
std::string ShaderText(const std::string& name, const std::string& subShaders)
{
    return "Shader \"" + name + "\" { " + subShaders + " }";
}
// Gives a pass with the light mode as its tag. The loops choose passes by this tag, so the string
// decides which tests' draws appear.
std::string PassText(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\" = \"") + lightMode + "\" } " + kProgram + " }";
}

// Logs the queues it was rendered at, and the device call count at that moment.
class LoggingCustomRenderer : public CameraCustomRenderer
{
public:
    // Holds the log by reference and the name as a bare pointer, so both must outlive the
    // renderer.
    explicit LoggingCustomRenderer(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void RenderCustom(int32_t renderQueue) override { log.push_back(name + std::string(" ") + std::to_string(renderQueue)); }
    std::vector<std::string>& log;
    const char* name;
};

std::vector<std::string> gLogged;
// Cuts trailing line breaks so that messages compare as plain text. For a text of line breaks
// only, find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty string.
void RecordLog(const std::string& text, int32_t, const char*, int32_t, LogMode, InstanceID, int32_t)
{
    gLogged.push_back(text.substr(0, text.find_last_not_of("\n") + 1));
}
// Gives the same default values at each query, so no time passes from one frame to the next.
CameraTimeValues StandingClock()
{
    return CameraTimeValues{};
}

// Notes the device call at which it rendered.
class CallMarkingCustomRenderer : public CameraCustomRenderer
{
public:
    CallMarkingCustomRenderer(RecordingGfxDevice& device, std::vector<std::string>& log) : device(device), log(log) {}
    void RenderCustom(int32_t renderQueue) override
    {
        // The number is the count of device calls made so far. "after call 12" therefore means
        // that the 12th call, counted from one, had been made and the 13th had not.
        log.push_back("custom " + std::to_string(renderQueue) + " after call " + std::to_string(device.Calls().size()));
    }
    RecordingGfxDevice& device;
    std::vector<std::string>& log;
};

// Gives each test a camera and a hand-filled cull result. Tests add nodes with AddNode, then
// either call Build to look at the record lists or run the loop and read the device's calls. Tests
// of the whole camera sequence use real scene renderers and the Cull step instead.
class RenderLoopTest : public RenderSceneFixture
{
protected:
    void SetUp() override
    {
        RenderSceneFixture::SetUp();
        // The registry is global. It is created only where none exists, and ownsRegistry remembers
        // that, so TearDown leaves a registry alone that somebody else made.
        if (GetCameraRegistryPtr() == nullptr)
        {
            CreateCameraRegistry();
            ownsRegistry = true;
        }
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        // Ten units behind the origin, looking along +z: an object at the origin has view depth 10
        // and squared distance 100, which the list tests rely on.
        eye->FindTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetEnabled(true);
        quad = NewQuad();
    }
    void TearDown() override
    {
        // The registry goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        if (ownsRegistry)
            DestroyCameraRegistry();
        RenderSceneFixture::TearDown();
    }
    // A visible node of a new renderer with these materials, at the position (bounds centre), drawn at the scale.
    MeshRenderer* AddNode(const std::vector<Material*>& materials, const Vector3f& position, float scale = 1.0f)
    {
        // Creates the renderer with the fixture's quad and a uniform scale, then passes it to the
        // overload below, which fills its material slots and adds the node.
        return AddNode(NewRenderer(quad, position, Vector3f(scale, scale, scale)), materials, position, scale);
    }
    // A visible node of the renderer, which stands at the position.
    MeshRenderer* AddNode(MeshRenderer* renderer, const std::vector<Material*>& materials, const Vector3f& position,
                          float scale = 1.0f)
    {
        // Sets the slot count first, so each index stored in the loop has its slot. A null
        // material is stored as instance ID 0, which is an empty slot and not a missing one.
        renderer->SetMaterialCount(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->StoreMaterialSlot(PPtr<Material>(materials[i] != nullptr ? materials[i]->GetInstanceID() : 0),
                                        static_cast<int32_t>(i));
        renderer->GetWorldAABB();
        VisibleNode node;
        node.worldMatrix = renderer->GetWorldMatrix();
        // The box has half-size 0.5 in x and y whatever the scale; the scale reaches the node
        // through the matrix and the inverse scale.
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0));
        // A scale of 0 gives infinity here, the value that makes the list build leave the node
        // out.
        node.inverseScale = 1.0f / scale;
        node.renderer = renderer;
        // Taken from the fixture's member at the time of the call, so a test must set lodFade
        // before it adds the node.
        node.lodFade = lodFade;
        cull.visibleNodes.PushBack(node);
        return renderer;
    }
    // Fills the camera's opaque and transparent lists from the cull result without drawing, so
    // tests can look at the records themselves. Prepare is told beforehand whether a replacement
    // shader is in use.
    void Build()
    {
        RenderLoop& loop = camera->GetRenderLoop();
        loop.Prepare(cull.replacementShader != nullptr);
        loop.BuildLists(cull);
    }
    // Returns the names of the drawing calls in order. rfind with position 0 tests for a prefix,
    // so "DynamicBatchEndTransformed" counts as well; a whole batch appears as one entry.
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& call : device->Calls())
            if (call.rfind("DrawVBO", 0) == 0 || call.rfind("DynamicBatchEnd", 0) == 0)
                draws.push_back(call.substr(0, call.find(' ')));
        return draws;
    }

    Camera* camera = nullptr;
    Mesh* quad = nullptr;
    // Stays filled for the length of a test. Tests that run several cases shrink visibleNodes
    // first, as the nodes of the last case would otherwise be drawn again.
    CullResults cull;
    float lodFade = 0.0f;
    bool ownsRegistry = false;
};

TEST_F(RenderLoopTest, RecordsGoToTheListOfTheirQueueWithDefaultsAndZeroScaleGivesNone)
{
    // The two queues lie on either side of the border between the lists: 2500 is the last opaque
    // queue and 2501 the first transparent one.
    Material* at2500 = NewMaterial(2500);
    Material* at2501 = NewMaterial(2501);
    Material* shaderless = Material::CreateWithShader(nullptr, 0);
    // One renderer with three slots gives one record per slot, and the records go to different
    // lists. The material index in each record still tells the slot: 0 and 1 in the opaque list, 2
    // in the transparent one.
    AddNode({at2500, nullptr, at2501}, Vector3f(0, 0, 0));
    AddNode({at2500}, Vector3f(2, 0, 0), 0.0f);   // infinite inverse scale
    AddNode({shaderless}, Vector3f(0, 2, 0));
    Build();
    const RenderLoop& loop = camera->GetRenderLoop();
    // Two records from the first node and one from the material without a shader. The node of
    // scale zero adds none.
    ASSERT_EQ(loop.GetOpaqueList().Size(), 3u);
    // A material without a shader keeps its slot; it draws with what the material answers (the error shader).
    EXPECT_EQ(loop.GetOpaqueList()[2].material, shaderless);
    EXPECT_EQ(loop.GetOpaqueList()[2].materialIndex, 0);
    ASSERT_EQ(loop.GetTransparentList().Size(), 1u);
    EXPECT_EQ(loop.GetOpaqueList()[0].material, at2500);
    EXPECT_EQ(loop.GetOpaqueList()[0].queue, 2500);
    EXPECT_EQ(loop.GetOpaqueList()[1].material, Material::GetDefaultMaterial()) << "an empty slot";
    EXPECT_EQ(loop.GetOpaqueList()[1].materialIndex, 1);
    EXPECT_EQ(loop.GetTransparentList()[0].material, at2501);
    EXPECT_EQ(loop.GetTransparentList()[0].materialIndex, 2);
    // No replacement shader is set, so no subshader has been chosen at this point and the index is
    // -1.
    EXPECT_EQ(loop.GetTransparentList()[0].subShaderIndex, -1);
    // Perspective: minus the squared distance; the view depth is positive in front.
    EXPECT_FLOAT_EQ(loop.GetOpaqueList()[0].sortDistance, -100.0f);
    EXPECT_FLOAT_EQ(loop.GetOpaqueList()[0].viewDepth, 10.0f);
}

// More materials than the build's per-list memo holds, shared by many renderers in a scrambled order, and one
// slot naming a destroyed material: every record keeps its own material with that material's shader, and a
// shader changed between two builds is seen by the second.
TEST_F(RenderLoopTest, SharedMaterialsResolveToTheirOwnMaterialAndShaderInEveryBuild)
{
    Material* first = NewMaterial(2000);
    Material* second = NewMaterial(2100);
    std::vector<Material*> materials;
    // Even indices use the first shader and odd ones the second, so a record that picks up its
    // neighbour's shader is noticed.
    for (int i = 0; i < 150; ++i)
        materials.push_back(Material::CreateWithShader((i % 2 == 0 ? first : second)->GetShader(), 0));
    Material* doomed = NewMaterial(2000);
    const size_t renderers = 600;
    std::vector<Material*> expected;
    for (size_t r = 0; r < renderers; ++r)
    {
        // Spreads 600 renderers over 150 materials so that neighbours rarely share one: r = 0
        // takes material 0, r = 1 takes 37, and r = 7 takes (259 + 1) % 150 = 110.
        Material* material = materials[(r * 37 + r / 7) % materials.size()];
        AddNode({material}, Vector3f(static_cast<float>(r % 10), 0, 0));
        expected.push_back(material);
    }
    AddNode({doomed}, Vector3f(0, 1, 0));
    // Destroyed after its ID was stored in the slot and before the build. The slot then names an
    // object that no longer exists, and its record must get the default material.
    DeleteObjectNow(doomed);
    Build();
    const RenderLoop& loop = camera->GetRenderLoop();
    ASSERT_EQ(loop.GetOpaqueList().Size(), renderers + 1);
    for (size_t r = 0; r < renderers; ++r)
    {
        // The build keeps the order in which the nodes were added, and each node has one material,
        // so record r belongs to renderer r.
        const RenderObjectData& record = loop.GetOpaqueList()[r];
        ASSERT_EQ(record.material, expected[r]) << r;
        ASSERT_EQ(record.shader, expected[r]->GetShader()) << r;
    }
    EXPECT_EQ(loop.GetOpaqueList()[renderers].material, Material::GetDefaultMaterial());

    // The second shader's materials switch to the first's: the next build draws them with it.
    for (size_t i = 1; i < materials.size(); i += 2)
        materials[i]->SetShader(first->GetShader());
    // Builds from the same nodes again. Record r is still renderer r's, so the second build
    // replaces the lists and does not append to them.
    Build();
    for (size_t r = 0; r < renderers; ++r)
        ASSERT_EQ(camera->GetRenderLoop().GetOpaqueList()[r].shader, first->GetShader()) << r;
}

TEST_F(RenderLoopTest, ReplacementShaderChoosesSubShadersByTag)
{
    // Subshader 0 answers "Opaque". Subshader 1 answers "Cutout" and has the queue "Transparent",
    // so a material matched to it must change lists.
    Shader* replacement = NewShader(ShaderText(
        "Tests/Replace", std::string("SubShader { Tags { \"RenderType\" = \"Opaque\" } ") + PassText("Always") +
                             " } SubShader { Tags { \"RenderType\" = \"Cutout\" \"Queue\" = \"Transparent\" } " +
                             PassText("Always") + " }"));
    // Makes a material whose own shader has a single subshader with the given "RenderType", the
    // value that is matched against the replacement's subshaders.
    auto tagged = [&](const char* type) {
        return Material::CreateWithShader(
            NewShader(ShaderText(std::string("Tests/") + type,
                                 std::string("SubShader { Tags { \"RenderType\" = \"") + type + "\" } " +
                                     PassText("Always") + " }")),
            0);
    };
    Material* opaque = tagged("Opaque");
    Material* cutout = tagged("Cutout");
    Material* other = tagged("Other");
    Material* untagged = NewMaterial(-1);
    AddNode({opaque, cutout, other, untagged}, Vector3f(0, 0, 0));
    cull.replacementShader = replacement;

    struct Case
    {
        bool tagSet;
        size_t opaqueCount, transparentCount;
        int16_t firstSubShader;
    };
    // Without a tag all four slots are drawn with the replacement's subshader 0, so four records
    // are opaque. With the tag, "Opaque" finds subshader 0 and "Cutout" subshader 1, while "Other"
    // and the untagged material find none and give no record.
    for (const Case& c : {Case{false, 4, 0, 0}, Case{true, 1, 1, 0}})
    {
        cull.replacementTagSet = c.tagSet;
        cull.replacementTagID = c.tagSet ? GetShaderTagID("RenderType") : 0;
        Build();
        const RenderLoop& loop = camera->GetRenderLoop();
        ASSERT_EQ(loop.GetOpaqueList().Size(), c.opaqueCount) << c.tagSet;
        ASSERT_EQ(loop.GetTransparentList().Size(), c.transparentCount) << c.tagSet;
        EXPECT_EQ(loop.GetOpaqueList()[0].subShaderIndex, c.firstSubShader);
        EXPECT_EQ(loop.GetOpaqueList()[0].shader, replacement);
        if (c.tagSet)
        {
            EXPECT_EQ(loop.GetTransparentList()[0].material, cutout);
            EXPECT_EQ(loop.GetTransparentList()[0].subShaderIndex, 1);
            EXPECT_EQ(loop.GetTransparentList()[0].queue, 3000) << "the replacement subshader's queue";
        }
    }
}

TEST_F(RenderLoopTest, DrawOrdersOnHandMadeRecords)
{
    // Zeroes the whole record first, so the fields that are not set tie and cannot influence the
    // order.
    auto record = [](int16_t queue, int32_t staticKey, float distance) {
        RenderObjectData r{};
        r.queue = queue;
        r.staticBatchKey = staticKey;
        r.sortDistance = distance;
        return r;
    };
    // Distances are negative squared ones, as in the built lists: -1 is the nearest record and -9
    // the farthest.
    RenderObjectList list;
    list.PushBack(record(2000, 5, -1.0f));   // 0
    list.PushBack(record(2000, 9, -4.0f));   // 1
    list.PushBack(record(2000, 0, -2.0f));   // 2
    list.PushBack(record(1000, 0, -9.0f));   // 3
    list.PushBack(record(2000, 0, -2.0f));   // 4: equal to 2 in every key
    RenderObjectData layered = record(1000, 0, 0.0f);
    // The low half holds the layer and the high half the order, both as signed 16-bit numbers.
    // 0xFFFF is layer -1, which comes before layer 0 although the order within the layer is 1.
    layered.globalSortingKey = static_cast<int32_t>((1u << 16) | 0xFFFFu);   // order 1, layer -1
    list.PushBack(layered);                  // 5
    // Sorts the same entries twice, with the comparator and with SortPassEntries, and requires
    // equal results. It returns the record indices, which the expectations below name.
    auto sorted = [&](PassEntryOrder::Kind kind) {
        std::vector<PassEntry> entries;
        for (uint32_t i = 0; i < list.Size(); ++i)
            entries.push_back(MakePassEntry(i, kPassEntryFirstPass));
        std::vector<PassEntry> keyed = entries;
        std::sort(entries.begin(), entries.end(), PassEntryOrder{&list, kind});
        // The comparator is the reference: whatever keys the fast sort builds, it must give
        // exactly this order.
        SortPassEntries(keyed.data(), keyed.size(), list, kind);
        EXPECT_EQ(keyed, entries) << "the keyed sort, order " << kind;
        std::vector<uint32_t> order;
        for (PassEntry e : entries)
            order.push_back(PassEntryRecord(e));
        return order;
    };
    // Layer, then queue; forward opaque: batch key descending, near first, record index last.
    EXPECT_EQ(sorted(PassEntryOrder::kForwardOpaque), (std::vector<uint32_t>{5, 3, 1, 0, 2, 4}));
    // Here the batch key ascends: records 2 and 4 have key 0, record 0 has 5 and record 1 has 9.
    // The forward opaque order above runs the other way.
    EXPECT_EQ(sorted(PassEntryOrder::kVertexLitOpaque), (std::vector<uint32_t>{5, 3, 2, 4, 0, 1}));
    // Transparent: far first.
    EXPECT_EQ(sorted(PassEntryOrder::kForwardTransparent), (std::vector<uint32_t>{5, 3, 1, 2, 4, 0}));
    EXPECT_EQ(sorted(PassEntryOrder::kVertexLitTransparent), (std::vector<uint32_t>{5, 3, 1, 2, 4, 0}));
    std::vector<RenderObjectData> records(list.Data(), list.Data() + list.Size());
    // A stable sort, because records 2 and 4 are equal in every field and would have no fixed
    // order otherwise.
    std::stable_sort(records.begin(), records.end(), &ComparePrePassObjects);
    std::vector<int32_t> keys;
    for (const RenderObjectData& r : records)
        keys.push_back(r.staticBatchKey * 100 + r.queue / 1000);
    // Each number is the batch key times 100 plus the queue in thousands: key 9 in queue 2000
    // gives 902. The two leading ones are the records of queue 1000, which this number does not
    // tell apart.
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 1, 902, 502, 2, 2}));
    // The first chosen pass of an object comes before the others of its state.
    std::vector<PassEntry> passes{MakePassEntry(2, 1), MakePassEntry(4, kPassEntryFirstPass)};
    std::sort(passes.begin(), passes.end(), PassEntryOrder{&list, PassEntryOrder::kForwardOpaque});
    EXPECT_EQ(PassEntryRecord(passes[0]), 4u);
}

// Records drawn from few values per key, so that most pairs tie on several keys and the later keys decide.
TEST_F(RenderLoopTest, KeyedSortMatchesEveryDrawOrder)
{
    // Contains null and two materials of the same queue. Records can thus tie on the queue and
    // still differ in material.
    Material* materials[] = {nullptr, NewMaterial(2000), NewMaterial(2000), NewMaterial(3000)};
    const int16_t queues[] = {1000, 2000, 2000, 3000};
    // Two plain zeros, then layer -1, then order 3 in layer 2, then order -3 in layer 0. Negative
    // halves catch a key that is built without regard to the sign.
    const int32_t sortingKeys[] = {0, 0, static_cast<int32_t>(0xFFFFu), static_cast<int32_t>((3u << 16) | 2u),
                                   static_cast<int32_t>(0xFFFDu << 16)};
    const uint16_t lightmaps[] = {0, 0, 3, 0xFFFF};
    const int32_t batchKeys[] = {0, 0, 7, -2};
    // 0.0 and -0.0 compare equal but differ in their bits, so a key made from the bits must treat
    // them as a tie. The huge negative value tests the far end of the range.
    const float distances[] = {-2.5f, 0.0f, -0.0f, 1.0f, 3.5f, -1e30f};
    const uint16_t secondaryKeys[] = {0, 1, 0xFFFF};
    // A fixed seed: the generator's output is laid down by the standard, so the records are the
    // same in every run.
    std::mt19937 random(121);
    // Values that appear twice in an array are picked twice as often, which raises the number of
    // ties.
    auto pick = [&](const auto& values) { return values[random() % std::size(values)]; };
    RenderObjectList list;
    std::vector<PassEntry> entries;
    for (uint32_t i = 0; i < 1000; ++i)
    {
        RenderObjectData r{};
        r.material = pick(materials);
        // The shader is null whenever the material is, and for about half of the other records
        // too, so a missing shader is sorted both with and without a material.
        r.shader = r.material != nullptr && random() % 2 == 0 ? r.material->GetShader() : nullptr;
        r.queue = pick(queues);
        r.globalSortingKey = pick(sortingKeys);
        r.lightmapIndex = pick(lightmaps);
        r.staticBatchKey = pick(batchKeys);
        r.materialIndex = static_cast<int16_t>(random() % 2 == 0 ? 0 : -1);
        r.sortDistance = pick(distances);
        r.secondarySortKey = pick(secondaryKeys);
        list.PushBack(r);
        // One to three passes of distinct indices, the first of them marked first.
        const uint32_t passes = 1 + static_cast<uint32_t>(random() % 3);
        for (uint32_t p = 0; p < passes; ++p)
        {
            // Pass p gets index 2p or 2p + 1, so a record's passes use 0 or 1, then 2 or 3, then 4
            // or 5 and never repeat an index. No two entries of the list are therefore equal.
            const uint32_t passIndex = (p * 2 + static_cast<uint32_t>(random() % 2)) & 0xFFu;
            // The light mode lies above the eight bits of the pass index, so the two can be joined
            // without overlapping.
            const uint32_t lightMode = static_cast<uint32_t>(random() % 4) << 8;
            entries.push_back(MakePassEntry(i, passIndex | lightMode | (p == 0 ? kPassEntryFirstPass : 0u) |
                                                   (passes > 1 ? kPassEntryMultiPass : 0u)));
        }
    }
    std::vector<PassEntry> shuffled = entries;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // Long lists sort by digits, short ones by comparisons; entries in record order let the digit sort leave
    // the record out, shuffled ones make it sort by the record too.
    struct Input
    {
        const char* name;
        const std::vector<PassEntry>* entries;
        size_t count;
    };
    for (const Input& input : {Input{"shuffled", &shuffled, shuffled.size()},
                               Input{"in record order", &entries, entries.size()},
                               Input{"short, shuffled", &shuffled, 300}})
        for (PassEntryOrder::Kind kind : {PassEntryOrder::kForwardOpaque, PassEntryOrder::kForwardTransparent,
                                          PassEntryOrder::kVertexLitOpaque, PassEntryOrder::kVertexLitTransparent})
        {
            SCOPED_TRACE(testing::Message() << input.name << ", order " << kind);
            // Both sorts start from the same sequence. The third input takes only the first 300
            // entries; there are at least 1000, since each record adds one or more.
            std::vector<PassEntry> expected(input.entries->begin(), input.entries->begin() + input.count);
            std::vector<PassEntry> keyed = expected;
            std::sort(expected.begin(), expected.end(), PassEntryOrder{&list, kind});
            SortPassEntries(keyed.data(), keyed.size(), list, kind);
            EXPECT_EQ(keyed, expected);
        }
}

TEST_F(RenderLoopTest, CustomRenderersRenderOnceAtTheirQueue)
{
    std::vector<std::string> log;
    LoggingCustomRenderer projector(log, "projector");
    LoggingCustomRenderer halo(log, "halo");
    CameraRegistry& registry = GetCameraRegistry();
    // Queue 2450 lies between the two materials' queues, and 3000 equals the transparent
    // material's queue.
    registry.AddCustomRenderer(&projector, 2450);
    registry.AddCustomRenderer(&halo, 3000);
    Material* opaque = NewMaterial(2000);
    Material* transparent = NewMaterial(3000);
    AddNode({opaque}, Vector3f(0, 0, 0));
    AddNode({transparent}, Vector3f(1, 0, 0));
    device->ClearCalls();
    // Run does the whole work, from building the lists to drawing them, so Build is not called
    // here.
    camera->GetRenderLoop().Run(kRenderPathForward, cull);
    EXPECT_EQ(log, (std::vector<std::string>{"projector 2450", "halo 3000"}));
    EXPECT_EQ(Draws().size(), 2u);

    // Without transparent objects the halo still runs, after the (empty) transparent list.
    log.clear();
    // Keeps the first node, the opaque one, as nodes are stored in the order they were added.
    cull.visibleNodes.ResizeDown(1);
    camera->GetRenderLoop().Run(kRenderPathForward, cull);
    EXPECT_EQ(log, (std::vector<std::string>{"projector 2450", "halo 3000"}));
    // The registry holds pointers to these local objects, so they must be taken out before the
    // test returns.
    registry.RemoveCustomRenderer(&projector);
    registry.RemoveCustomRenderer(&halo);
}

// A pass's light mode is worked out once per list: an unknown mode is reported once however many records use the
// pass, and draws as the "Always" mode it stands for.
TEST_F(RenderLoopTest, ForwardLoopAsksEachPassForItsLightModeOncePerList)
{
    // Builds a shader with two passes: the first has the given light mode and the second has no
    // tag. Its program binds _Color, so the property is declared in the shader too.
    auto twoPassMaterial = [&](const char* firstMode) {
        const std::string program =
            "Program \"vp\" { SubProgram \"gles \" { Vector 0 [_Color] \"!!GLES\nvoid main() {}\n\" } }";
        Shader* shader = NewShader("Shader \"Tests/TwoPass\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
                                   "SubShader { Pass { Tags { \"LightMode\" = \"" +
                                   std::string(firstMode) + "\" } " + program + " } Pass { " + program + " } } }");
        return Material::CreateWithShader(shader, 0);
    };
    Material* unknown = twoPassMaterial("Foo");
    Material* always = twoPassMaterial("Always");
    size_t drawsOfAlways = 0;
    // "Always" runs first, because its number of draws is what the unknown mode is measured
    // against.
    for (Material* material : {always, unknown})
    {
        cull.visibleNodes.ResizeDown(0);
        for (int i = 0; i < 3; ++i)
            AddNode({material}, Vector3f(static_cast<float>(i), 0, 0));
        // A new capture for each material, so the count covers only this run.
        LogCapture capture;
        device->ClearCalls();
        camera->GetRenderLoop().Run(kRenderPathForward, cull);
        if (material == always)
        {
            drawsOfAlways = Draws().size();
            EXPECT_GT(drawsOfAlways, 0u);
            continue;
        }
        // Three records use the pass, but the message may come only once.
        EXPECT_EQ(capture.Count("Invalid lightMode: Foo"), 1);
        EXPECT_EQ(Draws().size(), drawsOfAlways);
    }
}

TEST_F(RenderLoopTest, ForwardLoopFallsBackToVertexLitPassesAndBatchesEqualStates)
{
    // The objects are not lightmapped, so of these two passes only "Vertex" is drawn.
    Material* vertexLit = Material::CreateWithShader(
        NewShader(ShaderText("Tests/VertexLit", "SubShader { " + PassText("Vertex") + " " + PassText("VertexLM") +
                                                    " }")),
        0);
    Material* prePassOnly = Material::CreateWithShader(
        NewShader(ShaderText("Tests/PrePass", "SubShader { " + PassText("PrePassBase") + " }")), 0);
    for (int i = 0; i < 3; ++i)
        AddNode({vertexLit}, Vector3f(static_cast<float>(i) * 2, 0, 0));
    AddNode({prePassOnly}, Vector3f(0, 2, 0));
    device->ClearCalls();
    camera->GetRenderLoop().Run(kRenderPathForward, cull);
    // Three objects of one state and its single "VERTEX" pass share one batch; the pre-pass-only one is not drawn.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DynamicBatchEndTransformed"}));
}

// 0.999 is the value that stands for no fade; 0.998, just beside it, must already switch the
// keyword on.
TEST_F(RenderLoopTest, LodFadeKeywordIsOffOnlyAtTheNoFadeValue)
{
    const int32_t keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    Material* material = NewMaterial(2000);
    for (float fade : {0.999f, 0.998f})
    {
        cull.visibleNodes.ResizeDown(0);
        lodFade = fade;
        AddNode({material}, Vector3f(0, 0, 0));
        // The keyword set is global. Clearing it before the run means that a set bit comes from
        // this run and not from something before it.
        SetActiveShaderKeywords(0);
        camera->GetRenderLoop().Run(kRenderPathForward, cull);
        EXPECT_EQ(HasShaderKeywordIndex(GetActiveShaderKeywords(), keyword), fade != 0.999f) << fade;
    }
    // Leaves no keyword behind for the tests that follow.
    SetActiveShaderKeywords(0);
}

TEST_F(RenderLoopTest, CameraSequenceClearsDrawsListsAndCustomRenderersInOrder)
{
    std::vector<std::string> log;
    CallMarkingCustomRenderer projector(*device, log);
    CallMarkingCustomRenderer halo(*device, log);
    GetCameraRegistry().AddCustomRenderer(&projector, 2450);
    GetCameraRegistry().AddCustomRenderer(&halo, 3000);
    // These are real scene renderers, not hand-made nodes, as the Cull step has to find them by
    // itself.
    NewRenderer(quad, Vector3f(0, 0, 0))->StoreMaterialSlot(PPtr<Material>(NewMaterial(2000)->GetInstanceID()), 0);
    NewRenderer(quad, Vector3f(0, 0, 5))->StoreMaterialSlot(PPtr<Material>(NewMaterial(3000)->GetInstanceID()), 0);
    // New renderers wait in a pending list. They must enter the scene before the cull or it would
    // see nothing.
    Renderer::FlushPendingSceneRegistrations();
    camera->SetCullingMask(0xFFFFFFFFu);
    CameraSetupAndClearSteps steps;
    device->ClearCalls();
    CullResults results;
    // Cull fills the results that Render then draws from, so the two must run in this order on the
    // same object.
    steps.Cull(*camera, results);
    steps.Render(*camera, results, kCameraRenderSetupViewport);
    std::vector<std::string> order;
    for (size_t i = 0; i < device->Calls().size(); ++i)
    {
        const std::string& call = device->Calls()[i];
        // Numbers the calls from one to match the custom renderers' log, which writes down how
        // many calls had been made.
        if (call.rfind("Clear ", 0) == 0 || call.rfind("DrawVBO", 0) == 0)
            order.push_back(call.substr(0, call.find(' ')) + " " + std::to_string(i + 1));
    }
    // The clear, the opaque draw and the transparent draw; the strings carry each call's number
    // after the space.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].rfind("Clear", 0), 0u);
    const size_t opaqueDraw = std::stoul(order[1].substr(order[1].find(' ') + 1));
    const size_t transparentDraw = std::stoul(order[2].substr(order[2].find(' ') + 1));
    ASSERT_EQ(log.size(), 2u);
    const size_t projectorAt = std::stoul(log[0].substr(log[0].rfind(' ') + 1));
    const size_t haloAt = std::stoul(log[1].substr(log[1].rfind(' ') + 1));
    EXPECT_EQ(log[0].rfind("custom 2450", 0), 0u);
    // Were the opaque draw call 20, the projector would have to log 20 or more, as the count
    // includes that draw. A halo logging less than the transparent draw's number ran before it.
    EXPECT_GE(projectorAt, opaqueDraw) << "the projector after the opaque list";
    EXPECT_LT(haloAt, transparentDraw) << "the halo before the transparent objects of its queue";
    GetCameraRegistry().RemoveCustomRenderer(&projector);
    GetCameraRegistry().RemoveCustomRenderer(&halo);
}

TEST_F(RenderLoopTest, RecursiveCullAndRenderAreRefusedWithTheirMessages)
{
    CameraSetupAndClearSteps steps;
    gLogged.clear();
    SetLogAfterPrintHook(&RecordLog);
    // Sets the flag by hand to look like a cull in progress, so no nested call is needed to reach
    // the refusal.
    camera->cullingNow = true;
    CullResults refused;
    steps.Cull(*camera, refused);
    EXPECT_FALSE(refused.culled);
    camera->cullingNow = false;
    CullResults results;
    // Must succeed: Render needs valid results below, or it could stay silent for another reason
    // than the flag.
    steps.Cull(*camera, results);
    ASSERT_TRUE(results.culled);
    camera->renderingNow = true;
    // Cleared after the cull, so the list stays empty only if the refused render touches the
    // device not once.
    device->ClearCalls();
    steps.Render(*camera, results, kCameraRenderSetupViewport);
    EXPECT_TRUE(device->Calls().empty());
    camera->renderingNow = false;
    // Unhooked before the comparison, so nothing logged later is added. The list must then hold
    // one message for each refusal, in order.
    SetLogAfterPrintHook(nullptr);
    EXPECT_EQ(gLogged, (std::vector<std::string>{
                           "Recursive culling with the same camera is not possible.",
                           "Attempting to render from a camera that is currently rendering. Create a copy of the "
                           "camera (Camear.CopyFrom) if you wish to do this."}));
}

TEST_F(RenderLoopTest, FrameTimesAreClampedAndClearFlagsGiveTheirMasks)
{
    // With this clock each frame lasts no time at all, which drives the frame time to its lower
    // limit.
    SetCameraTimeQuery(&StandingClock);
    CameraSetupAndClearSteps steps;
    // Indexed by flags - 1. Mask 7 clears everything, 6 leaves out the colour bit, and 0 means
    // that no clear call is made.
    const uint32_t masks[] = {7, 7, 6, 0};
    for (uint32_t flags = 1; flags <= 4; ++flags)
    {
        camera->SetClearFlags(flags);
        device->ClearCalls();
        CullResults results;
        steps.Cull(*camera, results);
        steps.Render(*camera, results, kCameraRenderSetupViewport);
        const std::vector<std::string> clears = CallsStarting("Clear ");
        if (masks[flags - 1] == 0)
        {
            EXPECT_TRUE(clears.empty()) << flags;
        }
        else
        {
            ASSERT_EQ(clears.size(), 1u) << flags;
            // The space after the number belongs to the prefix, so "Clear 7" cannot match a longer
            // number that starts with 7.
            EXPECT_EQ(clears[0].rfind("Clear " + std::to_string(masks[flags - 1]) + " ", 0), 0u) << clears[0];
        }
    }
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tavix_DeltaTime", index));
    const float* deltaTime = device->GetBuiltinParamValues().Vector(index);
    // A frame time of 0 is raised to 0.005, and its reciprocal is 1 / 0.005 = 200. The vector
    // holds this pair twice.
    EXPECT_FLOAT_EQ(deltaTime[0], 0.005f);
    EXPECT_FLOAT_EQ(deltaTime[1], 200.0f);
    EXPECT_FLOAT_EQ(deltaTime[2], 0.005f);
    EXPECT_FLOAT_EQ(deltaTime[3], 200.0f);
    EXPECT_EQ(camera->GetVelocity(), Vector3f(0, 0, 0)) << "no division by a zero frame time";
    // The query is global, so it is taken out again for later tests.
    SetCameraTimeQuery(nullptr);
}

// The camera sequence as one log: the camera's messages (with whether its cull exists yet), the device's clears
// and draws, the sky, the custom renderers, "OnRenderObject" and the GUI layer.
std::vector<std::string> gSequence;
// Makes the message log disable the camera during "OnPreCull", after the message has been noted.
bool gDisableInPreCull = false;
// The results of the render the sequence test runs.
const CullResults* gSequenceResults = nullptr;
// Runs inside each camera message, as a camera script would.
std::function<void(const std::string&)> gOnCameraMessage;

// Writes the message with the state of the cull at that moment: "not culled" while no results are
// set or finished, otherwise the number of visible nodes, as in "OnPreRender visible 2". Only then
// does it act as a script would, so the entry shows the state before any change.
void LogCameraMessage(Object* receiver, int32_t messageIndex, MessageData&)
{
    const std::string name = GetMessageHandlerTable().GetMessageName(messageIndex);
    const CullResults* cull = gSequenceResults != nullptr && gSequenceResults->culled ? gSequenceResults : nullptr;
    gSequence.push_back(name + (cull != nullptr ? " visible " + std::to_string(cull->visibleNodes.Size())
                                                : " not culled"));
    if (gDisableInPreCull && name == "OnPreCull")
        static_cast<Camera*>(receiver)->SetEnabled(false);
    // An empty std::function tests false, so tests without a callback skip this.
    if (gOnCameraMessage)
        gOnCameraMessage(name);
}
// Does the camera's own registration first and then adds LogCameraMessage as the handler of the
// three messages.
void RegisterCameraWithMessageLog()
{
    Camera::RegisterClass();
    for (const MessageIdentifier* message : {&kOnPreCullMessage, &kOnPreRenderMessage, &kOnPostRenderMessage})
        RegisterMessageHandler(ClassIDs::Camera, *message, &LogCameraMessage, 0);
}
// Replaces only the registration step; initialisation and cleanup stay the camera's own.
// CameraSequenceTest passes it to the fixture as extraClasses.
void HandOverLoggingCamera()
{
    SetCoreClassCallbacks(ClassIDs::Camera, {&RegisterCameraWithMessageLog, &Camera::InitializeClass, nullptr,
                                             &Camera::CleanupClass});
}
void LogRenderObject(Behaviour&)
{
    gSequence.push_back("OnRenderObject");
}
void LogGUILayer(Camera&)
{
    gSequence.push_back("GUI layer");
}
class SequenceCustomRenderer : public CameraCustomRenderer
{
public:
    void RenderCustom(int32_t renderQueue) override { gSequence.push_back("custom " + std::to_string(renderQueue)); }
};
bool gLinearColorSpace = false;
// Reads the global at each query, so a test can change the colour space between two renders
// without setting the sources again.
bool LinearOrGamma(ColorSpace& out)
{
    out = gLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
    return true;
}
bool WithSRGB()
{
    return true;
}

TEST_F(RenderLoopTest, ClearScissorsToTheCameraRectWithTheMaskOfItsFlags)
{
    // The upper right part of a 128 x 128 window, so a mirrored or unscissored clear shows.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.25f, 0.5f));
    // The channels cover both branches of the sRGB curve: 0.02 lies in its linear part and 0.5 in
    // its power part, while 1 stays 1. Alpha is not converted, which 0.25 shows.
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.02f, 1.0f, 0.25f));
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        uint32_t mask;   // 0: no clear at all
    };
    const Case cases[] = {
        {1, false, 7}, {2, false, 7}, {3, false, 6}, {4, false, 0},
        // Stored values that are no clear flag clear everything rather than leave the last frame on screen.
        {0, false, 7}, {5, false, 7}, {99, false, 7},
        {2, true, 1}, {3, true, 0}, {0, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.clearFlags) + (c.colorOnly ? " colour only" : ""));
        // Checks the mask alone before the calls. Colour only keeps bit 1 of it: flags 3 give 6,
        // and 6 & 1 = 0, so nothing is cleared.
        EXPECT_EQ(Camera::ClearMaskForFlags(c.clearFlags) & (c.colorOnly ? 1u : 7u), c.mask);
        camera->SetClearFlags(c.clearFlags);
        device->ClearCalls();
        camera->Clear(c.colorOnly);
        if (c.mask == 0)
        {
            // Not even the scissor is set when there is nothing to clear.
            EXPECT_TRUE(device->Calls().empty());
            continue;
        }
        // Pixels (64, 32) to (96, 96); this device takes bottom-up rectangles as they are unless it flips them.
        EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetScissorRect 64 " + std::to_string(128 - 32 - 64) +
                                                                 " 32 64",
                                                             "Clear " + std::to_string(c.mask) +
                                                                 " (0.5 0.02 1 0.25) 1 0",
                                                             "DisableScissor"}));
    }

    // Linear colour space: the background colour goes to linear per channel, alpha as it is.
    gLinearColorSpace = true;
    // Both answers are needed here: the player settings ask for linear, and the device says that
    // it supports sRGB.
    ColorSpaceSources sources;
    sources.playerSettingsColorSpace = &LinearOrGamma;
    sources.supportsSRGBReadWrite = &WithSRGB;
    SetColorSpaceSources(sources);
    device->SetRenderTexturesNeedNoFlip(true);
    camera->SetClearFlags(kCameraClearSolidColor);
    device->ClearCalls();
    camera->Clear();
    // The sRGB curve written out: 0.5 becomes about 0.214, and 0.02 becomes 0.02 / 12.92, about
    // 0.00155.
    const float red = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    const float green = 0.02f / 12.92f;
    EXPECT_EQ(device->Calls(),
              (std::vector<std::string>{"SetScissorRect 64 32 32 64",
                                        FormatString("Clear 7 (%g %g 1 0.25) 1 0", red, green), "DisableScissor"}));
    // Puts back the default sources and the device's setting, as the colour space is shared with
    // other tests.
    SetColorSpaceSources(ColorSpaceSources());
    gLinearColorSpace = false;
    device->SetRenderTexturesNeedNoFlip(false);
}

class CameraSequenceTest : public RenderLoopTest
{
protected:
    // Set in the constructor, which runs before SetUp, so the logging callbacks are in place when
    // the base fixture sets up its classes.
    CameraSequenceTest() { extraClasses = &HandOverLoggingCamera; }
    void SetUp() override
    {
        // Creates the device and the registry that the lines below attach to, so it has to come
        // first.
        RenderLoopTest::SetUp();
        gSequence.clear();
        gDisableInPreCull = false;
        gOnCameraMessage = nullptr;
        // Adds drawing calls to the same log as the messages and custom renderers, which gives one
        // common order. The end of an immediate draw is logged as "sky", the only thing these
        // tests draw that way.
        device->SetCallObserver([](const std::string& call) {
            for (const char* kind : {"Clear ", "DrawVBO", "DynamicBatchEnd", "ImmediateEnd"})
                if (call.rfind(kind, 0) == 0)
                    gSequence.push_back(std::string(kind) == "ImmediateEnd" ? "sky" : call.substr(0, call.find(' ')));
        });
        GetCameraRegistry().SetRenderObjectCall(&LogRenderObject);
        SetCameraGUILayerStep(&LogGUILayer);
        camera->SetCullingMask(0xFFFFFFFFu);
    }
    void TearDown() override
    {
        // The node is a member of this fixture but hangs in the registry's list, so it must leave
        // the list before the base TearDown destroys the registry.
        renderObjectNode.Unlink();
        SetCameraGUILayerStep(nullptr);
        // The hooks are removed while the device still exists; the base TearDown comes last.
        device->SetCallObserver(nullptr);
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        RenderLoopTest::TearDown();
    }
    // The camera itself stands for a script behaviour that wants "OnRenderObject".
    void LinkRenderObjectBehaviour()
    {
        renderObjectNode.owner = camera;
        // The list is a ring around its head. The node goes in before the head, which is the end
        // of the list.
        BehaviourListNode& head = GetCameraRegistry().GetRenderObjectBehaviours();
        renderObjectNode.previous = head.previous;
        renderObjectNode.next = &head;
        // Must come before the next line, which overwrites head.previous and with it the only way
        // to the old last node.
        head.previous->next = &renderObjectNode;
        head.previous = &renderObjectNode;
    }
    // A one-pass sky drawn immediately, as the scene's sky.
    void UseSceneSky()
    {
        // One pass with depth writing off. The sky material goes into new render settings, which
        // become the current ones through the manager slot; TearDown empties that slot.
        Material* sky = Material::CreateWithShader(
            NewShader("Shader \"Tests/Sky\" { SubShader { Pass { ZWrite Off " + std::string(kProgram) + " } } }"), 0);
        auto* settings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->m_SkyboxMaterial = PPtr<Material>(sky->GetInstanceID());
        GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    }
    void CullAndRender(uint32_t flags)
    {
        CameraSetupAndClearSteps steps;
        CullResults results;
        // Lets the message log see whether this cull has finished. It points to a local, so it is
        // reset before the function returns.
        gSequenceResults = &results;
        steps.Cull(*camera, results);
        // Called even when the cull was refused. The tests of invalid cameras need this to show
        // that Render then does nothing.
        steps.Render(*camera, results, flags);
        gSequenceResults = nullptr;
    }

    BehaviourListNode renderObjectNode;
};

TEST_F(CameraSequenceTest, OneRenderRunsCallbacksCullListsSkyAndLayersInOrder)
{
    SequenceCustomRenderer projector;
    SequenceCustomRenderer halo;
    GetCameraRegistry().AddCustomRenderer(&projector, 2450);
    GetCameraRegistry().AddCustomRenderer(&halo, 3000);
    // The opaque quad is at depth 10 and the transparent one behind it at 15. Both stay visible,
    // so the log says "visible 2".
    NewRenderer(quad, Vector3f(0, 0, 0))->StoreMaterialSlot(PPtr<Material>(NewMaterial(2000)->GetInstanceID()), 0);
    NewRenderer(quad, Vector3f(0, 0, 5))->StoreMaterialSlot(PPtr<Material>(NewMaterial(3000)->GetInstanceID()), 0);
    Renderer::FlushPendingSceneRegistrations();
    UseSceneSky();
    LinkRenderObjectBehaviour();
    camera->SetClearFlags(kCameraClearSkybox);

    CullAndRender(kCameraRenderSetupViewport);
    // The sky comes after the opaque list and its custom renderer at 2450, but before everything
    // at queue 3000, where the custom renderer goes ahead of the object.
    EXPECT_EQ(gSequence, (std::vector<std::string>{"OnPreCull not culled", "OnPreRender visible 2", "Clear",
                                                   "DrawVBO", "custom 2450", "sky", "custom 3000", "DrawVBO",
                                                   "OnPostRender visible 2", "OnRenderObject", "GUI layer"}));

    // Without callbacks: the lists, the sky and "OnRenderObject" only.
    gSequence.clear();
    CullAndRender(kCameraRenderSetupViewport | kCameraRenderNoCallbacks);
    // "OnPreCull" still appears because it is sent by Cull, which does not get the flags. The flag
    // drops the two render messages and the GUI layer.
    EXPECT_EQ(gSequence, (std::vector<std::string>{"OnPreCull not culled", "Clear", "DrawVBO", "custom 2450", "sky",
                                                   "custom 3000", "DrawVBO", "OnRenderObject"}));
    GetCameraRegistry().RemoveCustomRenderer(&projector);
    GetCameraRegistry().RemoveCustomRenderer(&halo);
}

TEST_F(CameraSequenceTest, RenderersAndLightsDestroyedInOnPreRenderAreSkippedNotRead)
{
    // Like the camera registry, the light registry is created only if missing, and the test
    // destroys only its own.
    const bool ownsLights = GetLightRegistryPtr() == nullptr;
    if (ownsLights)
        CreateLightRegistry();
    Material* lit = Material::CreateWithShader(
        NewShader(ShaderText("Tests/Lit", "SubShader { " + PassText("ForwardBase") + " " + PassText("ForwardAdd") +
                                              " }")),
        0);
    MeshRenderer* kept = NewRenderer(quad, Vector3f(-2, 0, 0));
    MeshRenderer* doomed = NewRenderer(quad, Vector3f(2, 0, 0));
    for (MeshRenderer* renderer : {kept, doomed})
        renderer->StoreMaterialSlot(PPtr<Material>(lit->GetInstanceID()), 0);
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    // Half a unit in front of the kept renderer. With range 3 the light ends at x = 1, short of
    // the other quad, which starts at 1.5, so only one object gets an additive pass.
    lamp->FindTransform()->SetLocalPosition(Vector3f(-2, 0, -0.5f));
    auto* light = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
    light->SetType(kLightPoint);
    light->SetRange(3.0f);
    light->SetRenderMode(kLightRenderAlwaysPerPixel);
    Renderer::FlushPendingSceneRegistrations();
    // IDs and not pointers: after the objects are destroyed an ID can still be looked up and gives
    // null.
    const InstanceID doomedID = doomed->GetInstanceID();
    const InstanceID lampID = lamp->GetInstanceID();

    // The first render as it is: both renderers' base passes and the lamp's additive pass on the kept one.
    CullAndRender(kCameraRenderSetupViewport);
    // Counts single draws and batches alike, so the number is right whichever way the loop submits
    // a pass.
    const auto draws = [&] { return std::count(gSequence.begin(), gSequence.end(), "DrawVBO") +
                                    std::count(gSequence.begin(), gSequence.end(), "DynamicBatchEnd"); };
    EXPECT_EQ(draws(), 3) << ::testing::PrintToString(gSequence);

    // A camera script destroys the lamp and one renderer between the cull and the draw.
    gOnCameraMessage = [&](const std::string& message) {
        // "OnPreRender" is sent after the cull and before drawing, so the results still name both
        // objects when they are destroyed.
        if (message != "OnPreRender")
            return;
        // The lookup lets the callback run again after the objects have gone. For the renderer its
        // whole game object is destroyed.
        if (Object* object = FindLoadedObject(doomedID))
            DestroyObjectWithChecks(static_cast<Renderer*>(object)->GetGameObjectPtr(), true);
        if (Object* object = FindLoadedObject(lampID))
            DestroyObjectWithChecks(object, true);
    };
    gSequence.clear();
    device->ClearCalls();
    CullAndRender(kCameraRenderSetupViewport);
    EXPECT_EQ(FindLoadedObject(doomedID), nullptr);
    EXPECT_EQ(FindLoadedObject(lampID), nullptr);
    // The cull saw two renderers; only the kept one's base pass is drawn, and no light pass.
    EXPECT_EQ(draws(), 1) << ::testing::PrintToString(gSequence);
    // An additive pass would set a scissor for its light's rectangle, so a second call would mean
    // that the destroyed lamp was still used.
    EXPECT_TRUE(CallsStarting("SetScissorRect").size() == 1) << "only the clear's scissor";

    // The next frame draws without them.
    gOnCameraMessage = nullptr;
    gSequence.clear();
    CullAndRender(kCameraRenderSetupViewport);
    // The new cull no longer finds the destroyed renderer, so the count is down from two to one.
    EXPECT_EQ(std::count(gSequence.begin(), gSequence.end(), "OnPreRender visible 1"), 1)
        << ::testing::PrintToString(gSequence);
    EXPECT_EQ(draws(), 1);
    if (ownsLights)
        DestroyLightRegistry();
}

TEST_F(CameraSequenceTest, CameraDisabledInPreCullOrInvalidIsNeitherCulledNorRendered)
{
    NewRenderer(quad, Vector3f(0, 0, 0))->StoreMaterialSlot(PPtr<Material>(NewMaterial(2000)->GetInstanceID()), 0);
    Renderer::FlushPendingSceneRegistrations();
    gDisableInPreCull = true;
    // With recording on, a finished cull would be kept under the camera's ID. The null found below
    // therefore shows that none was made.
    SetCameraCullRecording(true);
    CullAndRender(kCameraRenderSetupViewport);
    SetCameraCullRecording(false);
    EXPECT_EQ(gSequence, (std::vector<std::string>{"OnPreCull not culled"}));
    EXPECT_EQ(GetLastCameraCull(camera->GetInstanceID()), nullptr);

    // Viewports of no area or outside the target, far not beyond near, degenerate projections: not even
    // "OnPreCull".
    gDisableInPreCull = false;
    // The part above left the camera disabled, and a disabled camera would make each case look
    // invalid.
    camera->SetEnabled(true);
    struct Case
    {
        Rectf viewport;
        float nearClip, farClip, fov;
        bool orthographic;
        float size;
        bool valid;
    };
    // The limits come in pairs where it matters: a viewport from y = -1.5 with height 1.6 still
    // reaches 0.1 into the target and is valid. Near 0 is refused for a perspective camera, while
    // an orthographic one may even have near -1.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), 0.3f, 1000, 60, false, 5, true},
        {Rectf(0, 0, 0.00001f, 1), 0.3f, 1000, 60, false, 5, false},
        {Rectf(0, 0, 1, 0), 0.3f, 1000, 60, false, 5, false},
        {Rectf(1, 0, 1, 1), 0.3f, 1000, 60, false, 5, false},
        {Rectf(-1, 0, 1, 1), 0.3f, 1000, 60, false, 5, false},
        {Rectf(0, 1, 1, 1), 0.3f, 1000, 60, false, 5, false},
        {Rectf(0, -1.5f, 1, 1.6f), 0.3f, 1000, 60, false, 5, true},
        {Rectf(0, 0, 1, 1), 5, 5, 60, false, 5, false},
        {Rectf(0, 0, 1, 1), 0, 10, 60, false, 5, false},
        {Rectf(0, 0, 1, 1), 0.3f, 1000, 0, false, 5, false},
        {Rectf(0, 0, 1, 1), -1, 10, 60, true, 5, true},
        {Rectf(0, 0, 1, 1), 0.3f, 1000, 60, true, 0, false},
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(c.size);
        camera->SetFov(c.fov);
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        // Asks the camera directly first; the render below must then agree with the answer.
        EXPECT_EQ(camera->IsValidToRender(), c.valid)
            << c.viewport.x << " " << c.viewport.y << " " << c.nearClip << " " << c.farClip << " " << c.fov;
        gSequence.clear();
        device->ClearCalls();
        CullAndRender(kCameraRenderSetupViewport);
        // A valid camera logs at least "OnPreCull", an invalid one nothing at all.
        EXPECT_EQ(gSequence.empty(), !c.valid);
        if (!c.valid)
        {
            EXPECT_TRUE(device->Calls().empty());
        }
    }
}

TEST_F(CameraSequenceTest, RenderSetsTheCameraShaderValues)
{
    NewMaterial(2000);   // the shader run-time holds the global properties
    GameObject* eye = camera->GetGameObjectPtr();
    // A quarter turn about y: the camera looks along +x.
    eye->FindTransform()->SetLocalPosition(Vector3f(1, 2, -10));
    eye->FindTransform()->SetLocalRotation(EulerToQuaternion(Vector3f(0, 1.5707963f, 0)));
    // The viewport takes the left half of this 320 x 200 window, which gives the 160 x 200 pixels
    // expected in _ScreenParams.
    GetCameraRegistry().SetWindowRect(Rectf(0, 0, 320, 200));
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    camera->SetNear(0.5f);
    camera->SetFar(50.0f);
    ColorSpaceSources sources;
    sources.playerSettingsColorSpace = &LinearOrGamma;
    sources.supportsSRGBReadWrite = &WithSRGB;
    SetColorSpaceSources(sources);

    // Copies the four floats out of the device's storage, so a later render cannot change what was
    // read.
    auto vector = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        const float* v = device->GetBuiltinParamValues().Vector(index);
        return std::vector<float>(v, v + 4);
    };
    auto matrix = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinMatrixParam(name, index)) << name;
        Matrix4x4f m;
        const float* values = device->GetBuiltinParamValues().Matrix(index);
        std::copy(values, values + 16, m.m_Data);
        return m;
    };
    // The tolerance grows with the expected value: 1e-4 up to a size of 1, and about 0.01 for the
    // -99 in _ZBufferParams. ASSERT_EQ returns from this lambda only, not from the test.
    auto expectNear = [](const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f * std::max(1.0f, std::fabs(expected[i]))) << what << " " << i;
    };
    // Only the grey depends on the colour space; the other values must be the same in both rounds.
    for (bool linear : {false, true})
    {
        gLinearColorSpace = linear;
        CullAndRender(kCameraRenderSetupViewport);
        expectNear(vector("_WorldSpaceCameraPos"), {1, 2, -10, 0}, "position");
        // After the leading 1 come near, far and 1 / far.
        expectNear(vector("_ProjectionParams"), {1, 0.5f, 50, 1.0f / 50}, "projection");
        expectNear(vector("_ScreenParams"), {160, 200, 1 + 1.0f / 160, 1 + 1.0f / 200}, "screen");
        // 50 / 0.5 = 100, so the vector below is (-99, 100, -1.98, 2).
        const float farOverNear = 50 / 0.5f;
        expectNear(vector("_ZBufferParams"), {1 - farOverNear, farOverNear, (1 - farOverNear) / 50, farOverNear / 50},
                   "zbuffer");
        // The sRGB curve at 0.5 gives about 0.214 in linear space. The fourth component stays 0.5
        // in both.
        const float grey = linear ? std::pow(0.555f / 1.055f, 2.4f) : 0.5f;
        expectNear(vector("tavix_ColorSpaceGrey"), {grey, grey, grey, 0.5f}, "grey");
    }
    SetColorSpaceSources(ColorSpaceSources());

    // Camera to world: the origin goes to the position, the camera's forward (+z) to world +x; world to camera
    // undoes it.
    const Matrix4x4f cameraToWorld = matrix("_CameraToWorld");
    const Vector3f origin = cameraToWorld.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1));
    expectNear({origin.x, origin.y, origin.z}, {1, 2, -10}, "camera origin");
    expectNear({forward.x, forward.y, forward.z}, {1, 0, 0}, "camera forward");
    // The point lies one unit along world +x from the camera, straight ahead after the quarter
    // turn, so it has x = y = 0 and z = 1 in camera space.
    const Vector3f back = matrix("_WorldToCamera").MultiplyPoint3(Vector3f(2, 2, -10));
    expectNear({back.x, back.y, back.z}, {0, 0, 1}, "a point ahead in camera space");
    // The reflection mirrors the camera's y axis.
    int32_t count = 0;
    ASSERT_NE(Shadekiln::GetGlobalProperties(), nullptr);
    // The matrix is kept as 16 floats, column by column: 4 to 7 are the y axis and 12 to 15 the
    // position.
    const float* reflection = Shadekiln::GetGlobalProperties()->FindArray(FastPropertyName("_Reflection"), count);
    ASSERT_NE(reflection, nullptr);
    ASSERT_EQ(count, 16);
    const Vector3f up = cameraToWorld.MultiplyVector3(Vector3f(0, 1, 0));
    expectNear(std::vector<float>(reflection + 4, reflection + 8), {-up.x, -up.y, -up.z, 0}, "reflected y");
    expectNear(std::vector<float>(reflection + 12, reflection + 16), {1, 2, -10, 1}, "reflection origin");
}

// The vertex-lit loop: which passes a record draws, batching, custom renderers and the fixed-function lights; and
// the camera's choice of rendering path.
class VertexLitLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, which takes the extra classes; the lightmap tests
        // create textures.
        extraClasses = &HandOverTextureClassCallbacks;
        RenderLoopTest::SetUp();
    }
    void TearDown() override
    {
        // Empties the slot that LightmapsWith fills, so the settings do not stay current after the
        // test.
        GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
        RenderLoopTest::TearDown();
    }
    // Makes a material whose only subshader holds exactly these passes; what a test sees drawn
    // then depends on the loop's choice among them.
    Material* MaterialOf(const std::string& passes)
    {
        return Material::CreateWithShader(NewShader(ShaderText("Tests/Passes", "SubShader { " + passes + " }")), 0);
    }
    // Clears the calls first, so both the returned number and any later look at the device's calls
    // cover this run only.
    size_t DrawsRun(int32_t path)
    {
        device->ClearCalls();
        camera->GetRenderLoop().Run(path, cull);
        return Draws().size();
    }
    // Makes one table entry per pointer. A null pointer gives an entry that exists but has no
    // texture, which is not the same as having no entry.
    void LightmapsWith(const std::vector<const Texture2D*>& lightmaps)
    {
        auto* settings = static_cast<LightmapSettings*>(
            Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<LightmapData> data;
        for (const Texture2D* texture : lightmaps)
        {
            LightmapData entry;
            entry.m_Lightmap = PPtr<Texture2D>(texture);
            data.push_back(entry);
        }
        settings->SetLightmaps(data);
        GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
    }
};

// Index 0 of a table whose entry has no texture counts as unlightmapped here: the "Vertex" pass draws. With a
// lightmap texture the "VertexLM" pass is wanted, and the forward loop counts the index as lightmapped either way.
TEST_F(VertexLitLoopTest, LightmapIndexWithoutTextureDrawsTheVertexPass)
{
    Material* vertexOnly = MaterialOf(PassText("Vertex"));
    Material* both = MaterialOf(PassText("Vertex") + " " + PassText("VertexLM"));
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    struct Case
    {
        const char* name;
        bool textureInTable;
        int32_t path;
        bool rgbm;
        size_t vertexOnlyDraws;
        size_t bothDraws;
    };
    // In the second case the "Vertex" pass alone draws nothing, as "VertexLM" is wanted. In the
    // last case the forward loop also wants "VertexLM", although the entry has no texture, so only
    // the shader with both passes draws.
    const Case cases[] = {
        {"vertex-lit, entry without texture", false, kRenderPathVertexLit, false, 1, 1},
        {"vertex-lit, entry with texture", true, kRenderPathVertexLit, false, 0, 1},
        // An RGBM device wants the "VertexLMRGBM" pass, which neither shader has.
        {"vertex-lit, entry with texture, RGBM", true, kRenderPathVertexLit, true, 0, 0},
        {"forward, entry without texture", false, kRenderPathForward, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Decides whether the loop looks for "VertexLM" or "VertexLMRGBM". The last case leaves it
        // off.
        GetGraphicsCaps().lightmapPathSwitch = c.rgbm;
        LightmapsWith({c.textureInTable ? texture : nullptr});
        cull.visibleNodes.ResizeDown(0);
        MeshRenderer* renderer = NewRenderer(quad);
        // The first entry of the table just set, so the index itself is valid in each case.
        renderer->SetLightmapIndexInt(0);
        AddNode(renderer, {vertexOnly}, Vector3f(0, 0, 0));
        EXPECT_EQ(DrawsRun(c.path), c.vertexOnlyDraws);
        // A shader with both passes draws exactly one of them where one is allowed.
        cull.visibleNodes.ResizeDown(0);
        // The same renderer again with the other material, so the lightmap index stays and only
        // the passes differ.
        AddNode(renderer, {both}, Vector3f(0, 0, 0));
        EXPECT_EQ(DrawsRun(c.path), c.bothDraws);
    }
}

TEST_F(VertexLitLoopTest, ShaderWithoutVertexLitSubShaderDrawsNothing)
{
    Material* forwardOnly = MaterialOf(PassText("ForwardBase"));
    AddNode({forwardOnly}, Vector3f(0, 0, 0));
    AddNode({forwardOnly}, Vector3f(2, 0, 0));
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 0u);
    // Shows that the nodes can be drawn at all, so the zero above comes from the missing passes
    // and not from the scene.
    EXPECT_GT(DrawsRun(kRenderPathForward), 0u);
}

// Two passes per object: statically batched objects merge each pass into one batch, dynamic ones draw alone.
TEST_F(VertexLitLoopTest, StaticObjectsOfTwoPassesShareBatchesDynamicOnesNever)
{
    Material* twoPass = MaterialOf(PassText("Vertex") + " " + PassText("Always"));
    const auto [a, b] = NewStaticBatchPair();
    // The rest of the test makes sense only if the pair really is statically batched.
    ASSERT_NE(a->GetStaticBatchMeshID(), 0);
    AddNode(a, {twoPass}, Vector3f(0, 0, 0));
    AddNode(b, {twoPass}, Vector3f(0, 0, 0));
    DrawsRun(kRenderPathVertexLit);
    // One batch for each of the two passes, and each batch takes both objects: 2 * 2 = 4 meshes.
    EXPECT_EQ(CountCalls("DynamicBatchBegin "), 2u);
    EXPECT_EQ(CountCalls("DynamicBatchAddMesh"), 4u);

    // Three dynamic objects side by side.
    auto drawThree = [&](Material* material) {
        cull.visibleNodes.ResizeDown(0);
        for (int i = 0; i < 3; ++i)
            AddNode({material}, Vector3f(static_cast<float>(i) * 2, 0, 0));
        DrawsRun(kRenderPathVertexLit);
    };
    drawThree(twoPass);
    // Three objects with two passes each make six single draws, and no batch is even begun.
    EXPECT_EQ(CountCalls("DynamicBatch"), 0u);
    EXPECT_EQ(CountCalls("DrawVBO"), 6u);

    // One pass each: equal dynamic states merge into one batch.
    drawThree(MaterialOf(PassText("Vertex")));
    EXPECT_EQ(CountCalls("DynamicBatchEndTransformed"), 1u);
    EXPECT_EQ(CountCalls("DrawVBO"), 0u);
}

// Notes the queues it is called with. It keeps a reference, so the log has to outlive it.
class VertexLitQueueLog : public CameraCustomRenderer
{
public:
    explicit VertexLitQueueLog(std::vector<int32_t>& log) : log(log) {}
    void RenderCustom(int32_t renderQueue) override { log.push_back(renderQueue); }
    std::vector<int32_t>& log;
};

TEST_F(VertexLitLoopTest, CustomRenderersRunOnceAtTheirQueue)
{
    std::vector<int32_t> log;
    VertexLitQueueLog early(log);
    VertexLitQueueLog late(log);
    // Registered at 5000 and expected in neither log: the vertex-lit loop does not get as far as
    // that queue.
    VertexLitQueueLog beyond(log);
    CameraRegistry& registry = GetCameraRegistry();
    registry.AddCustomRenderer(&early, 2450);
    registry.AddCustomRenderer(&late, 3000);
    registry.AddCustomRenderer(&beyond, 5000);
    Material* opaque = MaterialOf(PassText("Vertex"));
    // The two objects are at 2000 and 3100, so the renderer at 2450 falls between the lists and
    // the one at 3000 before the transparent object.
    opaque->SetCustomRenderQueue(2000);
    Material* transparent = MaterialOf(PassText("Vertex"));
    transparent->SetCustomRenderQueue(3100);
    AddNode({opaque}, Vector3f(0, 0, 0));
    AddNode({transparent}, Vector3f(1, 0, 0));
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 2u);
    EXPECT_EQ(log, (std::vector<int32_t>{2450, 3000}));
    // Without the transparent object both still run once, the later one after the (empty) transparent list.
    log.clear();
    cull.visibleNodes.ResizeDown(1);
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 1u);
    EXPECT_EQ(log, (std::vector<int32_t>{2450, 3000}));
    // All three are locals, so the registry's pointers to them must go before the test ends.
    registry.RemoveCustomRenderer(&early);
    registry.RemoveCustomRenderer(&late);
    registry.RemoveCustomRenderer(&beyond);
}

// Ten point lights on one object: the loop selects at most eight, and the device takes as many as its limit.
TEST_F(VertexLitLoopTest, SelectedVertexLightsReachTheDeviceUpToItsLimit)
{
    Material* vertexLit = MaterialOf(PassText("Vertex"));
    AddNode({vertexLit}, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < 10; ++i)
    {
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        VisibleLight light;
        // The ID belongs to a real light component, so it can be looked up; the other values are
        // filled in by hand, in place of a light cull.
        light.source.instanceID = lamp->FindComponentOfExactClass(ClassIDs::Light)->GetInstanceID();
        light.type = kLightPoint;
        light.source.type = kLightPoint;
        // Intensities run from 1 to 10, so no two lights are equal when the loop chooses among
        // them.
        light.source.intensity = 1.0f + static_cast<float>(i);
        light.source.range = 10.0f;
        light.source.lightToWorld.SetIdentity();
        light.onScreen = true;
        cull.lights.lights.PushBack(light);
        cull.perObjectLightIndices.PushBack(i);
    }
    // Object i owns the light indices from offset i up to offset i + 1. With 0 and 10 the single
    // object owns all ten, and the list has one more entry than there are objects.
    cull.perObjectLightOffsets.PushBack(0);
    cull.perObjectLightOffsets.PushBack(10);
    for (int32_t limit : {3, 8, 12})
    {
        SCOPED_TRACE(limit);
        GetGraphicsCaps().maxLights = limit;
        EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 1u);
        // The smallest of lights present, the loop's eight and the device's limit: 3, 8 and 12
        // give 3, 8 and 8.
        const size_t expected = static_cast<size_t>(std::min({10, 8, limit}));
        EXPECT_EQ(CountCalls("SetLight "), expected);
        const std::vector<std::string> disabled = CallsStarting("DisableLights");
        ASSERT_FALSE(disabled.empty());
        // The last such call names the first slot that is not used, which is also the number of
        // lights set; lights beyond it are switched off.
        EXPECT_EQ(disabled.back(), "DisableLights " + std::to_string(expected));
    }
}

// The path a camera renders with, from its stored setting, the player settings and what the device can do.
TEST_F(VertexLitLoopTest, RenderingPathChoice)
{
    // A local that is put in the manager slot, so the slot has to be emptied before the test
    // returns.
    PlayerSettings player(kMemBaseObject, kCreateObjectDefault);
    struct Case
    {
        const char* name;
        int32_t stored;
        int32_t playerPath;   // -1: no player settings
        bool deferredSupport;
        bool orthographic;
        bool renderTextures;
        int32_t shaderLevel;
        int32_t expected;
    };
    // Paths are 0 for vertex-lit, 1 for forward and 2 for deferred; a stored -1 hands the choice
    // to the player settings. Deferred needs device support, a perspective camera and render
    // textures, and falls to forward without any one of them. Forward falls to vertex-lit below
    // shader level 20, so a request for deferred can drop twice.
    const Case cases[] = {
        {"deferred kept", 2, -1, true, false, true, 30, 2},
        {"deferred without device support", 2, -1, false, false, true, 30, 1},
        {"deferred on an orthographic camera", 2, -1, true, true, true, 30, 1},
        {"deferred without render textures", 2, -1, true, false, false, 30, 1},
        {"deferred falls to forward, then to vertex-lit", 2, -1, false, false, true, 10, 0},
        {"forward at level 20", 1, -1, true, false, true, 20, 1},
        {"forward below level 20", 1, -1, true, false, true, 10, 0},
        {"vertex-lit stays", 0, -1, true, false, true, 30, 0},
        {"player settings' path", -1, 2, true, false, true, 30, 2},
        {"player settings' path falls back", -1, 2, true, true, true, 30, 1},
        {"player settings' vertex-lit", -1, 0, true, false, true, 30, 0},
        {"no player settings: forward", -1, -1, true, false, true, 30, 1},
        {"no player settings, low level", -1, -1, true, false, true, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.m_MobileRenderingPath = c.playerPath;
        // A player path of -1 empties the slot, which tests the default of forward.
        GetManagerContext().SetManager(kPlayerSettingsSlot, c.playerPath >= 0 ? &player : nullptr);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.fullFeatureSet = c.deferredSupport;
        caps.hasRenderToTexture = c.renderTextures;
        caps.shaderLevel = c.shaderLevel;
        camera->SetOrthographic(c.orthographic);
        camera->SetStoredRenderingPath(c.stored);
        EXPECT_EQ(camera->GetRenderingPath(), c.expected);
    }
    GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
}
} // namespace

TEST_F(RenderLoopTest, ClearAndAdditiveLightScissorsLandInTheDevicesOrientation)
{
    // Remembers whether the light registry was made here, so the end of the test destroys no
    // other.
    const bool ownsLights = GetLightRegistryPtr() == nullptr;
    if (ownsLights)
        CreateLightRegistry();
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    // Up and to the right of the view's centre, so a mirrored rectangle lands elsewhere.
    lamp->FindTransform()->SetLocalPosition(Vector3f(2, 1, 0));
    auto* light = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
    light->SetType(kLightPoint);
    light->SetRange(1.0f);
    // Always per pixel: an additive pass even with no pixel-light budget.
    light->SetRenderMode(kLightRenderAlwaysPerPixel);
    Material* lit = Material::CreateWithShader(
        NewShader(ShaderText("Tests/Lit", "SubShader { " + PassText("ForwardBase") + " " + PassText("ForwardAdd") +
                                              " }")),
        0);
    AddNode({lit}, Vector3f(2, 1, 0));
    // The right three quarters of the top half of the 128 x 128 window: pixels (32, 64) to (128, 128).
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.75f, 0.5f));
    camera->SetClearFlags(kCameraClearSolidColor);
    const float vx = 32, vy = 64, vw = 96, vh = 64;

    // The light's cube (1..3, 0..2, -1..1) seen from (0, 0, -10): x from 1/11 to 3/9, y from 0 to 2/9 of the
    // view's tangents, the horizontal one widened by the aspect 96 / 64.
    const float tangent = std::tan(30.0f * 3.14159265f / 180.0f);
    const float aspect = vw / vh;
    // The left edge comes from the cube's far face (x = 1 at depth 11) and the right edge from its
    // near face (x = 3 at depth 9). The results are about 0.105 and 0.385.
    const float minX = (1.0f / 11.0f) / (tangent * aspect), maxX = (3.0f / 9.0f) / (tangent * aspect);
    const float minY = 0.0f, maxY = (2.0f / 9.0f) / tangent;
    // Rounds halves up, the same way as RoundRectToPixelRect.
    auto round = [](float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); };
    const int32_t lightX = round(vx + (minX + 1) / 2 * vw);
    const int32_t lightY = round(vy + (minY + 1) / 2 * vh);
    // Width and height are differences of rounded edges: x runs from 85.04 to 98.48, so 98 - 85 =
    // 13, and y from 96 to 108.32, so 108 - 96 = 12.
    const int32_t lightW = round(vx + (minX + 1) / 2 * vw + (maxX - minX) / 2 * vw) - lightX;
    const int32_t lightH = round(vy + (minY + 1) / 2 * vh + (maxY - minY) / 2 * vh) - lightY;
    auto scissorCall = [](int32_t x, int32_t y, int32_t w, int32_t h) {
        return "SetScissorRect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
               std::to_string(h);
    };

    struct Case
    {
        const char* name;
        bool noFlip;   // the OpenGL ES devices' rule: rectangles start at the bottom row as the engine's do
    };
    for (const Case& c : {Case{"device takes bottom-up rectangles", true}, Case{"device flips to top-down", false}})
    {
        SCOPED_TRACE(c.name);
        device->SetRenderTexturesNeedNoFlip(c.noFlip);
        // For a device that flips, the light's rectangle at y = 96 with height 12 moves to 128 -
        // 96 - 12 = 20, and the camera's at y = 64 with height 64 moves to 0.
        auto expectedY = [&](int32_t y, int32_t h) { return c.noFlip ? y : 128 - y - h; };
        // The nodes are made by hand but the lights are really culled, and that needs the camera's
        // parameters. They must be set before CullCameraLights reads them.
        CalculateCameraCullingParameters(*camera, cull.parameters);
        cull.parameters.perObjectLightsNeeded = true;
        CullCameraLights(*camera, cull);
        // Also holds in the second round, so the light cull starts its list afresh and does not
        // add to the last one.
        ASSERT_EQ(cull.lights.onScreenPointCount, 1u);
        device->ClearCalls();
        camera->GetRenderLoop().Run(kRenderPathForward, cull);

        // Reduces the calls to scissors, draws and clears. Scissor calls keep their numbers, while
        // the others shrink to "draw" or "clear", so the check does not depend on whether a pass
        // was batched.
        std::vector<std::string> sequence;
        for (const std::string& call : device->Calls())
            if (call.rfind("SetScissorRect", 0) == 0 || call == "DisableScissor" || call.rfind("DrawVBO", 0) == 0 ||
                call.rfind("DynamicBatchEnd", 0) == 0 || call.rfind("Clear ", 0) == 0 ||
                call.rfind("ImmediateEnd", 0) == 0)
                sequence.push_back(call.rfind("Draw", 0) == 0 || call.rfind("Dynamic", 0) == 0 ? "draw"
                                   : call.rfind("Clear", 0) == 0 || call.rfind("Immediate", 0) == 0 ? "clear"
                                                                                                     : call);
        // The clear inside the camera's rectangle only, the base pass, the additive pass inside the light's
        // rectangle, then the scissor as it was (off); the lists' ends restore it again.
        ASSERT_GE(sequence.size(), 7u) << ::testing::PrintToString(sequence);
        EXPECT_EQ(std::vector<std::string>(sequence.begin(), sequence.begin() + 7),
                  (std::vector<std::string>{scissorCall(32, expectedY(64, 64), 96, 64), "clear", "DisableScissor",
                                            "draw", scissorCall(lightX, expectedY(lightY, lightH), lightW, lightH),
                                            "draw", "DisableScissor"}));
        // Anything after the first seven may only switch the scissor off; another rectangle or
        // draw would be one too many.
        for (size_t i = 7; i < sequence.size(); ++i)
            EXPECT_EQ(sequence[i], "DisableScissor");
    }
    // Sets the device back to flipping, the last case's state, whatever the order of the cases.
    device->SetRenderTexturesNeedNoFlip(false);
    if (ownsLights)
        DestroyLightRegistry();
}
