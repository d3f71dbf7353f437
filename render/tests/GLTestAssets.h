// GLTestAssets: what the pixel tests take from outside the test: the built-in shader texts of builtin/shaders (and
// materials of them), and material texture references resolved to texture objects as the player's lookup does.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "object/Object.h"
#include "object/PPtr.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/SlotTexture.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture.h"

inline std::string ReadBuiltinShaderText(const std::string& file)
{
    std::ifstream stream(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline SlotTexture* FindSlotTextureObject(int32_t instanceID)
{
    Object* object = CheckReferencedClass(ResolveObjectRef(instanceID), ClassIDs::Texture);
    return object != nullptr ? static_cast<Texture*>(object) : nullptr;
}

// A material of a new shader object holding the built-in text; null when the text does not load (its log lines in
// outLog).
inline Material* NewMaterialWithBuiltinShader(const std::string& file, std::string& outLog)
{
    auto* shader =
        static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture capture;
    const bool loaded = shader->SetScriptText(ReadBuiltinShaderText(file), false);
    outLog = capture.All();
    return loaded ? Material::CreateWithShader(shader, 0) : nullptr;
}
