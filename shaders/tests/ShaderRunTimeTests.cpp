/*
 * Checks the state that the shader run-time keeps for the whole process: what a start creates,
 * what a clean-up throws away and what an outside holder can keep. The tests step through
 * InitializeRunTime and CleanupRunTime and look at tags, the global sheet, texture slots and the
 * LOD limit on either side. Tag numbers do not carry over a clean-up, and a sheet survives it only
 * through a reference of one's own. The last two tests reach further, into the threaded client's
 * combiner records and the process-wide clean-up list.
 */
#include "shaders/ShaderRunTime.h"

#include "core/InitCleanupRegistrar.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderTags.h"
#include "shaders/TextureSlot.h"
#include "shaders/tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
using Shadekiln::PropertySheet;
using Shadekiln::TextureSlot;

class ShaderRunTimeTest : public ShaderRunTimeFixture
{
};

TEST_F(ShaderRunTimeTest, TagsIgnoreCaseAndCountFromZeroAfterEachCleanup)
{
    // Emptied first so that Queue gets 0 whatever was registered before.
    ClearShaderTags();
    EXPECT_EQ(GetShaderTagID("Queue"), 0);
    EXPECT_EQ(GetShaderTagID("Transparent"), 1);
    EXPECT_EQ(GetShaderTagID("QUEUE"), 0);
    EXPECT_EQ(GetShaderTagID("transparent"), 1);
    EXPECT_EQ(GetShaderTagID("RenderType"), 2);
    // The first spelling is the one kept: looking up QUEUE found entry 0 but did not change its
    // text.
    EXPECT_EQ(GetShaderTagName(0), "Queue");
    EXPECT_EQ(GetShaderTagName(1), "Transparent");
    EXPECT_EQ(GetShaderTagName(7), "<unknown tag>");
    EXPECT_EQ(GetShaderTagName(-1), "<unknown tag>");

    Shadekiln::CleanupRunTime();
    EXPECT_EQ(GetShaderTagName(0), "<unknown tag>");
    EXPECT_EQ(GetShaderTagID("LightMode"), 0);
    // Numbers follow the order of first use, so Queue, which was 0, is now 1.
    EXPECT_EQ(GetShaderTagID("Queue"), 1);
}

// A kept tag ID serves until the registry is emptied, and is then looked up again under its new number.
TEST_F(ShaderRunTimeTest, CachedTagIDsFollowTheRegistryAcrossCleanups)
{
    ClearShaderTags();
    CachedShaderTag lightMode;
    EXPECT_EQ(GetShaderTagID("Queue"), 0);
    EXPECT_EQ(GetCachedShaderTagID(lightMode, "LIGHTMODE"), 1);
    EXPECT_EQ(GetShaderTagName(1), "LIGHTMODE");
    EXPECT_EQ(GetShaderTagID("LightMode"), 1);
    EXPECT_EQ(GetCachedShaderTagID(lightMode, "LIGHTMODE"), 1);

    // After a clean-up other tags come first: the kept number would now name another text.
    Shadekiln::CleanupRunTime();
    EXPECT_EQ(GetShaderTagID("RenderType"), 0);
    EXPECT_EQ(GetShaderTagID("Queue"), 1);
    // The kept number 1 now belongs to Queue, so using it unchecked would name the wrong tag. The
    // text is registered again and gets the next free number, 2.
    EXPECT_EQ(GetCachedShaderTagID(lightMode, "LIGHTMODE"), 2);
    EXPECT_EQ(GetShaderTagName(2), "LIGHTMODE");
    EXPECT_EQ(GetShaderTagName(1), "Queue");
    EXPECT_EQ(GetShaderTagName(3), "<unknown tag>");
}

TEST_F(ShaderRunTimeTest, StartsOnceAndStartsAfreshAfterCleanup)
{
    PropertySheet* global = Shadekiln::GetGlobalProperties();
    ASSERT_NE(global, nullptr);
    // A value other than the default tells the two starts apart: the repeated one leaves 300, the
    // one after the clean-up puts INT_MAX back.
    SetGlobalMaximumShaderLOD(300);
    Shadekiln::InitializeRunTime();
    EXPECT_EQ(Shadekiln::GetGlobalProperties(), global);
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), 300);   // a second start changes nothing
    // An extra reference taken by the second start would keep the sheet alive after the clean-up.
    EXPECT_EQ(global->GetRefCount(), 1);

    Shadekiln::CleanupRunTime();
    EXPECT_FALSE(Shadekiln::IsRunTimeInitialized());
    EXPECT_EQ(Shadekiln::GetGlobalProperties(), nullptr);
    EXPECT_EQ(Shadekiln::GetDefaultTextureSlot(kTexDim2D), nullptr);
    EXPECT_EQ(Shadekiln::GetBuiltinTextureSlot(0), nullptr);

    Shadekiln::InitializeRunTime();
    EXPECT_TRUE(Shadekiln::IsRunTimeInitialized());
    EXPECT_NE(Shadekiln::GetGlobalProperties(), nullptr);
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
}

TEST_F(ShaderRunTimeTest, DefaultAndBuiltinSlotsStartEmpty)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t dimension = 0; dimension < kTexDimCount; ++dimension)
    {
        SCOPED_TRACE(dimension);
        const TextureSlot* slot = Shadekiln::GetDefaultTextureSlot(dimension);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetBoundDimension(), dimension);
        EXPECT_EQ(slot->GetDeclaredDimension(), dimension);
        EXPECT_EQ(slot->GetTextureID().value, 0u);
        EXPECT_FALSE(slot->GetDefaultTextureName().IsValid());
    }
    EXPECT_EQ(Shadekiln::GetDefaultTextureSlot(kTexDimCount), nullptr);
    EXPECT_EQ(Shadekiln::GetDefaultTextureSlot(-1), nullptr);

    // The valid indexes are 0 to 13, so 14 is the first to give null. Unlike the default slots,
    // these start with no bound dimension and accept any.
    for (int32_t index = 0; index < 14; ++index)
    {
        SCOPED_TRACE(index);
        const TextureSlot* slot = Shadekiln::GetBuiltinTextureSlot(index);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetBoundDimension(), kTexDimNone);
        EXPECT_EQ(slot->GetDeclaredDimension(), kTexDimAny);
        EXPECT_EQ(slot->GetTextureID().value, 0u);
        // memcmp compares bits, so a -0.0f in the matrix would fail here although it equals 0.0f.
        EXPECT_EQ(std::memcmp(slot->GetMatrix(), identity, sizeof(identity)), 0);
        EXPECT_TRUE(slot->IsIdentity());
        EXPECT_EQ(slot->GetScaleX(), 1.0f);
        EXPECT_EQ(slot->GetScaleY(), 1.0f);
        EXPECT_EQ(slot->GetOffsetX(), 0.0f);
        EXPECT_EQ(slot->GetOffsetY(), 0.0f);
        EXPECT_FALSE(slot->GetMatrixProperty().IsValid());
        EXPECT_EQ(slot->GetTexGen(), 0);
    }
    EXPECT_EQ(Shadekiln::GetBuiltinTextureSlot(14), nullptr);
}

TEST_F(ShaderRunTimeTest, CleanupLetsGoOfTexturesAndOfTheGlobalSheet)
{
    TestTexture texture(5, kTexDim2D, 4, 4);
    Shadekiln::GetBuiltinTextureSlot(3)->BindBuiltinTexture(&texture, nullptr, -1);
    const FastPropertyName globalTex("_GlobalTex");
    Shadekiln::GetGlobalProperties()->SetTexture(globalTex, &texture);
    // One use comes from the built-in slot, the other from the global sheet's slot.
    EXPECT_EQ(texture.GetTextureSlotUserCount(), 2u);

    // A holder of the global sheet keeps it alive past the clean-up.
    PropertySheet* global = Shadekiln::GetGlobalProperties();
    // The count goes from 1 to 2, and the clean-up gives back only the run-time's own. The pointer
    // is saved beforehand because GetGlobalProperties returns null afterwards.
    global->AddRef();
    FastPropertyName interned("_InternedBeforeCleanup");
    Shadekiln::CleanupRunTime();
    EXPECT_EQ(texture.GetTextureSlotUserCount(), 1u);   // the built-in slot is gone
    EXPECT_EQ(global->GetRefCount(), 1);
    EXPECT_NE(global->FindTextureSlot(globalTex), nullptr);
    EXPECT_STREQ(interned.GetName(), "<noninit>");   // the registries were freed
    global->Release();
    // That was the last reference, so the sheet is destroyed and its slot lets go of the texture.
    EXPECT_EQ(texture.GetTextureSlotUserCount(), 0u);
}

// The threaded client's combiner records refuse a stage whose texture is 3D on a device without 3D textures: the
// run-time gives them the dimension bound in the stage's sheet, or in the global sheet.
TEST_F(ShaderRunTimeTest, ClientCombinerRecordsReadAStageTexturesDimensionFromTheSheets)
{
    TestTexture volume(6, kTexDim3D, 4, 4);
    TestTexture flat(7, kTexDim2D, 4, 4);
    SheetHolder sheet;
    const FastPropertyName volumeName("_VolumeTex");
    const FastPropertyName flatName("_FlatTex");
    const FastPropertyName globalName("_GlobalVolumeTex");
    sheet->SetTexture(volumeName, &volume);
    sheet->SetTexture(flatName, &flat);
    Shadekiln::GetGlobalProperties()->SetTexture(globalName, &volume);
    // The client records take the sheet as an opaque ShaderPropertySheet pointer, hence the cast.
    const auto* opaque = reinterpret_cast<const ShaderPropertySheet*>(sheet.get());

    GraphicsCaps caps;
    caps.maxCombinerUnits = 4;
    caps.has3DTextures = false;
    GfxClientResources resources(device, caps);
    ShaderCombinerDesc unit;
    const struct
    {
        FastPropertyName name;
        bool has3D;
        bool made;
    } cases[] = {
        {flatName, false, true}, {volumeName, false, false}, {globalName, false, false}, {volumeName, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name.GetName()) + (c.has3D ? " with 3D textures" : " without 3D textures"));
        // Changed after resources was built, so the test relies on resources reading this same
        // caps object at each call.
        caps.has3DTextures = c.has3D;
        unit.textureProperty = c.name.index;
        ClientTextureCombiners* record = resources.CreateTextureCombiners(1, &unit, opaque);
        EXPECT_EQ(record != nullptr, c.made);
        // In the two refused cases record is null, so this call has to accept null.
        resources.DeleteTextureCombiners(record);
    }
}

// Needs no fixture: it only reads the registered entries and runs none of them.
TEST(ShaderRunTimeRegistration, TheRegistriesAreFreedByTheProcessWideCleanupPass)
{
    const InitCleanupRegistry& registry = GetInitCleanupRegistry();
    int found = 0;
    for (int32_t i = 0; i < registry.count; ++i)
    {
        const InitCleanupEntry& entry = registry.entries[i];
        if (entry.cleanup == &Shadekiln::CleanupRegistries)
        {
            ++found;
            EXPECT_EQ(entry.order, 0);
            EXPECT_EQ(entry.initialize, nullptr);
        }
    }
    // Exactly one entry: 0 would mean the registries are never freed by that pass, 2 that the
    // clean-up is registered twice.
    EXPECT_EQ(found, 1);
}
} // namespace
