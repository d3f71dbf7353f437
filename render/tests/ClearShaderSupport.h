// ClearShaderSupport: the built-in clear shader as the render tests give it: a Shader of a text the test chooses,
// which the built-in asset registry hands out under the clear shader's name and which is loaded on first use, as
// the persistent manager loads it from the built-in resource file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/ClassRegistry.h"
#include "object/PersistentObjectLoader.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "scripting/TextAsset.h"
#include "shaders/Shader.h"

class TestClearShaderSource
{
public:
    // Before the class registration: the shader class and its base.
    static void HandOverShaderClasses()
    {
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
    }
    static void ForgetShaderClasses()
    {
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader})
            SetCoreClassCallbacks(classID, {});
    }

    // After the class registration: the registry lists its assets under test instance IDs, and the clear shader's
    // is loaded from the text given to SetText (none until then).
    static void Install()
    {
        Text().clear();
        BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
        ASSERT_NE(registry, nullptr);
        registry->Initialize(&InstanceIDOfLocalID);
        ClearShaderID() = 0;
        for (const BuiltinAssetEntry& entry : registry->GetEntries())
            if (strcmp(entry.name, "Internal-Clear.shader") == 0 && entry.classID == ClassIDs::Shader)
                ClearShaderID() = entry.instanceID;
        ASSERT_NE(ClearShaderID(), 0);
        PersistentObjectLoader loader;
        loader.loadObject = &Load;
        SetPersistentObjectLoader(loader);
    }
    static void Uninstall() { SetPersistentObjectLoader({}); }

    // The text the clear shader is loaded from at its first use.
    static void SetText(const std::string& text) { Text() = text; }

private:
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static InstanceID& ClearShaderID()
    {
        static InstanceID instanceID = 0;
        return instanceID;
    }
    static InstanceID InstanceIDOfLocalID(const std::string&, int32_t localID) { return 2 * localID; }
    static Object* Load(InstanceID instanceID)
    {
        if (instanceID != ClearShaderID() || Text().empty())
            return nullptr;
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, instanceID, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptTextDirect(Text());
        shader->OnAfterLoadThreaded();
        shader->OnAfterLoad(0);
        return shader;
    }
};
