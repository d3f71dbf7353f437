// Tests of the colour tweens on the engine's GUI textures and lights: which of an object's components shows its
// colour, and a colour tween over a subtree of ten thousand objects.
#include "tests/tween/TweenFrameFixture.h"

#include "player/EngineRegistration.h"
#include "render/RenderScriptBindings.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/Light.h"
#include "scripting/script/Transform.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"

namespace {

using game::TweenEngine;
using TavixEngine::Color;
using TavixEngine::GameObject;
using namespace game::TweenText;

class TweenColourHolderTest : public TweenFrameTest
{
protected:
    // The engine's lights and GUI elements in place of the class table's stand-ins.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::Light, ClassIDs::GUIElement, ClassIDs::GUITexture};
    }
    void SetUp() override
    {
        TweenFrameTest::SetUp();
        RegisterRenderScriptBindings();
        RegisterTextGUIScriptBindings();
    }

    static void ExpectColor(Color actual, Color expected)
    {
        EXPECT_NEAR(actual.r, expected.r, 1e-5f);
        EXPECT_NEAR(actual.g, expected.g, 1e-5f);
        EXPECT_NEAR(actual.b, expected.b, 1e-5f);
        EXPECT_NEAR(actual.a, expected.a, 1e-5f);
    }
    static Table* LinearColour(Color color, float duration)
    {
        return MakeTable({{"Color", Boxed(color)}, {"Duration", Single(duration)}, {"Ease", Text("Linear")}});
    }
};

TEST_F(TweenColourHolderTest, AGuiTextureHidesALightOnTheSameObject)
{
    GameObject* both = NewObject("Both");
    GameObject* lamp = NewObject("Lamp");
    both->AddComponent(Text("GUITexture"));
    both->AddComponent(Text("Light"));
    lamp->AddComponent(Text("Light"));
    auto* texture = static_cast<TavixEngine::GUITexture*>(both->get_guiTexture());
    auto* hidden = static_cast<TavixEngine::Light*>(both->get_light());
    auto* light = static_cast<TavixEngine::Light*>(lamp->get_light());
    const Color lightStart{0.2f, 0.4f, 0.6f, 1.0f};
    const Color textureStart{0.5f, 0.5f, 0.5f, 0.5f};
    hidden->SetColor(lightStart);
    light->SetColor(lightStart);
    texture->SetColor(textureStart);

    const Color end{0.9f, 0.3f, 0.1f, 0.7f};
    TweenEngine::TweenColorTo(both, LinearColour(end, 0.5f));
    TweenEngine::TweenColorTo(lamp, LinearColour(end, 0.5f));
    // The beginning frame steps at 0, the next one applies the quarter second the first added.
    RunFrames(2, 0.25);
    const Color half{(textureStart.r + end.r) / 2, (textureStart.g + end.g) / 2, (textureStart.b + end.b) / 2,
                     (textureStart.a + end.a) / 2};
    ExpectColor(texture->GetColor(), half);
    ExpectColor(hidden->GetColor(), lightStart);
    const Color lampHalf{(lightStart.r + end.r) / 2, (lightStart.g + end.g) / 2, (lightStart.b + end.b) / 2,
                         (lightStart.a + end.a) / 2};
    ExpectColor(light->GetColor(), lampHalf);

    RunFrames(3, 0.25);
    ExpectColor(texture->GetColor(), end);
    ExpectColor(hidden->GetColor(), lightStart);
    ExpectColor(light->GetColor(), end);
    EXPECT_EQ(RegistryCount(), 0);
}

// Ten thousand objects: the root, 99 children and 100 grandchildren under each, every grandchild a light. One tween
// per object, the root's last in; all end on the colour and leave the registry.
TEST_F(TweenColourHolderTest, AColourTweenReachesASubtreeOfTenThousandObjects)
{
    constexpr int32_t kChildren = 99;
    constexpr int32_t kGrandchildren = 100;
    constexpr int32_t kObjects = 1 + kChildren + kChildren * kGrandchildren;
    static_assert(kObjects == 10000);
    GameObject* root = NewObject("Root");
    auto* lights = ravlex::NewArray<ravlex::Object*>(kChildren * kGrandchildren);
    tween_test::KeepAlive(lights);
    for (int32_t c = 0; c < kChildren; ++c)
    {
        GameObject* child = NewObject("Child");
        T(child)->SetParent(T(root), false);
        for (int32_t g = 0; g < kGrandchildren; ++g)
        {
            GameObject* grand = NewObject("Grand");
            T(grand)->SetParent(T(child), false);
            grand->AddComponent(Text("Light"));
            auto* light = static_cast<TavixEngine::Light*>(grand->get_light());
            // Every light starts elsewhere, so a tween reading the wrong start shows.
            light->SetColor(Color{static_cast<float>(g) / kGrandchildren, static_cast<float>(c) / kChildren, 0, 1});
            (*lights)[c * kGrandchildren + g] = light;
        }
    }
    const Color end{0.25f, 0.75f, 0.5f, 1.0f};
    TweenEngine::TweenColorTo(root, LinearColour(end, 0.5f));
    ASSERT_EQ(RegistryCount(), kObjects);
    EXPECT_EQ(RegistryAt(0)->get_Item(Text(ArgTarget)), root);
    EXPECT_FALSE(RegistryAt(0)->ContainsKey(Text(ArgIsChildCopy)));
    EXPECT_TRUE(RegistryAt(1)->ContainsKey(Text(ArgIsChildCopy)));

    RunFrames(2, 0.25);
    // Halfway: each light between its own start and the end.
    const int32_t probes[][2] = {{0, 0}, {98, 99}, {40, 7}};
    for (const auto& p : probes)
    {
        auto* light = static_cast<TavixEngine::Light*>((*lights)[p[0] * kGrandchildren + p[1]]);
        const Color start{static_cast<float>(p[1]) / kGrandchildren, static_cast<float>(p[0]) / kChildren, 0, 1};
        ExpectColor(light->GetColor(), Color{(start.r + end.r) / 2, (start.g + end.g) / 2, (start.b + end.b) / 2, 1});
    }
    RunFrames(3, 0.25);
    for (int32_t i = 0; i < kChildren * kGrandchildren; ++i)
    {
        const Color c = static_cast<TavixEngine::Light*>((*lights)[i])->GetColor();
        if (c.r != end.r || c.g != end.g || c.b != end.b || c.a != end.a)
        {
            ADD_FAILURE() << "light " << i << " not at the end colour";
            break;
        }
    }
    EXPECT_EQ(RegistryCount(), 0);
}

} // namespace
