// Lights from script code: the colour crosses unclamped both ways, and the light is found as its own script class.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "render/Light.h"
#include "scripting/script/Light.h"

#include "object/DestroyObject.h"

#include <gtest/gtest.h>

namespace {

class LightScriptApiTest : public RenderComponentScriptTest
{
protected:
    ::Light* AddLight(const char* name)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        auto* light = static_cast<::Light*>(AddComponent(gameObject, ClassIDs::Light));
        light->Reset();
        return light;
    }
};

TEST_F(LightScriptApiTest, ColourIsStoredAndReadUnclamped)
{
    ::Light* native = AddLight("Lamp");
    auto* light = Wrap<TavixEngine::Light>(native);
    light->SetColor(TavixEngine::Color{-0.5f, 2.0f, 0.25f, 3.0f});
    const ColorRGBAf& stored = native->GetColor();
    EXPECT_EQ(stored.r, -0.5f);
    EXPECT_EQ(stored.g, 2.0f);
    EXPECT_EQ(stored.b, 0.25f);
    EXPECT_EQ(stored.a, 3.0f);

    native->SetColor(ColorRGBAf{4.0f, -1.0f, 0.5f, 0.0f});
    const TavixEngine::Color read = light->GetColor();
    EXPECT_EQ(read.r, 4.0f);
    EXPECT_EQ(read.g, -1.0f);
    EXPECT_EQ(read.b, 0.5f);
    EXPECT_EQ(read.a, 0.0f);

    // The component accessor hands the light out as the script Light class.
    auto* lamp = Wrap<TavixEngine::Component>(native->GetGameObjectPtr()->FindTransform());
    EXPECT_EQ(lamp->get_light(), light);
    EXPECT_EQ(light->GetClass(), ravlex::ClassOf<TavixEngine::Light>());
}

TEST_F(LightScriptApiTest, DestroyedOrForeignObjectRaisesNullReference)
{
    ::Light* native = AddLight("Gone");
    auto* light = Wrap<TavixEngine::Light>(native);
    // A script object of the Light class bound to something that is no light.
    auto* impostor = static_cast<TavixEngine::Light*>(
        GetOrCreateScriptingObject(native->GetGameObjectPtr()->FindTransform()));
    EXPECT_EQ(RaisedMessage([&] { impostor->GetColor(); }), "");
    DestroyObjectWithChecks(native, true);
    EXPECT_EQ(RaisedMessage([&] { light->GetColor(); }), "");
    EXPECT_EQ(RaisedMessage([&] { light->SetColor(TavixEngine::Color{1, 1, 1, 1}); }), "");
}

} // namespace
