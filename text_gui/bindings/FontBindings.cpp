// FontBindings: the engine's implementations of the internal calls of TavixEngine.Font.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/FontBindings.h"
#include "shaders/Material.h"
#include "text_gui/fonts/Font.h"

namespace {

Font& NativeFontOrThrow(ravlex::Object* self)
{
    return static_cast<Font&>(ScriptingObjectToClassIDOrThrow(self, ClassIDs::Font));
}

} // namespace

namespace FontBindings {

ravlex::Object* Font_get_material(ravlex::Object* self)
{
    Material* material = NativeFontOrThrow(self).GetMaterial().Resolve();
    return material != nullptr ? GetOrCreateScriptingObject(material) : nullptr;
}

bool Font_HasCharacter(ravlex::Object* self, char16_t c)
{
    return NativeFontOrThrow(self).HasCharacter(static_cast<int32_t>(c));
}

bool Font_get_dynamic(ravlex::Object* self)
{
    return NativeFontOrThrow(self).IsDynamic();
}

int32_t Font_get_fontSize(ravlex::Object* self)
{
    return NativeFontOrThrow(self).GetFontSize();
}

} // namespace FontBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_FONT_CALLS, FontBindings, RegisterFontBindings)
