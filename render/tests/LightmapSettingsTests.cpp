// Tests of the scene's lightmap settings and light probe groups: class and slot, the stored form written by hand,
// appending under the lightmap limit, the table the render loops bind from, the merge of an additive level's
// lightmaps, and a renderer's "no lightmap" index switching lightmapping off.
#include "render/LightmapSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Vector4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "object/PostLoadQueue.h"
#include "object/tests/SerializeTestSupport.h"
#include "object/tests/StoredFormSupport.h"
#include "render/LightProbeGroup.h"
#include "render/MeshRenderer.h"
#include "render/RenderHelpers.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/ShaderKeywords.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
// Fixture for the tests below. SetUp starts the render classes, a recording device and an empty
// keyword set, and TearDown undoes that in roughly the reverse order, so keywords, the manager
// slot and the device pointer don't carry over from one test to the next. The static helpers build
// the objects and the records the cases use.
class LightmapSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        device = std::make_unique<RecordingGfxDevice>(RecordingGfxCapabilities{});
        SetMainGfxDevice(device.get());
        SetActiveShaderKeywords(0);
    }
    void TearDown() override
    {
        SetActiveShaderKeywords(0);
        // Tests that use CreateInSlot leave their settings in the slot. Emptying it while the
        // classes are still running keeps a later test from picking up this test's object.
        GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
        // The global holds the raw pointer handed over in SetUp, while the fixture owns the
        // device. It has to be cleared before the reset, or it would point at a destroyed device.
        SetMainGfxDevice(nullptr);
        device.reset();
        StopRenderClassesWithMaterials();
    }

    template <class T>
    static T* Create(int32_t classID)
    {
        // The cast is unchecked, so T must be the class that classID names; a mismatched pair
        // compiles and gives a wrongly typed pointer.
        return static_cast<T*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    static LightmapSettings* CreateSettings() { return Create<LightmapSettings>(ClassIDs::LightmapSettings); }
    // GetLightmapSettingsPtr and GetCurrentLightmapTable work from the slot, so tests that go
    // through them need this helper. Settings from CreateSettings are reachable through their own
    // pointer alone.
    static LightmapSettings* CreateInSlot()
    {
        LightmapSettings* settings = CreateSettings();
        GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
        return settings;
    }
    static Texture2D* NewTexture() { return Create<Texture2D>(ClassIDs::Texture2D); }
    // Textures left out stay null references, so Lightmap(nullptr) is a record with three null
    // references that still takes up one index in the list.
    static LightmapData Lightmap(const Texture2D* lightmap, const Texture2D* indirect = nullptr,
                                 const Texture2D* third = nullptr)
    {
        LightmapData data;
        data.m_Lightmap = PPtr<Texture2D>(lightmap);
        data.m_IndirectLightmap = PPtr<Texture2D>(indirect);
        data.thirdLightmap = PPtr<Texture2D>(third);
        return data;
    }
    // Looks at the active keyword set, the same global that SetUp empties and that
    // SetupObjectLightmap changes.
    static bool KeywordOn(const char* name)
    {
        return HasShaderKeywordIndex(GetActiveShaderKeywords(), GetShaderKeywordIndex(name));
    }

    std::unique_ptr<RecordingGfxDevice> device;
};

// Builds the expected error text. The first number is the whole requested count, not the part that
// was dropped: 10 appended to 250 gives "Can't append 10 lightmaps" and "Appending only 4".
std::string AppendError(int32_t appended, int32_t fitting)
{
    return FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                         "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                         appended, 254, fitting);
}
} // namespace

TEST_F(LightmapSettingsTest, ClassesAreRegisteredWithTheirBasesSlotAndDefaults)
{
    // The class numbers are written as literals, so renumbering a ClassIDs constant fails here
    // instead of changing both sides of the comparison.
    EXPECT_EQ(ClassRegistry::FindClassIDByName("LightmapSettings"), 157);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::LightmapSettings, ClassIDs::LevelGameManager));
    EXPECT_EQ(GetManagerContext().GetManagerClassID(kLightmapSettingsSlot), 157);
    EXPECT_EQ(ClassRegistry::FindClassIDByName("LightProbeGroup"), 220);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::LightProbeGroup, ClassIDs::Behaviour));

    LightmapSettings* settings = CreateInSlot();
    EXPECT_EQ(GetLightmapSettingsPtr(), settings);
    EXPECT_STREQ(settings->GetName(), "LightmapSettings");
    EXPECT_TRUE(settings->GetLightProbesRef().IsNull());
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    EXPECT_TRUE(settings->GetLightmaps().empty());
    EXPECT_EQ(settings->GetLightmapsMode(), kLightmapsModeDual);
    EXPECT_EQ(settings->GetBakedColorSpace(), 0);
    EXPECT_FALSE(settings->m_UseDualLightmapsInForward);
    // A scene without lightmaps binds from an empty table.
    EXPECT_TRUE(GetCurrentLightmapTable().lightmaps.empty());
    // No lightmap list or mode has been set at this point, so the table of fresh settings must
    // already carry the default mode.
    EXPECT_EQ(GetCurrentLightmapTable().mode, kLightmapsModeDual);

    auto* group = Create<LightProbeGroup>(ClassIDs::LightProbeGroup);
    EXPECT_TRUE(group->GetEnabled());
}

TEST_F(LightmapSettingsTest, ModeNamesFollowTheModeValues)
{
    // The position in the array is the mode value, so the order matters: 0 is single, 1 dual, 2
    // directional and 3 RNM.
    const char* const names[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    for (int32_t mode = 0; mode < 4; ++mode)
        EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(mode), names[mode]);
    // Values just outside 0 to 3 on either side give an empty string, not null, so a caller can
    // put the result straight into a message.
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(4), "");
    EXPECT_STREQ(LightmapSettings::GetLightmapsModeName(-1), "");
}

TEST_F(LightmapSettingsTest, StoredFormIsByteExactAndTheThirdLightmapIsNeverStored)
{
    // A real texture is needed here: with a null third lightmap, the byte comparison at the end
    // could not tell whether the field had been written.
    Texture2D* third = NewTexture();
    // Written by hand: probes, two lightmaps of two references each, mode, colour space, the flag and its padding.
    StoredBytes stored;
    // Each texture or probes reference takes two ints, 8 bytes. The whole form is 8 for the
    // probes, 4 for the count, 2 * 16 for the lightmaps, 4 for the mode, 4 for the colour space
    // and 4 for the padded flag: 56 bytes.
    stored.Int(0).Int(0);                    // m_LightProbes
    stored.Int(2);                           // m_Lightmaps count
    stored.Int(0).Int(0).Int(0).Int(0);      // [0] m_Lightmap, m_IndirectLightmap
    stored.Int(0).Int(0).Int(0).Int(0);      // [1]
    stored.Int(2);                           // m_LightmapsMode: directional
    stored.Int(1);                           // m_BakedColorSpace
    stored.Byte(1).Align();                  // m_UseDualLightmapsInForward

    LightmapSettings* settings = CreateSettings();
    settings->SetLightmapsMode(kLightmapsModeDirectional);
    settings->SetLightmaps({Lightmap(nullptr, nullptr, third), Lightmap(nullptr)});
    settings->m_UseDualLightmapsInForward = true;
    // The colour space only comes from storage: read it in, then write the whole object out again.
    LightmapSettings* copy = CreateSettings();
    // The result must equal the buffer size, so a field that is missing, added or of another width
    // shows up here before the values are compared.
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    EXPECT_EQ(copy->GetLightmapsMode(), kLightmapsModeDirectional);
    EXPECT_EQ(copy->GetBakedColorSpace(), 1);
    EXPECT_TRUE(copy->m_UseDualLightmapsInForward);
    ASSERT_EQ(copy->GetLightmaps().size(), 2u);
    for (const LightmapData& data : copy->GetLightmaps())
        EXPECT_TRUE(data.m_Lightmap.IsNull() && data.m_IndirectLightmap.IsNull() && data.thirdLightmap.IsNull());
    EXPECT_EQ(WriteObjectToBytes(*copy, 0), stored.bytes);

    // The code-filled third lightmap leaves the bytes as they are.
    StoredBytes defaults = stored;
    // The last 8 bytes are the colour space and the padded flag, so size - 8 = 48 is the low byte
    // of the colour space, which holds 1 in the bytes above. A field added after the colour space
    // would move this offset.
    defaults.bytes[defaults.bytes.size() - 8] = 0;   // colour space 0, as the code-made settings hold
    EXPECT_EQ(WriteObjectToBytes(*settings, 0), defaults.bytes);

    // The tree is searched for separate lines, which pins each field's name, type, size and flags
    // but neither their order nor the absence of further lines. The byte comparisons above cover
    // those.
    const std::string tree = DumpStoredTypeTree(*settings);
    const char* expectedLines[] = {
        "  m_LightProbes PPtr<LightProbes> 8 0x0\n",
        "  m_Lightmaps vector -1 0x0\n",
        "        m_Lightmap PPtr<Texture2D> 8 0x0\n",
        "        m_IndirectLightmap PPtr<Texture2D> 8 0x0\n",
        "  m_LightmapsMode int 4 0x0\n",
        "  m_BakedColorSpace int 4 0x0\n",
        "  m_UseDualLightmapsInForward bool 1 0x4000\n",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    EXPECT_NE(tree.find(" LightmapData "), std::string::npos) << tree;
}

TEST_F(LightmapSettingsTest, LightProbeGroupStoresOnlyItsBehaviourPart)
{
    auto* group = Create<LightProbeGroup>(ClassIDs::LightProbeGroup);
    StoredBytes stored;
    stored.Int(0).Int(0);      // m_GameObject
    stored.Byte(1).Align();    // m_Enabled
    EXPECT_EQ(WriteObjectToBytes(*group, 0), stored.bytes);

    // Byte 8 is m_Enabled, right after the 8 bytes of m_GameObject. A new group starts out
    // enabled, so reading a 0 proves that the value came from storage.
    stored.bytes[8] = 0;
    auto* copy = Create<LightProbeGroup>(ClassIDs::LightProbeGroup);
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *copy, 8, 0), stored.bytes.size());
    EXPECT_FALSE(copy->GetEnabled());
}

TEST_F(LightmapSettingsTest, DualLightmapsAreUsedInForwardOnlyInDualModeWithTheFlag)
{
    // One object goes through all eight combinations, which also shows that the answer follows the
    // current mode and flag. Just mode 1, dual, with the flag set gives true.
    LightmapSettings* settings = CreateSettings();
    for (int32_t mode = 0; mode < 4; ++mode)
        for (bool flag : {false, true})
        {
            SCOPED_TRACE(FormatString("mode %d flag %d", mode, flag));
            settings->SetLightmapsMode(mode);
            settings->m_UseDualLightmapsInForward = flag;
            EXPECT_EQ(settings->UseDualLightmapsInForward(), mode == 1 && flag);
        }
}

// With at most 254 entries the highest index is 253. That leaves 254 and 255 free for the renderer
// values that stand for no usable lightmap, as the later tests use them.
TEST_F(LightmapSettingsTest, AppendingKeepsToTheLimitOfTwoHundredFiftyFourLightmaps)
{
    Texture2D* present = NewTexture();
    Texture2D* lightmap = NewTexture();
    Texture2D* indirect = NewTexture();
    Texture2D* third = NewTexture();
    // The rows sit around the limit: 200 + 54 fills it exactly without an error, 254 + 1 reports
    // an error and adds nothing, 253 + 2 adds one of the two, and appending an empty list changes
    // nothing.
    const struct
    {
        int32_t present;
        int32_t appended;
        bool error;
        int32_t end;
    } cases[] = {
        {250, 10, true, 254}, {254, 1, true, 254}, {200, 54, false, 254}, {253, 2, true, 254},
        {0, 3, false, 3},     {0, 255, true, 254}, {5, 0, false, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(FormatString("%d present, %d appended", c.present, c.appended));
        LightmapSettings* settings = CreateSettings();
        settings->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(c.present), Lightmap(present)));
        std::vector<LightmapData> appended(static_cast<size_t>(c.appended), Lightmap(lightmap, indirect, third));
        // Capturing starts after SetLightmaps, so the line count below covers AppendLightmaps
        // alone.
        LogCapture capture;
        settings->AppendLightmaps(appended);

        // The room left before the append: 250 present leaves 4, and 254 present leaves 0.
        const int32_t fitting = std::max(254 - c.present, 0);
        ASSERT_EQ(capture.Lines().size(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_EQ(capture.Lines()[0].printType, kConsoleError);
            EXPECT_EQ(capture.Count(AppendError(c.appended, fitting)), 1);
        }
        const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
        ASSERT_EQ(static_cast<int32_t>(lightmaps.size()), c.end);
        // No load step runs here, so the append itself must have brought the table up to date with
        // the list.
        const LightmapTable& table = settings->GetLightmapTable();
        ASSERT_EQ(table.lightmaps.size(), lightmaps.size());
        for (int32_t i = 0; i < c.end; ++i)
        {
            // Entries before c.present must be untouched. They were made with a first texture
            // only, so their other two IDs are 0, while appended entries carry three different
            // textures, which exposes swapped or lost fields.
            const bool isAppended = i >= c.present;
            const LightmapTextures& entry = table.lightmaps[static_cast<size_t>(i)];
            ASSERT_EQ(entry.lightmap, (isAppended ? lightmap : present)->GetInstanceID()) << i;
            ASSERT_EQ(entry.indirectLightmap, isAppended ? indirect->GetInstanceID() : 0) << i;
            ASSERT_EQ(entry.thirdLightmap, isAppended ? third->GetInstanceID() : 0) << i;
            ASSERT_EQ(lightmaps[static_cast<size_t>(i)].thirdLightmap.GetInstanceID(), entry.thirdLightmap) << i;
        }
        DestroyObjectWithChecks(settings, false);
    }
}

TEST_F(LightmapSettingsTest, TableHoldsZeroForTexturesThatDoNotResolveAndIsRebuiltAfterLoading)
{
    Texture2D* kept = NewTexture();
    Texture2D* destroyed = NewTexture();
    // The ID is taken while the texture still exists; afterwards it is the only way to build a
    // reference to it.
    const InstanceID destroyedID = destroyed->GetInstanceID();
    DeleteObjectNow(destroyed);

    LightmapSettings* settings = CreateInSlot();
    LightmapData gone;
    // This reference is not null, since it holds an ID, but no object answers to it any more. The
    // table must turn it into 0 and still keep the entry, because dropping it would shift the
    // index of every later lightmap.
    gone.m_Lightmap = PPtr<Texture2D>(destroyedID);
    gone.m_IndirectLightmap = PPtr<Texture2D>(kept);
    settings->SetLightmaps({Lightmap(kept), gone});
    settings->SetLightmapsMode(kLightmapsModeSingle);
    const LightmapTable& table = GetCurrentLightmapTable();
    ASSERT_EQ(table.lightmaps.size(), 2u);
    EXPECT_EQ(table.mode, kLightmapsModeSingle);
    EXPECT_EQ(table.lightmaps[0].lightmap, kept->GetInstanceID());
    EXPECT_EQ(table.lightmaps[1].lightmap, 0);
    EXPECT_EQ(table.lightmaps[1].indirectLightmap, kept->GetInstanceID());

    // Loading fills the list without the table; the after-load step builds it.
    StoredBytes stored;
    stored.Int(0).Int(0).Int(3);
    for (int i = 0; i < 3; ++i)
        stored.Int(0).Int(0).Int(0).Int(0);
    // Stored mode 0, single, differs from the dual mode that new settings start with, so the mode
    // check at the end proves that the table took the loaded value.
    stored.Int(0).Int(0).Byte(0).Align();
    LightmapSettings* loaded = CreateSettings();
    ASSERT_EQ(ReadObjectFromBytes(stored.bytes, *loaded, 8, 0), stored.bytes.size());
    EXPECT_TRUE(loaded->GetLightmapTable().lightmaps.empty());
    loaded->OnAfterLoad(0);
    ASSERT_EQ(loaded->GetLightmapTable().lightmaps.size(), 3u);
    // Null references also keep their entries: three stored records give three table entries
    // holding 0.
    EXPECT_EQ(loaded->GetLightmapTable().lightmaps[2].lightmap, 0);
    EXPECT_EQ(loaded->GetLightmapTable().mode, kLightmapsModeSingle);
}

TEST_F(LightmapSettingsTest, IndexTwoHundredFiftyFiveSwitchesTheLightmapKeywordsOff)
{
    Texture2D* lightmap = NewTexture();
    LightmapSettings* settings = CreateInSlot();
    // One lightmap makes 0 the one valid index, so 254 lies past the end of the table and 255 is
    // the "no lightmap" value.
    settings->SetLightmaps({Lightmap(lightmap)});
    auto* renderer = Create<MeshRenderer>(ClassIDs::MeshRenderer);
    const Vector4f scaleOffset(1, 1, 0, 0);

    renderer->SetLightmapIndexInt(0);
    EXPECT_TRUE(SetupObjectLightmap(GetCurrentLightmapTable(), renderer->GetLightmapIndex(), scaleOffset, false));
    EXPECT_TRUE(KeywordOn("LIGHTMAP_ON"));
    EXPECT_FALSE(KeywordOn("LIGHTMAP_OFF"));

    for (int32_t index : {255, 254})
    {
        SCOPED_TRACE(index);
        // LIGHTMAP_ON is set beforehand so that the check below proves the call removes it.
        // Starting from an empty set, a call that did nothing would pass that check.
        SetActiveShaderKeywords(AddShaderKeywordIndex(0, GetShaderKeywordIndex("LIGHTMAP_ON")));
        // The int setter takes -1 for "no lightmap", and GetLightmapIndex then returns it as 255.
        // 254 goes in and comes out unchanged.
        renderer->SetLightmapIndexInt(index == 255 ? -1 : index);
        ASSERT_EQ(renderer->GetLightmapIndex(), index);
        EXPECT_FALSE(
            SetupObjectLightmap(GetCurrentLightmapTable(), renderer->GetLightmapIndex(), scaleOffset, false));
        EXPECT_FALSE(KeywordOn("LIGHTMAP_ON"));
        EXPECT_TRUE(KeywordOn("LIGHTMAP_OFF"));
    }
}

TEST_F(LightmapSettingsTest, AdditiveMergeReportsAnotherModeShiftsLoadedRenderersAndAppends)
{
    Texture2D* currentMap = NewTexture();
    Texture2D* loadedMap = NewTexture();
    const char* const modeWarning = "The loaded level has a different lightmaps mode than the current one. Current: "
                                    "Dual Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps.";
    // The warning needs two things: modes that differ and at least one loaded lightmap. The third
    // row still warns with no current lightmaps, and the last stays silent although the modes
    // differ.
    const struct
    {
        const char* name;
        int32_t currentCount;
        int32_t loadedMode;
        int32_t loadedCount;
        bool warning;
    } cases[] = {
        {"another mode", 2, kLightmapsModeDirectional, 1, true},
        {"same mode", 3, kLightmapsModeDual, 2, false},
        {"no current lightmaps: indices stay", 0, kLightmapsModeDirectional, 2, true},
        {"no loaded lightmaps: nothing happens", 2, kLightmapsModeDirectional, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The current settings sit in the slot, where the merge has to find them, and keep their
        // default dual mode. The loaded settings are passed in directly.
        LightmapSettings* current = CreateInSlot();
        current->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(c.currentCount), Lightmap(currentMap)));
        LightmapSettings* loaded = CreateSettings();
        loaded->SetLightmapsMode(c.loadedMode);
        loaded->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(c.loadedCount), Lightmap(loadedMap)));

        // Lightmapped (1), "index without lightmap" (254) and "no lightmap" (255) renderers of the loaded level.
        const int32_t storedIndices[] = {1, 254, -1};
        std::vector<MeshRenderer*> renderers;
        // The queue stands for the objects of the loaded level and is how the merge reaches the
        // renderers it must shift. It also holds the loaded settings, so the merge has to cope
        // with entries that are not renderers.
        PostLoadQueue queue(kMemTempAlloc);
        for (int32_t index : storedIndices)
        {
            renderers.push_back(Create<MeshRenderer>(ClassIDs::MeshRenderer));
            renderers.back()->SetLightmapIndexInt(index);
            queue.Add(renderers.back());
        }
        queue.Add(loaded);

        LogCapture capture;
        MergeAdditiveLightmaps(*loaded, queue);
        ASSERT_EQ(capture.Lines().size(), c.warning ? 1u : 0u);
        if (c.warning)
        {
            EXPECT_EQ(capture.Lines()[0].printType, kConsoleWarning);
            EXPECT_EQ(capture.Count(modeWarning), 1);
        }
        EXPECT_EQ(current->GetLightmapsMode(), kLightmapsModeDual);
        // Loaded lightmaps go behind the current ones, so a loaded index moves up by the current
        // count: with 2 present, index 1 becomes 3. With nothing loaded, the indices stay as
        // stored.
        const int32_t shift = c.loadedCount > 0 ? c.currentCount : 0;
        EXPECT_EQ(renderers[0]->GetLightmapIndexInt(), 1 + shift);
        // The two special values must not be shifted: -1 plus 2 would become 1 and bind one of the
        // current level's lightmaps.
        EXPECT_EQ(renderers[1]->GetLightmapIndexInt(), 254);
        EXPECT_EQ(renderers[2]->GetLightmapIndexInt(), -1);
        const LightmapTable& table = GetCurrentLightmapTable();
        ASSERT_EQ(static_cast<int32_t>(table.lightmaps.size()), c.currentCount + c.loadedCount);
        // Different textures for the two levels prove the order, current entries first and loaded
        // ones after, which the index shift relies on.
        for (int32_t i = 0; i < c.currentCount + c.loadedCount; ++i)
            EXPECT_EQ(table.lightmaps[static_cast<size_t>(i)].lightmap,
                      (i < c.currentCount ? currentMap : loadedMap)->GetInstanceID());

        // Each case builds its own renderers and settings, so they are destroyed here. The two
        // textures stay alive for the remaining cases.
        for (MeshRenderer* renderer : renderers)
            DestroyObjectWithChecks(renderer, false);
        DestroyObjectWithChecks(loaded, false);
        DestroyObjectWithChecks(current, false);
    }
}
