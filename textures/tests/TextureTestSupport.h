// The fixture of the texture tests: the object system with the texture classes and a recording device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/MessageDispatch.h"
#include "core/ThreadID.h"
#include "textures/SparseTexture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

// Brings up the object system, registers and initialises the classes, then installs a recording
// device as the main one, so that tests can read the device calls of texture code back as text
// through CallsNamed. TearDown goes the other way: live objects first, then the device, then the
// classes and the object system. A derived fixture calls this SetUp before it creates objects and
// this TearDown last.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        RecordMainThread();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        GetGraphicsCaps().npotTextureSupport = 2;
        HandOverTextureClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        device = std::make_unique<RecordingGfxDevice>();
        SetMainGfxDevice(device.get());
        Texture::SetAnisotropicMode(kAnisotropicEnable, true);
        Texture::SetTextureQualityLimit(0, false);
    }
    void TearDown() override
    {
        // Tests may leave objects behind, so whatever is still live is collected first and deleted
        // while the device is still installed.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        Texture::SetAnisotropicMode(kAnisotropicEnable, true);
        Texture::SetTextureQualityLimit(0, false);
        // The main device is set from a raw pointer to the object owned here, so it is cleared
        // before that object is destroyed.
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        CleanupObjectSystem();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
    }

    static Texture2D* NewTexture2D()
    {
        return static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }
    static SparseTexture* NewSparseTexture()
    {
        return static_cast<SparseTexture*>(
            Object::CreateFromClassID(ClassIDs::SparseTexture, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // The recorded calls whose text starts with the name.
    std::vector<std::string> CallsNamed(const std::string& name) const
    {
        std::vector<std::string> found;
        // This matches a prefix, not a whole word: "UploadTexture2D 1" also finds a call on
        // texture 12, so end an ID with a space to get one texture's calls.
        for (const std::string& call : device->Calls())
            if (call.rfind(name, 0) == 0)
                found.push_back(call);
        return found;
    }

    std::unique_ptr<RecordingGfxDevice> device;
};
