// GUIElement, GUITexture, GUIText and GUILayer: registration in the engine's managed library and the members over
// the GUI element bindings file.
#include "scripting/script/GUIElement.h"

#include "scripting/script/GUIElementBindings.h"
#include "scripting/script/Material.h"
#include "scripting/script/Texture.h"

namespace TavixEngine {

namespace {
// Forwards the script-side GUI element members to the engine's internal calls and registers the
// four classes with their inheritance. The macro expands the shared call table into one wrapper
// for each row, and the members below call those wrappers with this as the first argument. Structs
// cross by address, so a member passes a pointer to its own local or parameter, which lives until
// the call returns.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GUI_ELEMENT_CALLS)
} // namespace

Color GUITexture::GetColor()
{
    // Filled in by the call through its address.
    Color value{0.0f, 0.0f, 0.0f, 0.0f};
    GUITexture_INTERNAL_get_color(this, &value);
    return value;
}

void GUITexture::SetColor(Color value) { GUITexture_INTERNAL_set_color(this, &value); }

void GUITexture::set_texture(Texture* value) { GUITexture_set_texture(this, value); }

Material* GUIText::get_material() { return static_cast<Material*>(GUIText_get_material(this)); }

GUIElement* GUILayer::HitTest(Vector3 position)
{
    // The call returns a plain object and the cast does not check its type, so the engine must
    // hand back a GUIElement or null.
    return static_cast<GUIElement*>(GUILayer_INTERNAL_CALL_HitTest(this, &position));
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::GUIElement, "TavixEngine.dll", "TavixEngine", "GUIElement")
{
    b.Parent<TavixEngine::Behaviour>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::GUITexture, "TavixEngine.dll", "TavixEngine", "GUITexture")
{
    using T = TavixEngine::GUITexture;
    b.Parent<TavixEngine::GUIElement>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("GetColor", &T::GetColor);
    b.Method("SetColor", &T::SetColor);
    b.Method("set_texture", &T::set_texture);
}

RAVLEX_DEFINE_CLASS(TavixEngine::GUIText, "TavixEngine.dll", "TavixEngine", "GUIText")
{
    using T = TavixEngine::GUIText;
    b.Parent<TavixEngine::GUIElement>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_material", &T::get_material);
}

RAVLEX_DEFINE_CLASS(TavixEngine::GUILayer, "TavixEngine.dll", "TavixEngine", "GUILayer")
{
    using T = TavixEngine::GUILayer;
    b.Parent<TavixEngine::Behaviour>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("HitTest", &T::HitTest);
}
