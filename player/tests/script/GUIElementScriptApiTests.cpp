// TavixEngine.GUITexture, GUIText and GUILayer over their engine objects: a texture's colour and texture, a text's
// own instance of the material it draws with, a layer's hit test, and a destroyed receiver.
#include "player/tests/script/RenderComponentScriptFixture.h"

#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/Material.h"
#include "scripting/script/Texture.h"
#include "shaders/Material.h"
#include "text_gui/bindings/TextGUIScriptBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/gui/GUILayer.h"
#include "text_gui/gui/GUIText.h"
#include "text_gui/gui/GUITexture.h"
#include "textures/Texture2D.h"

#include <gtest/gtest.h>

namespace {

class GUIElementScriptApiTest : public RenderComponentScriptTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = RenderComponentScriptTest::HandOverExtraClasses();
        for (int32_t classID :
             {ClassIDs::Font, ClassIDs::GUIElement, ClassIDs::GUILayer, ClassIDs::GUITexture, ClassIDs::GUIText})
            classes.push_back(classID);
        return classes;
    }

    void SetUp() override
    {
        RenderComponentScriptTest::SetUp();
        RegisterTextGUIScriptBindings();
    }

    // An element of the class on an active game object at the viewport position (scale 0: the inset is the size).
    template <class T>
    T* AddElement(const char* name, int32_t classID, const Vector3f& position)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = gameObject->FindTransform();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
        auto* element = static_cast<T*>(AddComponent(gameObject, classID));
        return element;
    }
};

TEST_F(GUIElementScriptApiTest, TextureColourAndTextureReachTheEngineObject)
{
    auto* element = AddElement<::GUITexture>("Panel", ClassIDs::GUITexture, Vector3f(0.5f, 0.5f, 0.0f));
    auto* script = Wrap<TavixEngine::GUITexture>(element);
    const TavixEngine::Color reset = script->GetColor();
    EXPECT_EQ(reset.r, 0.5f);
    EXPECT_EQ(reset.a, 0.5f);
    // Unclamped both ways.
    script->SetColor(TavixEngine::Color{0.25f, 1.5f, -0.5f, 0.75f});
    EXPECT_EQ(element->GetColor(), ColorRGBAf(0.25f, 1.5f, -0.5f, 0.75f));
    EXPECT_EQ(script->GetColor().g, 1.5f);

    auto* texture = Create<Texture2D>(ClassIDs::Texture2D);
    script->set_texture(Wrap<TavixEngine::Texture>(texture));
    EXPECT_EQ(element->GetTexture().GetInstanceID(), texture->GetInstanceID());
    script->set_texture(nullptr);
    EXPECT_TRUE(element->GetTexture().IsNull());
}

TEST_F(GUIElementScriptApiTest, TextMaterialBecomesTheLabelsOwnInstanceOnce)
{
    auto* label = AddElement<::GUIText>("Label", ClassIDs::GUIText, Vector3f(0.1f, 0.9f, 0.0f));
    auto* font = Create<::Font>(ClassIDs::Font);
    auto* shared = Create<::Material>(ClassIDs::Material);
    font->SetMaterial(PPtr<::Material>(shared));
    label->SetFont(font);
    auto* script = Wrap<TavixEngine::GUIText>(label);

    TavixEngine::Material* first = script->get_material();
    ASSERT_NE(first, nullptr);
    auto* own = static_cast<::Material*>(ScriptingObjectToObject(first));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    // Stored back: drawing uses the instance now, and the next call answers it without another copy.
    Font* usedFont = nullptr;
    ::Material* usedMaterial = nullptr;
    ASSERT_TRUE(label->GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(usedMaterial, own);
    EXPECT_EQ(ScriptingObjectToObject(script->get_material()), own);
}

TEST_F(GUIElementScriptApiTest, LayerHitTestAnswersTheTopmostElementUnderThePoint)
{
    ::GameObject* cameraObject = MakeGameObject("Eye");
    auto* camera = static_cast<::Camera*>(AddComponent(cameraObject, ClassIDs::Camera));
    camera->Reset();
    auto* layer = static_cast<::GUILayer*>(AddComponent(cameraObject, ClassIDs::GUILayer));
    // On the 1024 x 768 window: Back covers x 312..712, y 284..484; Front x 212..412, y 334..434 (z 1, drawn last).
    auto* back = AddElement<::GUITexture>("Back", ClassIDs::GUITexture, Vector3f(0.5f, 0.5f, 0.0f));
    back->SetPixelInset(Rectf(-200.0f, -100.0f, 400.0f, 200.0f));
    auto* front = AddElement<::GUITexture>("Front", ClassIDs::GUITexture, Vector3f(0.5f, 0.5f, 1.0f));
    front->SetPixelInset(Rectf(-300.0f, -50.0f, 200.0f, 100.0f));
    auto* script = Wrap<TavixEngine::GUILayer>(layer);
    // Elements enabled this frame join at the layer's next render.
    EXPECT_EQ(script->HitTest(TavixEngine::Vector3{350.0f, 400.0f, 0.0f}), nullptr);
    layer->Render();

    const struct
    {
        float x, y;
        ::GUITexture* expected;
    } cases[] = {
        {350.0f, 400.0f, front},   // both: the larger z
        {600.0f, 300.0f, back},    // only Back
        {250.0f, 340.0f, front},   // only Front, off Back's left
        {712.0f, 300.0f, nullptr}, // Back's right edge does not hit
        {312.0f, 284.0f, back},    // its left and bottom edges do
        {900.0f, 700.0f, nullptr},
    };
    for (const auto& c : cases)
    {
        TavixEngine::GUIElement* hit = script->HitTest(TavixEngine::Vector3{c.x, c.y, 0.0f});
        EXPECT_EQ(hit != nullptr ? ScriptingObjectToObject(hit) : nullptr, c.expected) << c.x << ", " << c.y;
    }
}

TEST_F(GUIElementScriptApiTest, DestroyedReceiversRaiseNullReference)
{
    auto* element = AddElement<::GUITexture>("Panel", ClassIDs::GUITexture, Vector3f(0.5f, 0.5f, 0.0f));
    auto* script = Wrap<TavixEngine::GUITexture>(element);
    DestroyObjectWithChecks(element->GetGameObjectPtr(), true);
    EXPECT_EQ(RaisedMessage([&] { script->GetColor(); }), "");
    EXPECT_EQ(RaisedMessage([&] { script->set_texture(nullptr); }), "");
}

} // namespace
