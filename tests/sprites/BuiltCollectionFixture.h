// BuiltCollectionFixture: the sprite scene with the shader the run-time collection builder asks for, under its
// registry name, and helpers for textures, counts of live objects and the exception a call raises.
#pragma once

#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"

#include "scripting/script/Texture.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"

#include "object/ManagerContext.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"

#include <functional>
#include <string>

class BuiltCollectionTest : public SpriteSceneTest
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = SpriteSceneTest::HandOverExtraClasses();
        classes.push_back(ClassIDs::ScriptMapper);
        return classes;
    }

    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        mapper = static_cast<ScriptMapper*>(
            Object::CreateFromClassID(ClassIDs::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kScriptMapperSlot, mapper);
        Shadekiln::InitializeRunTime();
        device->Capabilities().programs = RecordingGfxCapabilities::Programs::kSupported;
        shader = static_cast<::Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        {
            LogCapture quiet;
            EXPECT_TRUE(shader->SetScriptText(std::string("Shader \"") + game::names::BuiltCollectionShaderName +
                                      "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
                                      "\"!!GLES\nvoid main() {}\n\" } } } } }",
                                  false))
                << quiet.All();
        }
        mapper->GetShaders().Add(PPtr<::Shader>(shader), game::names::BuiltCollectionShaderName);
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
        // The shader run time stays up for the process: script code keeps the property IDs it looked up once,
        // and a restarted run time would hand out new ones.
        SpriteSceneTest::TearDown();
    }

    static TavixEngine::Texture2D* NewTexture(int32_t width, int32_t height, const char* name = "atlas")
    {
        auto* texture = ravlex::New<TavixEngine::Texture2D>();
        texture->ConstructWithSize(width, height);
        texture->set_name(Text(name));
        return texture;
    }

    static int32_t LiveCount(int32_t classID) { return FindObjectsOfClass(classID, nullptr, false); }

    // "Class: message" of the script exception the call raised, "nothing" when it raised none.
    static std::string Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const ravlex::ScriptException& raised)
        {
            return raised.Get()->GetClass()->name + ": " +
                   (raised.Get()->m_message != nullptr ? ravlex::StringToUtf8(raised.Get()->m_message) : "");
        }
        return "nothing";
    }

    static TavixEngine::Rect Region(float x, float y, float width, float height)
    {
        TavixEngine::Rect rect;
        rect.m_XMin = x;
        rect.m_YMin = y;
        rect.m_Width = width;
        rect.m_Height = height;
        return rect;
    }

    ScriptMapper* mapper = nullptr;
    ::Shader* shader = nullptr;
};
