// Font: registration in the engine's managed library and the members over the Font bindings file.
#include "scripting/script/Font.h"

#include "scripting/script/FontBindings.h"
#include "scripting/script/Material.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_FONT_CALLS)
} // namespace

Material* Font::get_material() { return static_cast<Material*>(Font_get_material(this)); }
bool Font::HasCharacter(char16_t c) { return Font_HasCharacter(this, c); }
bool Font::get_dynamic() { return Font_get_dynamic(this); }
int32_t Font::get_fontSize() { return Font_get_fontSize(this); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Font, "TavixEngine.dll", "TavixEngine", "Font")
{
    using T = TavixEngine::Font;
    b.Parent<TavixEngine::Object>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_material", &T::get_material);
    b.Method("HasCharacter", &T::HasCharacter);
    b.Method("get_dynamic", &T::get_dynamic);
    b.Method("get_fontSize", &T::get_fontSize);
}
