// GUIElementBindings: the engine's implementations of the internal calls of TavixEngine.GUITexture,
// TavixEngine.GUIText and TavixEngine.GUILayer.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "persistence/BuiltinAssetRegistry.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GUIElementBindings.h"
#include "shaders/Material.h"
#include "text_gui/gui/GUILayer.h"
#include "text_gui/gui/GUIText.h"
#include "text_gui/gui/GUITexture.h"
#include "textures/Texture.h"

namespace {

// The built-in text material; the built-in font's own material where the table has no "Font.mat".
Material* BuiltinTextMaterial()
{
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    if (registry == nullptr)
        return nullptr;
    for (const char* name : {"Font.mat", "Arial.ttf"})
        if (Object* found = registry->Find(ClassIDs::Material, name))
            return static_cast<Material*>(CheckReferencedClass(found, ClassIDs::Material));
    return nullptr;
}

} // namespace

namespace GUIElementBindings {

void GUITexture_INTERNAL_get_color(ravlex::Object* self, TavixEngine::Color* out)
{
    const ColorRGBAf& color = ScriptingObjectToEngineClassOrThrow<GUITexture>(self).GetColor();
    *out = TavixEngine::Color{color.r, color.g, color.b, color.a};
}

void GUITexture_INTERNAL_set_color(ravlex::Object* self, TavixEngine::Color* value)
{
    ScriptingObjectToEngineClassOrThrow<GUITexture>(self).SetColor(ColorRGBAf{value->r, value->g, value->b, value->a});
}

void GUITexture_set_texture(ravlex::Object* self, ravlex::Object* value)
{
    GUITexture& element = ScriptingObjectToEngineClassOrThrow<GUITexture>(self);
    element.SetTexture(static_cast<Texture*>(ScriptingObjectToClassID(value, ClassIDs::Texture)));
}

ravlex::Object* GUIText_get_material(ravlex::Object* self)
{
    GUIText& label = ScriptingObjectToEngineClassOrThrow<GUIText>(self);
    Material* material = label.GetMaterialForScript();
    if (material == nullptr)
        material = BuiltinTextMaterial();
    if (material == nullptr)
        return nullptr;
    Material* own = Material::GetInstantiatedMaterial(material, &label);
    if (own != nullptr && own != material)
        label.SetMaterial(own);
    return own != nullptr ? GetOrCreateScriptingObject(own) : nullptr;
}

ravlex::Object* GUILayer_INTERNAL_CALL_HitTest(ravlex::Object* self, TavixEngine::Vector3* position)
{
    GUILayer& layer = ScriptingObjectToEngineClassOrThrow<GUILayer>(self);
    GUIElement* hit = layer.HitTest(Vector2f(position->x, position->y));
    return hit != nullptr ? GetOrCreateScriptingObject(hit) : nullptr;
}

} // namespace GUIElementBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GUI_ELEMENT_CALLS, GUIElementBindings, RegisterGUIElementBindings)
