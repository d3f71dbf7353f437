// ProceduralTestSupport: what the procedural texture and material tests share: a recording device that keeps every
// 2D upload, and the texture fixture with the material classes (procedural textures rebind material slots) on it.
#pragma once

#include <memory>
#include <vector>

#include "gfx/RecordingGfxDevice.h"
#include "scripting/TextAsset.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/tests/TextureTestSupport.h"

struct SeenUpload
{
    GpuTextureId texture;
    GfxTextureUpload image;
    std::vector<uint8_t> bytes;
};

// With the fixed-function stages of the OpenGL ES devices, so that materials' shaders are supported.
class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    UploadRecordingDevice() : RecordingGfxDevice(WithStages()) {}
    static RecordingGfxCapabilities WithStages()
    {
        RecordingGfxCapabilities capabilities;
        capabilities.combinerVertexAttribs = 8;
        return capabilities;
    }
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, dimension, image);
        uploads.push_back({texture, image, std::vector<uint8_t>(image.data, image.data + image.dataSizeBytes)});
    }
    std::vector<SeenUpload> uploads;
};

class MaterialTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        for (auto [classID, registration] :
             {std::pair{ClassIDs::TextAsset, &TextAsset::RegisterClass}, std::pair{ClassIDs::Shader, &Shader::RegisterClass},
              std::pair{ClassIDs::ScriptMapper, &ScriptMapper::RegisterClass},
              std::pair{ClassIDs::Material, &Material::RegisterClass}})
            SetCoreClassCallbacks(classID, {registration, nullptr, nullptr, nullptr});
        TextureTest::SetUp();
        recording = std::make_unique<UploadRecordingDevice>();
        SetMainGfxDevice(recording.get());
    }
    void TearDown() override
    {
        TextureTest::TearDown();
        recording.reset();
    }
    std::unique_ptr<UploadRecordingDevice> recording;
};
