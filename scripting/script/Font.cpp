// Font: registration in the engine's managed library and the members over the Font bindings file.
#include "scripting/script/Font.h"

#include "scripting/script/FontBindings.h"
#include "scripting/script/Material.h"

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Connects the script-side Font to its native calls and passes on the notice that a glyph texture
// was rebuilt. The table expands here into file-local wrappers, which the four accessors call with
// this as the instance. Handlers gather in one static delegate shared by all fonts, while each
// font also carries one callback of its own.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_FONT_CALLS)
} // namespace

// The binding returns a plain Object*, and static_cast checks nothing at run time, so the native
// call must return a Material or null.
Material* Font::get_material() { return static_cast<Material*>(Font_get_material(this)); }
bool Font::HasCharacter(char16_t c) { return Font_HasCharacter(this, c); }
bool Font::get_dynamic() { return Font_get_dynamic(this); }
int32_t Font::get_fontSize() { return Font_get_fontSize(this); }

// Null while no handler is registered, which InvokeTextureRebuilt_Internal tests for before
// invoking.
FontTextureRebuiltHandler* Font::textureRebuilt = nullptr;

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (FontTextureRebuiltHandler* handlers = textureRebuilt)
        handlers->Invoke(font);
    // Checked only after the static handlers ran, so they are invoked even with a null font; the
    // font's own callback needs the object.
    ravlex::NullCheck(font);
    if (FontRebuildCallback* callback = font->m_FontTextureRebuildCallback)
        callback->Invoke();
}

void Font::AddTextureRebuiltHandler(FontTextureRebuiltHandler* handler)
{
    // Combining returns the resulting delegate, so it has to be stored back or the handler is
    // lost.
    textureRebuilt = static_cast<FontTextureRebuiltHandler*>(ravlex::DelegateCombine(textureRebuilt, handler));
}

void Font::RemoveTextureRebuiltHandler(FontTextureRebuiltHandler* handler)
{
    textureRebuilt = static_cast<FontTextureRebuiltHandler*>(ravlex::DelegateRemove(textureRebuilt, handler));
}

} // namespace TavixEngine

namespace ravlex {
Class* ClassDecl<TavixEngine::FontRebuildCallback>::Get()
{
    return BuildClass<TavixEngine::FontRebuildCallback>("TavixEngine.dll", "TavixEngine", "RebuildCallback",
                                                        &TavixEngine::FontRebuildCallback::Describe);
}
} // namespace ravlex

namespace {
// The delegate type registers with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kFontRebuildCallbackRegistration(
    &ravlex::ClassDecl<TavixEngine::FontRebuildCallback>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::Font, "TavixEngine.dll", "TavixEngine", "Font")
{
    using T = TavixEngine::Font;
    b.Parent<TavixEngine::Object>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("get_material", &T::get_material);
    b.Method("HasCharacter", &T::HasCharacter);
    b.Method("get_dynamic", &T::get_dynamic);
    b.Method("get_fontSize", &T::get_fontSize);
    // Private towards scripts, although the C++ member is public.
    RAVLEX_FIELD(m_FontTextureRebuildCallback, ravlex::FieldAttributes::Private);
    b.StaticField("textureRebuilt", &T::textureRebuilt, ravlex::FieldAttributes::Private);
    b.Method("InvokeTextureRebuilt_Internal", &T::InvokeTextureRebuilt_Internal);
    b.Method("AddTextureRebuiltHandler", &T::AddTextureRebuiltHandler);
    b.Method("RemoveTextureRebuiltHandler", &T::RemoveTextureRebuiltHandler);
}
