// InternalMaterial: the engine's own materials on hidden built-in shaders (halos, flares), made once the shader can
// be found and looked up again by instance ID on each use.
#include "render/InternalMaterial.h"

#include "object/ClassIDs.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"

Shader* FindInternalShader(const char* shaderName, const char* builtinFile)
{
    if (const ScriptMapper* mapper = GetScriptMapper())
        if (Shader* shader = mapper->FindShader(shaderName))
            return shader;
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* found = registry != nullptr ? registry->Find(ClassIDs::Shader, builtinFile) : nullptr;
    return found != nullptr && found->GetClassID() == ClassIDs::Shader ? static_cast<Shader*>(found) : nullptr;
}

Material* GetInternalMaterial(InstanceID& cachedMaterial, const char* shaderName, const char* builtinFile)
{
    if (Object* object = FindLoadedObject(cachedMaterial); object != nullptr && object->GetClassID() == ClassIDs::Material)
        return static_cast<Material*>(object);
    cachedMaterial = 0;
    Shader* shader = FindInternalShader(shaderName, builtinFile);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateWithShader(shader, Material::kEngineMaterialHideFlags);
    cachedMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
