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

#include "kits/ravlex/String.h"
#include "scripting/InputBindings.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_script_api_test {

inline std::vector<std::string> gPointer;   // "name message" in the order they arrived

struct PointerNote : TavixEngine::MonoBehaviour {
    void Note(const char* message) { gPointer.push_back(ravlex::StringToUtf8(get_name()) + " " + message); }
    void Press() { Note(TavixEngine::MouseMessage::kPress); }
    void Click() { Note(TavixEngine::MouseMessage::kClick); }
    void Release() { Note(TavixEngine::MouseMessage::kRelease); }
};

} // namespace gui_script_api_test

RAVLEX_DECLARE_CLASS(gui_script_api_test::PointerNote)
RAVLEX_DEFINE_CLASS(gui_script_api_test::PointerNote, "Assembly-CSharp.dll", "Game", "GUIPointerNote")
{
    using T = gui_script_api_test::PointerNote;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method(TavixEngine::MouseMessage::kPress, &T::Press);
    b.Method(TavixEngine::MouseMessage::kClick, &T::Click);
    b.Method(TavixEngine::MouseMessage::kRelease, &T::Release);
}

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

// Button 0 of the frame and the mouse position, bottom-left origin.
bool gDown = false;
bool gHeld = false;
float gMouseX = 0.0f;
float gMouseY = 0.0f;

class GUIMouseEventsTest : public GUIElementScriptApiTest
{
protected:
    void SetUp() override
    {
        GUIElementScriptApiTest::SetUp();
        ScriptInputSource source;
        source.isKeyDown = [](int32_t code) { return code == kScriptMouseButton0KeyCode && gDown; };
        source.isKeyPressed = [](int32_t code) { return code == kScriptMouseButton0KeyCode && gHeld; };
        source.getMousePosition = [](float& x, float& y) {
            x = gMouseX;
            y = gMouseY;
        };
        SetScriptInputSource(source);
        TavixEngine::SendMouseEvents::InitializeStatics();
        for (auto* hits : {TavixEngine::SendMouseEvents::s_PreviousHits, TavixEngine::SendMouseEvents::s_PressedHits})
            for (TavixEngine::MouseHitRecord& hit : *hits)
                hit = TavixEngine::MouseHitRecord{};
        gui_script_api_test::gPointer.clear();
    }
    void TearDown() override
    {
        SetScriptInputSource({});
        GUIElementScriptApiTest::TearDown();
    }

    ::Camera* AddCamera(const char* name, float depth, bool withLayer)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        auto* camera = static_cast<::Camera*>(AddComponent(gameObject, ClassIDs::Camera));
        camera->Reset();
        camera->SetDepth(depth);
        camera->SetEnabled(true);
        if (withLayer)
            AddComponent(gameObject, ClassIDs::GUILayer);
        return camera;
    }

    // A GUI texture (100 x 100 pixels round the window's centre) with the note script on its game object.
    void AddPanel()
    {
        auto* panel = AddElement<::GUITexture>("Panel", ClassIDs::GUITexture, Vector3f(0.5f, 0.5f, 0.0f));
        panel->SetPixelInset(Rectf(-50.0f, -50.0f, 100.0f, 100.0f));
        AddScript(panel->GetGameObjectPtr(), ravlex::ClassOf<gui_script_api_test::PointerNote>());
    }

    // The layers take the elements enabled so far.
    static void RenderLayers()
    {
        std::vector<Object*> layers;
        FindObjectsOfClass(ClassIDs::GUILayer, &layers, false);
        for (Object* layer : layers)
            static_cast<::GUILayer*>(layer)->Render();
    }

    // A tap at the point: down on one frame, up on the next; what the scripts heard.
    static std::vector<std::string> Tap(float x, float y, int32_t mouseUsed)
    {
        gMouseX = x;
        gMouseY = y;
        gui_script_api_test::gPointer.clear();
        gDown = gHeld = true;
        TavixEngine::SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        gDown = gHeld = false;
        TavixEngine::SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
        return gui_script_api_test::gPointer;
    }
};

using Messages = std::vector<std::string>;

TEST_F(GUIMouseEventsTest, ATapOnAGUITextureReachesItsScriptsThroughTheCamerasLayer)
{
    AddCamera("Eye", 0.0f, true);
    // A later camera without a layer leaves the GUI slot as the first one set it.
    AddCamera("Plain", 1.0f, false);
    AddPanel();
    RenderLayers();
    EXPECT_EQ(Tap(512.0f, 384.0f, 0), (Messages{"Panel OnPointerPress", "Panel OnPointerClick", "Panel OnPointerRelease"}));
    // Beside the panel the layer finds nothing.
    EXPECT_EQ(Tap(100.0f, 100.0f, 0), Messages{});
    // With the GUI using the mouse no camera is tested.
    EXPECT_EQ(Tap(512.0f, 384.0f, 1), Messages{});
}

TEST_F(GUIMouseEventsTest, ALaterCameraWithALayerThatFindsNothingEmptiesTheSlot)
{
    AddCamera("Eye", 0.0f, true);
    ::Camera* later = AddCamera("Later", 1.0f, true);
    // The later camera sees only layer 3; the panel is on layer 0.
    later->SetCullingMask(1u << 3);
    AddPanel();
    RenderLayers();
    EXPECT_EQ(Tap(512.0f, 384.0f, 0), Messages{});
}

} // namespace
