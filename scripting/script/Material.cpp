// Material: registration in the engine's managed library and the members over the Material and TextAsset
// bindings files.
#include "scripting/script/Material.h"

#include "scripting/script/MaterialBindings.h"
#include "scripting/script/Texture.h"

namespace TavixEngine {

namespace {
// Reads and writes material properties by integer ID, with two shorter routes on top. The by-name
// members turn the name into an ID through Shader::PropertyToID and call the by-ID member, while
// the main colour and main texture members use an ID looked up once. A change to a by-ID member
// therefore reaches the other routes too. Arguments are passed on without a null test here.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MATERIAL_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TEXTASSET_CALLS)

// The shader property names the engine's shaders give the main colour and the main texture; interned once.
int32_t MainColorID()
{
    // The function-local static makes the engine call on first use, not at program load. Keeping
    // the result is sound because a name's ID does not change during the run.
    static const int32_t id = Shader_PropertyToID(ravlex::StringNew("_Color"));
    return id;
}

int32_t MainTextureID()
{
    static const int32_t id = Shader_PropertyToID(ravlex::StringNew("_MainTex"));
    return id;
}
} // namespace

// The engine call returns the base object type, so the result is cast down without a run-time
// check; a null result stays null.
Shader* Shader::Find(ravlex::String* name) { return static_cast<Shader*>(Shader_Find(name)); }
int32_t Shader::PropertyToID(ravlex::String* name) { return Shader_PropertyToID(name); }

// The managed object already exists when this runs; the engine call receives it together with the
// shader.
void Material::ConstructWithShader(Shader* shader) { Material_Internal_CreateWithShader(this, shader); }
void Material::ConstructCopy(Material* source) { Material_Internal_CreateWithMaterial(this, source); }

Color Material::GetColor(int32_t id) { return Material_GetColor(this, id); }
// The engine call takes an address. That of the by-value parameter is enough, as it lives until
// the call returns.
void Material::SetColorById(int32_t id, Color value) { Material_INTERNAL_CALL_SetColor(this, id, &value); }
// This downcast needs the full definition of Texture, which the header only forward-declares;
// hence the include of Texture.h.
Texture* Material::GetTexture(int32_t id) { return static_cast<Texture*>(Material_GetTexture(this, id)); }
void Material::SetTexture(int32_t id, Texture* value) { Material_SetTexture(this, id, value); }
void Material::SetFloat(int32_t id, float value) { Material_SetFloat(this, id, value); }
bool Material::HasProperty(int32_t id) { return Material_HasProperty(this, id); }
int32_t Material::get_renderQueue() { return Material_get_renderQueue(this); }

// Each by-name access costs two engine calls, one for the ID and one for the property. A null name
// becomes ID -1 and is passed on like any other.
Color Material::GetColorByName(ravlex::String* name) { return GetColor(Shader::PropertyToID(name)); }
void Material::SetColorByName(ravlex::String* name, Color value) { SetColorById(Shader::PropertyToID(name), value); }
Texture* Material::GetTextureByName(ravlex::String* name) { return GetTexture(Shader::PropertyToID(name)); }
void Material::SetTextureByName(ravlex::String* name, Texture* value) { SetTexture(Shader::PropertyToID(name), value); }
// SetIntByName also comes through here, so integers travel as floats and are exact only up to
// 2^24: 16,777,217 arrives as 16,777,216.
void Material::SetFloatByName(ravlex::String* name, float value) { SetFloat(Shader::PropertyToID(name), value); }
bool Material::HasPropertyByName(ravlex::String* name) { return HasProperty(Shader::PropertyToID(name)); }

Color Material::GetMainColor() { return GetColor(MainColorID()); }
void Material::SetMainColor(Color value) { SetColorById(MainColorID(), value); }
Texture* Material::GetMainTexture() { return GetTexture(MainTextureID()); }
void Material::SetMainTexture(Texture* value) { SetTexture(MainTextureID(), value); }

ravlex::String* TextAsset::get_text() { return TextAsset_get_text(this); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Shader, "TavixEngine.dll", "TavixEngine", "Shader")
{
    using T = TavixEngine::Shader;
    b.Parent<TavixEngine::Object>();
    b.Method("Find", &T::Find);
    b.Method("PropertyToID", &T::PropertyToID);
}

// By-ID and by-name forms are registered under different names, so no lookup has to tell overloads
// apart by signature.
RAVLEX_DEFINE_CLASS(TavixEngine::Material, "TavixEngine.dll", "TavixEngine", "Material")
{
    using T = TavixEngine::Material;
    b.Parent<TavixEngine::Object>();
    b.Method("ConstructWithShader", &T::ConstructWithShader);
    b.Method("ConstructCopy", &T::ConstructCopy);
    b.Method("GetColor", &T::GetColor);
    b.Method("SetColorById", &T::SetColorById);
    b.Method("GetTexture", &T::GetTexture);
    b.Method("SetTexture", &T::SetTexture);
    b.Method("SetFloat", &T::SetFloat);
    b.Method("HasProperty", &T::HasProperty);
    b.Method("get_renderQueue", &T::get_renderQueue);
    b.Method("GetColorByName", &T::GetColorByName);
    b.Method("SetColorByName", &T::SetColorByName);
    b.Method("GetTextureByName", &T::GetTextureByName);
    b.Method("SetTextureByName", &T::SetTextureByName);
    b.Method("SetFloatByName", &T::SetFloatByName);
    b.Method("SetIntByName", &T::SetIntByName);
    b.Method("HasPropertyByName", &T::HasPropertyByName);
    b.Method("GetMainColor", &T::GetMainColor);
    b.Method("SetMainColor", &T::SetMainColor);
    b.Method("GetMainTexture", &T::GetMainTexture);
    b.Method("SetMainTexture", &T::SetMainTexture);
}

RAVLEX_DEFINE_CLASS(TavixEngine::TextAsset, "TavixEngine.dll", "TavixEngine", "TextAsset")
{
    using T = TavixEngine::TextAsset;
    b.Parent<TavixEngine::Object>();
    b.Method("get_text", &T::get_text);
}
