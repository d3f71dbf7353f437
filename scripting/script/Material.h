// Material: shaders found by name, property names turned into IDs, materials made from a shader or another
// material with their colour, texture and float properties, and the text of text assets.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Color.h"
#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

struct Texture;

struct Shader : Object {
    Shader() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Shader, Object)

    // Null when no shader has the name (an old built-in name finds the shader that replaced it).
    static Shader* Find(ravlex::String* name);
    // The same name gives the same ID for the whole run; null gives -1.
    static int32_t PropertyToID(ravlex::String* name);
};

// A property the material's shader lacks reads (0, 0, 0, 0), null or false.
struct Material : Object {
    Material() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Material, Object)

    // NullReferenceException for a null or destroyed shader or source.
    void ConstructWithShader(Shader* shader);
    void ConstructCopy(Material* source);

    Color GetColor(int32_t id);
    void SetColorById(int32_t id, Color value);
    Texture* GetTexture(int32_t id);
    void SetTexture(int32_t id, Texture* value);
    void SetFloat(int32_t id, float value);
    bool HasProperty(int32_t id);
    int32_t get_renderQueue();

    Color GetColorByName(ravlex::String* name);
    void SetColorByName(ravlex::String* name, Color value);
    Texture* GetTextureByName(ravlex::String* name);
    void SetTextureByName(ravlex::String* name, Texture* value);
    void SetFloatByName(ravlex::String* name, float value);
    void SetIntByName(ravlex::String* name, int32_t value) { SetFloatByName(name, static_cast<float>(value)); }
    bool HasPropertyByName(ravlex::String* name);

    Color GetMainColor();
    void SetMainColor(Color value);
    Texture* GetMainTexture();
    void SetMainTexture(Texture* value);
};

struct TextAsset : Object {
    TextAsset() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TextAsset, Object)

    // The text up to its first zero byte.
    ravlex::String* get_text();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Shader)
RAVLEX_DECLARE_CLASS(TavixEngine::Material)
RAVLEX_DECLARE_CLASS(TavixEngine::TextAsset)
