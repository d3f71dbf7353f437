// GUIOnGLESFixture: the GUI dispatcher's script scene drawing on the OpenGL ES 3.0 device, into a square back buffer
// that is also the screen and the GUI's window, with the built-in resources (the GUI's clip shaders and the skins'
// images) read from the built resource file as the player maps it.
#pragma once

#include "player/tests/script/GUIDispatcherScriptFixture.h"

#include "core/ColorRGBA.h"
#include "core/InitCleanupRegistrar.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "render/CameraRegistry.h"
#include "render/tests/GLTestAssets.h"
#include "shaders/SlotTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

class GUIOnGLESTest : public GUIDispatcherScriptTest
{
protected:
    // Even, so that centring rounds; not a power of two, so that a flipped row shows.
    static constexpr int32_t kSize = 500;

    void SetUp() override
    {
        // The engine's start-up steps, which the script scene does not run, bring the shader run time (its
        // property names) and the built-in asset registry; they come before anything names a property.
        if (GetBuiltinAssetRegistry() == nullptr)
        {
            RunRegisteredInitializers();
            ranInitializers = true;
        }
        GUIDispatcherScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(target.Create(kGLESDeviceCases[1], kSize));
        // The scene's test font came before the device: its glyph texture lives on the recording device. A new one
        // made now uploads to this device.
        SetDefaultGUIFont(nullptr);
        DeleteObjectNow(font);
        font = static_cast<Font*>(Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        TextTestFont::Fill(*font);
        SetDefaultGUIFont(font);
        gui_dispatcher_test::gScreenWidth = kSize;
        gui_dispatcher_test::gScreenHeight = kSize;
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize)));
        if (PersistentManager::GetGlobal() == nullptr)
        {
            CreatePersistentManager();
            ownsPersistence = true;
        }
        PersistentManager::GetGlobal()->SetPathRemap("library/tavix default resources", TAVIX_DEFAULT_RESOURCES);
        InitializeBuiltinResources();
        // Materials find the textures set on them as the player's registration lets them.
        SetSlotTextureLookup(&FindSlotTextureObject);
    }

    void TearDown() override
    {
        // What the device holds goes while it is there: textures, fonts, materials and shaders, loaded or made.
        std::vector<InstanceID> ids;
        for (int32_t classID : {ClassIDs::Material, ClassIDs::Font, ClassIDs::Texture, ClassIDs::Shader})
        {
            std::vector<Object*> live;
            FindObjectsOfClass(classID, &live, false);
            for (Object* object : live)
                ids.push_back(object->GetInstanceID());
        }
        for (InstanceID id : ids)
            if (Object* object = FindLoadedObject(id))
            {
                if (object->IsPersistent())
                    UnloadObjectNow(object);
                else
                    DeleteObjectNow(object);
            }
        font = nullptr;
        SetSlotTextureLookup(nullptr);
        target.Destroy();
        // The scene's own tear-down frees into the recording device again.
        SetMainGfxDevice(device.get());
        if (ownsPersistence)
            DestroyPersistentManager();
        GUIDispatcherScriptTest::TearDown();
        if (ranInitializers)
            RunRegisteredCleanups();
    }

    // The back buffer cleared to the colour, one drawing pass through the dispatcher, then read back.
    std::vector<uint8_t> RepaintAndRead(const float clear[4])
    {
        target.Device().Clear(kGfxClearAll, clear, 1.0f, 0);
        Repaint();
        std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
        EXPECT_TRUE(target.Device().ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }

    // The pixel at GUI position (x, y), y counted down from the top; the read-back rows go up from the bottom.
    static std::array<int, 4> Pixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        const size_t at = (static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    GLESTestTarget target;
    bool ownsPersistence = false;
    bool ranInitializers = false;
};
