// The graphics worker on the OpenGL ES devices: the device made through the factory, its context moved to the
// worker's thread and handed over to the test's thread and back, and a frame replayed from the stream reads back
// the same pixels as the same frame drawn directly.
#include "gfx/threaded/GfxDeviceWorker.h"

#include "core/CommandStreamBuffer.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "gfx/threaded/tests/GfxWorkerTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kSide = 16;
// Colours whose bytes are exact: k / 255.
const float kBackground[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f};
const float kPatch[4] = {1.0f, 204 / 255.0f, 0.0f, 1.0f};
// Off-centre and not square, so a mirrored or transposed read-back differs.
const GfxRectInt kPatchRect{2, 3, 5, 4};

std::vector<uint8_t> ExpectedPixels()
{
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y)
    {
        for (int32_t x = 0; x < kSide; ++x)
        {
            const bool inPatch = x >= kPatchRect.x && x < kPatchRect.x + kPatchRect.width && y >= kPatchRect.y &&
                                 y < kPatchRect.y + kPatchRect.height;
            const float* color = inPatch ? kPatch : kBackground;
            for (int32_t c = 0; c < 4; ++c)
                pixels[(y * kSide + x) * 4 + c] = static_cast<uint8_t>(color[c] * 255.0f + 0.5f);
        }
    }
    return pixels;
}

// The context the device calls make current on whichever thread asks.
std::shared_ptr<eagl::EAGLContext> gContext;
void MakeTestContextCurrent()
{
    eagl::EAGLContext::SetCurrentContext(gContext);
}
void ClearTestContext()
{
    eagl::EAGLContext::SetCurrentContext(nullptr);
}

using Record = WorkerTestRecord;

void Write(GfxCommandStream& stream, int32_t id, std::initializer_list<GfxCommandValue> values)
{
    WriteCommand(stream, id, values);
}

// Neutral state: no depth test or write, no culling, no blending.
void SetNeutralState(GfxDevice& device)
{
    device.SetDepthState(device.CreateDepthState(GfxDepthStateDesc{0, 0}));
    device.SetRasterState(device.CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    device.SetBlendState(device.CreateBlendState(GfxBlendStateDesc{}), 0.0f);
}

class GfxDeviceWorkerGLES : public testing::TestWithParam<GLESDeviceCase>
{
};

TEST_P(GfxDeviceWorkerGLES, AReplayedFrameReadsBackTheDirectFramesPixels)
{
    const GLESDeviceCase& deviceCase = GetParam();
    const std::vector<uint8_t> expected = ExpectedPixels();

    std::vector<uint8_t> direct(kSide * kSide * 4, 0);
    {
        GLESTestTarget target;
        ASSERT_TRUE(target.Create(deviceCase, kSide));
        GfxDeviceGLES& device = target.Device();
        device.Clear(kGfxClearColor, kBackground, 1.0f, 0);
        device.SetScissorRect(kPatchRect);
        device.Clear(kGfxClearColor, kPatch, 1.0f, 0);
        device.DisableScissor();
        ASSERT_TRUE(device.ReadbackPixels(GfxRectInt{0, 0, kSide, kSide}, direct.data()));
        target.Destroy();
    }
    EXPECT_EQ(direct, expected);

    // The worker's device comes from the factory, with the context current on the test's thread first.
    RegisterGLESDevices();
    gContext = eagl::EAGLContext::Create(deviceCase.api);
    ASSERT_NE(gContext, nullptr);
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(gContext));
    const GLESContextCalls previousCalls = GetGLESContextCalls();
    GLESContextCalls calls;
    calls.makeMainContextCurrent = &MakeTestContextCurrent;
    calls.clearCurrentContext = &ClearTestContext;
    SetGLESContextCalls(calls);

    CommandStreamBuffer ring;
    GfxCommandStream::CreateRing(ring, 0);
    GfxCommandStream writer(ring);
    std::vector<uint8_t> replayed(kSide * kSide * 4, 0);
    {
        auto worker = std::make_unique<GfxDeviceWorker>(4, &ring);
        GfxDevice* device = nullptr;
        {
            LogCapture quiet;
            device = worker->Startup(deviceCase.renderer, true, 0);
        }
        ASSERT_NE(device, nullptr);
        SetMainGfxDevice(device);
        // Startup gave the context up on this thread for the worker's.
        EXPECT_EQ(eagl::EAGLContext::CurrentContext(), nullptr);
        WriteCommandAndWait(writer, *worker, GfxCmd_FinishRendering);
        EXPECT_TRUE(worker->OwnsContext());

        // The back buffer is made here, with the context handed over to this thread and then back.
        WriteCommandAndWait(writer, *worker, GfxCmd_ReleaseContext);
        EXPECT_FALSE(worker->OwnsContext());
        MakeTestContextCurrent();
        EXPECT_EQ(eagl::EAGLContext::CurrentContext(), gContext.get());
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        ASSERT_TRUE(MakeTestBackBuffer(deviceCase.renderer, kSide, color, depth));
        device->BeginFrame();
        SetNeutralState(*device);
        ClearTestContext();
        WriteCommandAndWait(writer, *worker, GfxCmd_AcquireContext);
        EXPECT_TRUE(worker->OwnsContext());

        // All colour records null: the back buffer's surfaces.
        Write(writer, GfxCmd_SetRenderTargets, {Record().Pad(40).Put(1).Put(0).Put(-1).Pad(4).Value()});
        Write(writer, GfxCmd_SetViewport, {Record().Put(GfxRectInt{0, 0, kSide, kSide}).Value()});
        Write(writer, GfxCmd_Clear, {ClearRecord(kGfxClearColor, kBackground, 1.0f, 0).Value()});
        Write(writer, GfxCmd_SetScissorRect, {Record().Put(kPatchRect).Value()});
        Write(writer, GfxCmd_Clear, {ClearRecord(kGfxClearColor, kPatch, 1.0f, 0).Value()});
        Write(writer, GfxCmd_DisableScissor, {});
        uint8_t reply = 0;
        WriteCommandAndWait(writer, *worker, GfxCmd_ReadPixels,
                     {Record().Put(0).Put(0).Put(kSide).Put(kSide).Pointer(replayed.data()).Pointer(&reply).Value()});
        EXPECT_EQ(reply, 1);

        // The context comes back here for the clean-up; the worker is told to quit first.
        WriteCommandAndWait(writer, *worker, GfxCmd_ReleaseContext);
        MakeTestContextCurrent();
        DestroyTestBackBuffer(deviceCase.renderer, color, depth);
        WriteCommandAndWait(writer, *worker, GfxCmd_Quit);
        SetMainGfxDevice(nullptr);
        worker.reset();
        EXPECT_EQ(GetRealGfxDevice(), nullptr);
    }
    SetGLESContextCalls(previousCalls);
    ClearTestContext();
    gContext.reset();

    EXPECT_EQ(replayed, direct);
    EXPECT_EQ(replayed, expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, GfxDeviceWorkerGLES, testing::ValuesIn(kGLESDeviceCases),
                         [](const testing::TestParamInfo<GLESDeviceCase>& info) { return info.param.name; });
}
