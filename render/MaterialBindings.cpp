// MaterialBindings: the engine's implementations of the internal calls of TavixEngine.Shader and Material.
#include "render/RenderScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/MaterialBindings.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/Texture.h"

#include "object/ClassRegistry.h"

#include <string>

namespace {

// Resolves the wrapper first, then checks the class, so a live object of the wrong class raises
// the same error as a missing one. The static_cast checks nothing itself: it relies on the raise
// not returning.
template <class T>
T& ScriptingObjectToClassOrThrow(ravlex::Object* self, int32_t classID)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    if (!IsDerivedFrom(object.GetClassID(), classID))
        RaiseNullReferenceForMissingObject(self);
    return static_cast<T&>(object);
}

Material& ScriptingObjectToMaterialOrThrow(ravlex::Object* self)
{
    return ScriptingObjectToClassOrThrow<Material>(self, ClassIDs::Material);
}

// Null for null, a destroyed texture, or an object that is not a texture.
Texture* ScriptingObjectToTexture(ravlex::Object* value)
{
    // Unlike the OrThrow helpers above, this one reports failure as null, which lets a caller
    // treat null as a valid value.
    Object* object = ScriptingObjectToObject(value);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Texture) ? static_cast<Texture*>(object)
                                                                                       : nullptr;
}

} // namespace

namespace MaterialBindings {

// A null name is looked up as an empty string instead of raising, and both a missing mapper and an
// unknown shader come back as null.
ravlex::Object* Shader_Find(ravlex::String* name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
        return nullptr;
    Shader* shader = mapper->FindShader(name != nullptr ? ScriptingStringToUTF8(name) : std::string());
    return shader != nullptr ? GetOrCreateScriptingObject(shader) : nullptr;
}

// The returned index is the id the Material calls below take: they rebuild the property name from
// it with FastPropertyName(id). A null name gives -1.
int32_t Shader_PropertyToID(ravlex::String* name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName property;
    property.Init(ScriptingStringToUTF8(name).c_str());
    return property.index;
}

void Material_INTERNAL_CALL_SetColor(ravlex::Object* self, int32_t id, TavixEngine::Color* value)
{
    // The scripting and engine colours are separate types, so the four components are copied by
    // name here and back again in Material_GetColor.
    ScriptingObjectToMaterialOrThrow(self).SetColor(FastPropertyName(id),
                                                    ColorRGBAf{value->r, value->g, value->b, value->a});
}

TavixEngine::Color Material_GetColor(ravlex::Object* self, int32_t id)
{
    const ColorRGBAf color = ScriptingObjectToMaterialOrThrow(self).GetColor(FastPropertyName(id));
    return TavixEngine::Color{color.r, color.g, color.b, color.a};
}

void Material_SetTexture(ravlex::Object* self, int32_t id, ravlex::Object* value)
{
    // The material is resolved first, so a missing one raises before the value is looked at. A
    // null, destroyed or non-texture value then sets a null reference instead of raising.
    Material& material = ScriptingObjectToMaterialOrThrow(self);
    material.SetTexture(FastPropertyName(id), PPtr<Texture>(ScriptingObjectToTexture(value)));
}

ravlex::Object* Material_GetTexture(ravlex::Object* self, int32_t id)
{
    // The material holds a reference, not a pointer. If it no longer resolves to a texture, the
    // script receives null.
    Texture* texture = ScriptingObjectToMaterialOrThrow(self).GetTexture(FastPropertyName(id)).Resolve();
    return texture != nullptr ? GetOrCreateScriptingObject(texture) : nullptr;
}

void Material_SetFloat(ravlex::Object* self, int32_t id, float value)
{
    ScriptingObjectToMaterialOrThrow(self).SetFloat(FastPropertyName(id), value);
}

bool Material_HasProperty(ravlex::Object* self, int32_t id)
{
    return ScriptingObjectToMaterialOrThrow(self).HasProperty(FastPropertyName(id));
}

int32_t Material_get_renderQueue(ravlex::Object* self)
{
    return ScriptingObjectToMaterialOrThrow(self).GetActualRenderQueue();
}

void Material_Internal_CreateWithShader(ravlex::Object* self, ravlex::Object* shader)
{
    // Checked before anything is created, so a wrapper that already has its object cannot be bound
    // to a second one.
    RaiseIfScriptingObjectConstructed(self);
    // A missing shader raises here, while there is still no new material to clean up.
    Shader& source = ScriptingObjectToClassOrThrow<Shader>(shader, ClassIDs::Shader);
    // If creation fails, self stays unbound and no error is raised at this point.
    if (Material* material = Material::CreateWithShader(&source, 0))
        BindScriptingObject(self, material);
}

void Material_Internal_CreateWithMaterial(ravlex::Object* self, ravlex::Object* source)
{
    RaiseIfScriptingObjectConstructed(self);
    // The source must resolve to a live material before the copy is made; self is bound to the
    // copy and not to the source.
    Material& original = ScriptingObjectToMaterialOrThrow(source);
    if (Material* material = Material::CreateCopy(original, 0))
        BindScriptingObject(self, material);
}

} // namespace MaterialBindings

// Generates RegisterMaterialBindings from the TAVIX_MATERIAL_CALLS list, which
// RegisterRenderScriptBindings calls below. A function added to the namespace above needs its
// entry in that list to be reachable from scripts.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_MATERIAL_CALLS, MaterialBindings, RegisterMaterialBindings)

void RegisterRenderScriptBindings()
{
    RegisterMeshBindings();
    RegisterTextureBindings();
    RegisterSpriteBindings();
    RegisterMaterialBindings();
    RegisterCameraBindings();
    RegisterRendererBindings();
    RegisterLightBindings();
}
