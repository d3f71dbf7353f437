// Tests of the renderer animation bindings: which attribute names bind and how, material slots through reference
// curves, material properties written into the property block (linear colours included) and read back from the
// block or the first material that has them, and the sprite binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ColorSpace.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/AnimationBinding.h"
#include "render/RendererAnimationBinding.h"
#include "render/tests/SpriteRendererTestSupport.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"
#include "tests/support/LogCapture.h"

namespace
{
// Chooses the colour space that TestColorSpace reports. SetUp sets it back to gamma, so only a
// test that turns it on runs in linear space.
bool gLinear = false;
bool TestColorSpace(ColorSpace& out)
{
    out = gLinear ? kLinearColorSpace : kGammaColorSpace;
    return true;
}
bool TestSupportsSRGB()
{
    return true;
}

// Programs the recording device accepts (it builds stand-ins that bind nothing).
#define TEST_PASS "SubShader { Pass { Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } } } }"
// Shares _Glossiness with the second shader but with another default, 0.75 against 0.5, so a value
// read back tells which material answered.
const char kFirstShader[] = "Shader \"Tests/First\" { Properties { _Color (\"Colour\", Color) = (0.5, 0.25, 1, 1) "
                            "_Glossiness (\"Gloss\", Float) = 0.75 } " TEST_PASS " }";
// _OnlySecond is missing from the first shader, which forces a read to go on to the second
// material.
const char kSecondShader[] = "Shader \"Tests/Second\" { Properties { _OnlySecond (\"Only\", Float) = 0.125 "
                             "_Glossiness (\"Gloss\", Float) = 0.5 } " TEST_PASS " }";

// The renderer has to match the gles3 subprograms in the shader texts, and programs must be
// supported for those texts to load.
RecordingGfxCapabilities ProgramCapabilities()
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererGLES30;
    capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    return capabilities;
}

// Runs each binding the way an animation would: a name is generated into a GenericBinding, bound
// to one sprite renderer as a BoundProperty, then read and written through it. The bindings come
// from a shared cache and take their target from the BoundProperty, so a test can hold several
// bound properties of the same binding at once.
class RendererAnimationBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartSpriteRendererClasses();
        SetMainGfxDevice(&device);
        gLinear = false;
        SetColorSpaceSources({&TestColorSpace, &TestSupportsSRGB});
        // Needs the classes started above. The renderer has no materials until a test calls
        // GiveTwoMaterials.
        renderer = NewSpriteRenderer("animated");
    }
    void TearDown() override
    {
        // The classes stop first, while the device is still selected. The device is a member and
        // outlives this function, so only the global pointer has to be cleared.
        StopSpriteRendererClasses();
        SetColorSpaceSources({});
        SetMainGfxDevice(nullptr);
    }

    static IAnimationBinding& Binding(int32_t type)
    {
        IAnimationBinding* binding = GetAnimationBindingCache().GetBinding(type);
        EXPECT_NE(binding, nullptr);
        return *binding;
    }
    // Generates and binds the attribute on the renderer; false when the name gives no binding.
    bool Bind(int32_t type, const std::string& attribute, bool reference, BoundProperty& outBound,
              int32_t* outValueType = nullptr)
    {
        IAnimationBinding& binding = Binding(type);
        GenericBinding generic;
        // A refused name leaves outBound and outValueType untouched.
        if (!binding.GenerateBinding(attribute, reference, generic))
            return false;
        outBound.customBinding = &binding;
        outBound.kind = type;
        // The target and the binding are filled in here, and BindValue adds what it takes from the
        // generic word.
        outBound.target = renderer;
        // The value type is kAnimationFloatValue for a float curve, or the class ID of the
        // referenced object for a reference curve.
        const int32_t valueType = binding.BindValue(*renderer, generic, outBound);
        if (outValueType != nullptr)
            *outValueType = valueType;
        return true;
    }
    static Material* MaterialOf(const char* text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        // Collects what is logged while the shader text loads, so that a failure prints it.
        LogCapture capture;
        EXPECT_TRUE(shader->SetScriptText(text, false)) << capture.All();
        return Material::CreateWithShader(shader, 0);
    }
    // The first material goes into slot 0 and is therefore the first one asked for a property
    // value.
    void GiveTwoMaterials()
    {
        first = MaterialOf(kFirstShader);
        second = MaterialOf(kSecondShader);
        renderer->SetMaterialCount(2);
        renderer->StoreMaterialSlot(PPtr<Material>(first), 0);
        renderer->StoreMaterialSlot(PPtr<Material>(second), 1);
    }

    // Built with the fixture, before SetUp hands its address to the global device selection.
    RecordingGfxDevice device{ProgramCapabilities()};
    SpriteRenderer* renderer = nullptr;
    Material* first = nullptr;
    Material* second = nullptr;
};

TEST_F(RendererAnimationBindingTest, AttributeNamesBindByTheirGrammar)
{
    struct Case
    {
        const char* attribute;
        int32_t type;
        bool reference;
        bool binds;
        uint32_t kindAndComponent;  // bits 28-31 of the generated word, or the slot for material slots
    };
    // The suffix decides the kind. None gives the float bit, r to a give the colour bit, and x to
    // w give neither, which means a vector. The component index sits from bit 28 up, so .a is 3 <<
    // 28 together with the colour bit.
    const uint32_t kColor = kMaterialPropertyColorBit, kFloat = kMaterialPropertyFloatBit;
    // The refused names each break one rule: a suffix longer than one letter, an unknown letter,
    // an empty suffix, the wrong curve kind, a wrong prefix, or a slot index that is negative,
    // empty or too large for 32 bits.
    const Case cases[] = {
        {"material._Color.a", kRendererMaterialPropertyBindingType, false, true, kColor | (3u << 28)},
        {"material._Color.r", kRendererMaterialPropertyBindingType, false, true, kColor},
        {"material._MainTex_ST.z", kRendererMaterialPropertyBindingType, false, true, 2u << 28},
        {"material._MainTex_ST.y", kRendererMaterialPropertyBindingType, false, true, 1u << 28},
        {"material._Glossiness", kRendererMaterialPropertyBindingType, false, true, kFloat},
        {"material._Color.alpha", kRendererMaterialPropertyBindingType, false, false, 0},
        {"material._Color.q", kRendererMaterialPropertyBindingType, false, false, 0},
        {"material._Color.", kRendererMaterialPropertyBindingType, false, false, 0},
        {"material._Color.a", kRendererMaterialPropertyBindingType, true, false, 0},
        {"materials._Color.a", kRendererMaterialPropertyBindingType, false, false, 0},
        {"m_Materials.Array.data[2]", kRendererMaterialSlotBindingType, true, true, 2},
        {"m_Materials.Array.data[17]", kRendererMaterialSlotBindingType, true, true, 17},
        {"m_Materials.Array.data[2]", kRendererMaterialSlotBindingType, false, false, 0},
        {"m_Materials.Array.data[-3]", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Materials.Array.data[-1]", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Materials.Array.data[]", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Materials.Array.data[99999999999]", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Materials.Array.size", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Sprite", kRendererMaterialSlotBindingType, true, false, 0},
        {"m_Sprite", 23, true, true, 0},
        {"m_Sprite", 23, false, false, 0},
        {"m_Color.r", 23, false, false, 0},
    };
    for (const Case& c : cases)
    {
        // The curve kind belongs in the trace because the same attribute appears with both kinds
        // and different results.
        SCOPED_TRACE(std::string(c.attribute) + (c.reference ? " (reference curve)" : " (float curve)"));
        GenericBinding generic;
        // Starts as junk, so a binding that only adds its bits to the word, without writing it
        // whole, would fail the comparisons.
        generic.attribute = 0xDEADBEEF;
        const bool binds = Binding(c.type).GenerateBinding(c.attribute, c.reference, generic);
        ASSERT_EQ(binds, c.binds);
        if (!binds)
            continue;
        if (c.type == kRendererMaterialPropertyBindingType)
        {
            // With the name bits masked off, only kind and component are left.
            EXPECT_EQ(generic.attribute & ~kMaterialPropertyNameMask, c.kindAndComponent);
            // Cuts the property name out from behind the 9 characters of "material.". For
            // "material._Color.a" the next dot is at 15, so 6 characters are taken: "_Color".
            // Without a second dot find returns npos, the count becomes huge, and substr takes the
            // rest, as for "_Glossiness".
            const std::string name = std::string(c.attribute).substr(9, std::string(c.attribute).find('.', 9) - 9);
            // The right side is not masked, so this also requires the name hash to stay clear of
            // the kind and component bits.
            EXPECT_EQ(generic.attribute & kMaterialPropertyNameMask, FastPropertyName::NameHash(name.c_str()));
        }
        else
            EXPECT_EQ(generic.attribute, c.kindAndComponent);
    }
}

TEST_F(RendererAnimationBindingTest, MaterialSlotsAreSetAndReadWithinTheCountOnly)
{
    GiveTwoMaterials();
    Material* replacement = MaterialOf(kFirstShader);
    BoundProperty slot1, slot2;
    int32_t valueType = 0;
    ASSERT_TRUE(Bind(kRendererMaterialSlotBindingType, "m_Materials.Array.data[1]", true, slot1, &valueType));
    EXPECT_EQ(valueType, ClassIDs::Material);
    // Binding slot 2 succeeds although there are two materials. Only the name is checked at this
    // point; the count matters when the value is read or written.
    ASSERT_TRUE(Bind(kRendererMaterialSlotBindingType, "m_Materials.Array.data[2]", true, slot2));

    // Computing the bounds clears their dirty flag, so the check further down shows that changing
    // a material does not set it again.
    renderer->GetWorldAABB();
    slot1.customBinding->SetObjectReferenceValue(slot1, replacement->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), replacement->GetInstanceID());
    EXPECT_EQ(slot1.customBinding->GetObjectReferenceValue(slot1), replacement->GetInstanceID());
    EXPECT_FALSE(renderer->IsBoundsDirty());

    // Slot 2 of two: reads 0, writes change nothing, the count stays.
    EXPECT_EQ(slot2.customBinding->GetObjectReferenceValue(slot2), 0);
    // A write past the end must neither grow the material list nor land in another slot.
    slot2.customBinding->SetObjectReferenceValue(slot2, replacement->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), first->GetInstanceID());
    // A material slot holds a reference, so asking for a float gives 0.
    EXPECT_EQ(slot2.customBinding->GetFloatValue(slot2), 0.0f);
}

TEST_F(RendererAnimationBindingTest, PropertiesAreWrittenIntoTheBlockAndReadFromItOrTheMaterials)
{
    GiveTwoMaterials();
    struct Case
    {
        const char* attribute;
        float initial;   // read before anything was written
        float written;
    };
    // The order of the rows matters. All of them write to the same renderer, and its property
    // block keeps what earlier rows wrote.
    const Case cases[] = {
        {"material._Glossiness", 0.75f, 0.3f},       // both materials have it: the first answers
        {"material._OnlySecond", 0.125f, 0.6f},      // only the second has it
        {"material._Color.g", 0.25f, 0.9f},
        {"material._Color.a", 0.0f, 0.5f},          // the block's colour entry from .g answers now
        {"material._MainTex_ST.z", 0.0f, 4.0f},      // no material has it
        {"material._NeverNamedBefore.x", 0.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundProperty bound;
        int32_t valueType = 0;
        ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingType, c.attribute, false, bound, &valueType));
        EXPECT_EQ(valueType, kAnimationFloatValue);
        // Read before the first write of this row, so the value comes from a material, from an
        // entry an earlier row left in the block, or is 0 when neither has it.
        EXPECT_NEAR(bound.customBinding->GetFloatValue(bound), c.initial, 1e-5f);
        const uint32_t hashBefore = renderer->GetCustomPropertiesHash();
        bound.customBinding->SetFloatValue(bound, c.written);
        EXPECT_NEAR(bound.customBinding->GetFloatValue(bound), c.written, 1e-5f);
        // Each row writes a value that differs from the one just read, so the hash of the block
        // has to change.
        EXPECT_NE(renderer->GetCustomPropertiesHash(), hashBefore);
    }
    // The materials themselves are untouched.
    EXPECT_NEAR(first->GetFloat(FastPropertyName("_Glossiness")), 0.75f, 1e-6f);
    // A vector component written alone leaves the other components 0.
    const float* st = renderer->GetCustomProperties()->FindVector(FastPropertyName("_MainTex_ST"));
    ASSERT_NE(st, nullptr);
    // Only .z was written, which is index 2.
    EXPECT_EQ(std::vector<float>(st, st + 4), (std::vector<float>{0, 0, 4, 0}));
}

TEST_F(RendererAnimationBindingTest, LinearColoursAreStoredLinearAndReadBackAsAnimated)
{
    // Set before any write, because the colour is converted on its way into the block. No
    // materials are assigned here, so the values read back can only come from the block.
    gLinear = true;
    BoundProperty red, alpha;
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingType, "material._Color.r", false, red));
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingType, "material._Color.a", false, alpha));
    red.customBinding->SetFloatValue(red, 0.5f);
    // Goes into the same _Color entry as red and must leave the red component as it was.
    alpha.customBinding->SetFloatValue(alpha, 0.5f);
    const float* stored = renderer->GetCustomProperties()->FindVector(FastPropertyName("_Color"));
    ASSERT_NE(stored, nullptr);
    // Looks into the block directly, past the binding, which would convert back. Gamma 0.5 is
    // ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    EXPECT_NEAR(stored[0], 0.214f, 1e-3f);
    // Alpha is not a gamma value: it is stored as animated and reads back the same.
    EXPECT_EQ(stored[3], 0.5f);
    // Red goes through the curve and back, so it is compared with a tolerance, while the
    // unconverted alpha below must match exactly.
    EXPECT_NEAR(red.customBinding->GetFloatValue(red), 0.5f, 1e-3f);
    EXPECT_EQ(alpha.customBinding->GetFloatValue(alpha), 0.5f);
}

TEST_F(RendererAnimationBindingTest, AShapeClashIsReportedAndLeavesTheEntry)
{
    // One property name bound in two shapes: without a suffix as a float, with .x as a vector.
    // Binding does not look at the block, so both succeed.
    BoundProperty asFloat, asVector;
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingType, "material._Shared", false, asFloat));
    ASSERT_TRUE(Bind(kRendererMaterialPropertyBindingType, "material._Shared.x", false, asVector));
    // The first write creates the entry and fixes its shape as a float.
    asFloat.customBinding->SetFloatValue(asFloat, 3.0f);
    // Capturing starts after the valid write, so the single message counted must come from the
    // clashing one.
    LogCapture log;
    asVector.customBinding->SetFloatValue(asVector, 7.0f);
    EXPECT_EQ(log.Count("The material property is different from already stored property."), 1) << log.All();
    // Still 3 and not 7: the refused write did not replace the entry.
    EXPECT_EQ(asFloat.customBinding->GetFloatValue(asFloat), 3.0f);
}

TEST_F(RendererAnimationBindingTest, TheSpriteBindingSetsTheSprite)
{
    Sprite* sprite = ReadStoredSprite(StoredSpriteDesc());
    BoundProperty bound;
    IAnimationBinding& binding = Binding(23);
    // The sprite binding is tied to SpriteRenderer, while the two material bindings belong to the
    // base class Renderer.
    EXPECT_EQ(GetAnimationBindingCache().GetBindingClassID(23), ClassIDs::SpriteRenderer);
    EXPECT_EQ(GetAnimationBindingCache().GetBindingClassID(kRendererMaterialSlotBindingType), ClassIDs::Renderer);
    EXPECT_EQ(GetAnimationBindingCache().GetBindingClassID(kRendererMaterialPropertyBindingType), ClassIDs::Renderer);
    int32_t valueType = 0;
    ASSERT_TRUE(Bind(23, "m_Sprite", true, bound, &valueType));
    EXPECT_EQ(valueType, ClassIDs::Sprite);
    // Clears the dirty flag first. Unlike a material, a new sprite has to mark the bounds dirty
    // again, which is checked below.
    renderer->GetWorldAABB();
    binding.SetObjectReferenceValue(bound, sprite->GetInstanceID());
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), sprite->GetInstanceID());
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), sprite->GetInstanceID());
    EXPECT_TRUE(renderer->IsBoundsDirty());
    // Like the material slot, this binding holds a reference and reads as 0 when asked for a
    // float.
    EXPECT_EQ(binding.GetFloatValue(bound), 0.0f);
}
} // namespace
