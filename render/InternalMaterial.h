// InternalMaterial: the engine's own materials on hidden built-in shaders (halos, flares), made once the shader can
// be found and looked up again by instance ID on each use.
#pragma once

#include "object/Object.h"

class Material;
class Shader;

// The shader of that name through the script mapper, else the built-in resource of that file; null when neither.
Shader* FindInternalShader(const char* shaderName, const char* builtinFile);
// The material remembered in cachedMaterial while it lives; otherwise a new one with the engine's hide flags once
// the shader is found (null until then, so each later use tries again).
Material* GetInternalMaterial(InstanceID& cachedMaterial, const char* shaderName, const char* builtinFile);
