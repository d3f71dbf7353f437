// MetalTestFixture: a Metal device over a fresh recording kit device, with the shell's services played by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderSurface.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/Texture.h"
#include "tests/support/LogCapture.h"

// Property names for tests: built-in names get their tagged values, the others the next index.
inline int32_t InternMetalTestName(const char* name)
{
    // A built-in tag carries high bits, such as 0x4000000A for a vector, so it can't meet the
    // small indices counted up from 0 for the other names.
    uint32_t tagged = 0;
    if (FindBuiltinParamTag(name, tagged))
        return static_cast<int32_t>(tagged);
    // The map lives as long as the process, so a name keeps its index from one test to the next,
    // and a test can't expect its first new name to get 0.
    static std::map<std::string, int32_t> names;
    // The size is read before the insertion, so the first new name gets 0 and the second 1. For a
    // known name emplace changes nothing and returns the entry it already has.
    return names.emplace(name, static_cast<int32_t>(names.size())).first->second;
}

class MetalDeviceTest : public testing::Test
{
protected:
    // The service lambdas in SetUp capture nothing, so the state they hand out or count in has to
    // be static.
    static inline std::shared_ptr<mtlkit::MTLDevice> s_Kit;
    static inline std::shared_ptr<mtlkit::MTLCommandQueue> s_Queue;
    static inline int s_StartFrameCalls = 0;
    static inline std::vector<uint32_t> s_QuadClears; // flags of each quad clear

    void SetUp() override
    {
        // The settings are global to the kit, so they are made before the device is asked for, and
        // TearDown puts the defaults back.
        mtlkit::MetalKitSettings settings;
        settings.frameworkPresent = true;
        mtlkit::ConfigureMetalKit(settings);
        s_Kit = mtlkit::MTLCreateSystemDefaultDevice();
        ASSERT_NE(s_Kit, nullptr);
        s_Queue = s_Kit->newCommandQueue();
        // Static members outlive a test, so the records of the previous one are dropped here.
        s_StartFrameCalls = 0;
        s_QuadClears.clear();
        MetalShellServices services;
        services.setupMainDisplayRendering = [](int32_t& width, int32_t& height) { width = 64, height = 32; };
        services.metalDevice = [] { return s_Kit; };
        services.metalBundle = [] { return mtlkit::FrameworkBundle::bundleWithPath(mtlkit::kMetalFrameworkPath); };
        services.commandQueue = [] { return s_Queue; };
        services.startFrameRendering = [] { ++s_StartFrameCalls; };
        // Services, quad clear and capability defaults are set before the device is created, so
        // whatever creation asks of them gets the test's answers.
        SetMetalShellServices(services);
        // This quad clear draws nothing. It notes the flags, so a clear that goes through it shows
        // in s_QuadClears and not in any pixel.
        SetMetalQuadClear([](uint32_t flags, const float*) { s_QuadClears.push_back(flags); });
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        device.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal()));
        ASSERT_NE(device, nullptr);
        // The main device is a plain pointer to what the unique_ptr owns, which is why TearDown
        // clears it before the device is destroyed.
        SetMainGfxDevice(device.get());
    }

    void TearDown() override
    {
        SetMainGfxDevice(nullptr);
        // The device's last buffer may still run on the queue's worker.
        if (std::shared_ptr<mtlkit::MTLCommandBuffer> buffer = device->TakeFrameCommandBuffer())
            if (buffer->commit())
                buffer->waitUntilCompleted();
        // The device goes first, then the services, queue and kit it was using.
        device.reset();
        SetMetalShellServices(MetalShellServices{});
        SetMetalQuadClear(nullptr);
        s_Queue.reset();
        s_Kit.reset();
        mtlkit::ConfigureMetalKit(mtlkit::MetalKitSettings{});
    }

    RenderSurfaceMetal* ColorSurface(int32_t width, int32_t height, int32_t samples = 1, uint32_t flags = 0)
    {
        // The arguments after the samples are dimension 2 and render-texture format 0, which
        // stores BGRA8, so Pixel returns blue first for these surfaces.
        return static_cast<RenderSurfaceMetal*>(
            device->CreateRenderColorSurface(GpuTextureId{0}, width, height, samples, 2, 0, flags));
    }
    RenderSurfaceMetal* DepthSurface(int32_t width, int32_t height, int32_t samples = 1)
    {
        return static_cast<RenderSurfaceMetal*>(
            device->CreateRenderDepthSurface(GpuTextureId{0}, width, height, samples, 2, 2, 0));
    }
    void Destroy(RenderSurfaceMetal*& surface)
    {
        // The caller's pointer is nulled here whatever the device does with this copy, so a
        // surface the device declines to destroy, such as a back buffer, would be lost to the
        // caller.
        RenderSurfaceBase* base = surface;
        device->DestroyRenderSurface(base);
        surface = nullptr;
    }
    void Target(RenderSurfaceMetal* color, RenderSurfaceMetal* depth)
    {
        RenderSurfaceBase* colors[1] = {color};
        device->SetRenderTargets(1, colors, depth, 0, 0);
    }

    // Ends the pass and runs the frame's work, so texture bytes show what it did.
    void RunFrameWork()
    {
        // Metal needs the open encoder ended before its command buffer is committed. The wait then
        // matters because the work runs on the queue's worker, and texture bytes read earlier
        // could still be the old ones.
        device->EndRenderPass();
        std::shared_ptr<mtlkit::MTLCommandBuffer> buffer = device->TakeFrameCommandBuffer();
        ASSERT_NE(buffer, nullptr);
        ASSERT_TRUE(buffer->commit());
        ASSERT_TRUE(buffer->waitUntilCompleted());
    }

    // A 1 x 1 RGBA32 texture of the pixel's bytes.
    void UploadPixel(GpuTextureId id, const uint8_t pixel[4], int32_t colorSpace = 0, int32_t format = 4)
    {
        GfxTextureUpload upload;
        upload.data = pixel;
        // The size stays 4 whatever the format, so an Alpha8 upload through here brings more bytes
        // than its single pixel needs.
        upload.dataSizeBytes = 4;
        upload.width = upload.height = 1;
        upload.format = format;
        upload.colorSpace = colorSpace;
        device->UploadTexture2D(id, 2, upload);
    }

    // One triangle of positions through the dynamic buffer, drawn with the bindings.
    void DrawPositionTriangle(const VertexChannelBindings& bindings)
    {
        DynamicVBO* dynamic = device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Three vertices and three indices are asked for, filled, and released with the same
        // counts before the draw. The vertices are tightly packed: 9 floats make 36 bytes.
        ASSERT_TRUE(dynamic->GetChunk(1, 3, 3, kDynamicTriangles, &vertices, &indices));
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t triangle[3] = {0, 1, 2};
        std::memcpy(vertices, positions, sizeof(positions));
        std::memcpy(indices, triangle, sizeof(triangle));
        dynamic->ReleaseChunk(3, 3);
        dynamic->DrawChunk(bindings);
    }

    std::vector<std::string> Passes() const { return s_Kit->transcript().LinesContaining("renderCommandEncoderWithDescriptor:"); }
    std::vector<std::string> Lines(const char* text) const { return s_Kit->transcript().LinesContaining(text); }

    static std::vector<uint8_t> Pixel(const mtlkit::MTLTexture& texture, uint32_t x, uint32_t y)
    {
        std::vector<uint8_t> bytes(4);
        // The row length of 4 fits one pixel of a four-byte format, read from level 0. The bytes
        // come in the texture's own channel order, and rendered content is there only once
        // RunFrameWork has finished.
        EXPECT_TRUE(texture.getBytes(bytes.data(), 4, mtlkit::MTLRegionMake2D(x, y, 1, 1), 0));
        return bytes;
    }

    std::unique_ptr<GfxDeviceMetal> device;
};

// A device in its first frame drawing into a 16 x 8 colour target, whose draw records keep their constant areas.
class MetalConstantAreaTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        // The interner is in place before the device exists and is removed after the device is
        // gone, so names can be looked up during its whole life.
        SetPropertyNameInterner(&InternMetalTestName);
        MetalDeviceTest::SetUp();
        positionOnly.Bind(kShaderChannelVertex, 1);
        // The kit is created by the base SetUp, so this has to follow it, and it has to come
        // before the first draw whose areas a test wants to read.
        s_Kit->SetKeepsConstantAreas(true);
        device->BeginFrame();
        color = ColorSurface(16, 8);
        Target(color, nullptr);
    }

    void TearDown() override
    {
        // The surface is handed back while the device that made it still exists.
        Destroy(color);
        MetalDeviceTest::TearDown();
        SetPropertyNameInterner(nullptr);
    }

    void DrawTriangle() { DrawPositionTriangle(positionOnly); }

    VertexChannelBindings positionOnly;
    RenderSurfaceMetal* color = nullptr;
};
