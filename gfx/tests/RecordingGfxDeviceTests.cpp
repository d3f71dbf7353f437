// Tests of the recording device: its transcript, frame flag, lost-device answers and present callback.
#include "gfx/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// Drives a RecordingGfxDevice directly and compares the text it records with the expected lines,
// one line for a call in most cases. The device is set up through a RecordingGfxCapabilities
// record, either handed to the constructor or changed later through Capabilities(). State set by
// recorded calls outlives ClearCalls, which some checks rely on. This counter is a namespace
// variable so that the present callback can reach it without a capture.
int gRecordingPresents = 0;
}

TEST(RecordingGfxDevice, RecordsFrameCallsAndTracksInsideFrame)
{
    RecordingGfxDevice device;
    // The counter outlives the test. A repeated run in the same process would otherwise start at 1
    // and fail the check at the end.
    gRecordingPresents = 0;
    device.SetPresentCallback([] { ++gRecordingPresents; });
    std::vector<std::string> observed;
    // Installed before BeginFrame, because a later start would miss calls that are already in the
    // transcript and the two lists would differ.
    device.SetCallObserver([&](const std::string& call) { observed.push_back(call); });

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.SetStereoEye(1);
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrame();
    device.ResetFrameStats();

    // Five calls give six entries, as PresentFrame also records PresentToScreen. The IsInsideFrame
    // queries and the two setters for the callbacks leave no entry.
    const std::vector<std::string> expected = {"BeginFrame",   "SetStereoEye 1",  "EndFrame",
                                               "PresentFrame", "PresentToScreen", "ResetFrameStats"};
    EXPECT_EQ(device.Calls(), expected);
    EXPECT_EQ(observed, expected);
    EXPECT_EQ(gRecordingPresents, 1);
}

TEST(RecordingGfxDevice, LostDeviceRecoversOnlyWhenAllowed)
{
    RecordingGfxCapabilities capabilities;
    capabilities.validState = false;
    capabilities.canRecover = false;
    RecordingGfxDevice device(capabilities);
    EXPECT_FALSE(device.IsValidState());
    // A refused recovery has to leave the device invalid, which the next line checks.
    EXPECT_FALSE(device.HandleInvalidState());
    EXPECT_FALSE(device.IsValidState());
    // Capabilities() reaches the device's own record, so the change counts at once. The local
    // variable was only the starting value.
    device.Capabilities().canRecover = true;
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.IsValidState());
}

TEST(RecordingGfxDevice, AnswersSettableCapabilities)
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererMetal;
    capabilities.presentMode = 0;
    capabilities.gpuSupportError = "too old";
    RecordingGfxDevice device(capabilities);
    // Compares with the number and not the constant, so a changed value of kGfxRendererMetal shows
    // up here.
    EXPECT_EQ(device.GetRenderer(), 16);
    EXPECT_EQ(device.GetPresentMode(), 0);
    EXPECT_EQ(device.GetGPUSupportError(), "too old");
    // Writes through the returned reference to give the reset something to clear. Without it the
    // count could be 0 from the start.
    device.GetFrameStats().drawCalls = 5;
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
}

TEST(RecordingGfxDevice, RendererAndThreadableAreSettable)
{
    for (int32_t renderer : {kGfxRendererGLES20, kGfxRendererGLES30, kGfxRendererMetal})
    {
        for (bool threadable : {false, true})
        {
            // Gives each combination its own number in the failure text: an odd one means
            // threadable, and Metal (16) gives 32 and 33.
            SCOPED_TRACE(renderer * 2 + threadable);
            RecordingGfxCapabilities capabilities;
            capabilities.renderer = renderer;
            capabilities.threadable = threadable;
            RecordingGfxDevice device(capabilities);
            EXPECT_EQ(device.GetRenderer(), renderer);
            EXPECT_EQ(device.IsThreadable(), threadable);
        }
    }
}

TEST(RecordingGfxDevice, RecordsOperationsWithTheirArguments)
{
    RecordingGfxDevice device;
    // Fields left alone here keep their struct defaults, and these show up in the expected texts:
    // the light's position 0 0 0 and spot -1, the last 0 of the fog, and the upload's depth 1 and
    // mips 1. Changing such a default breaks the matching case below.
    GfxLight light;
    light.type = 2;
    light.range = 5;
    GfxFogParams fog;
    fog.mode = 1;
    fog.start = 2;
    fog.end = 10;
    GfxTextureUpload image;
    image.width = 4;
    image.height = 2;
    image.format = 3;
    image.dataSizeBytes = 32;
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1};
    const struct
    {
        const char* expected;
        // A plain function pointer takes only lambdas without captures, so the light, fog, image
        // and ambient values are passed in as arguments. The auto parameters get their types from
        // this signature.
        void (*call)(RecordingGfxDevice&, const GfxLight&, const GfxFogParams&, const GfxTextureUpload&,
                     const float*);
    } cases[] = {
        {"SetWireframe 1", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetWireframe(true); }},
        {"SetSRGBWrite 1", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetSRGBWrite(true); }},
        {"SetInvertWinding 0", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetInvertWinding(false); }},
        {"SetTransformFlags 3 1",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetTransformFlags(3, true); }},
        {"SetFixedLighting 1 0 2",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetFixedLighting(true, false, 2); }},
        {"SetTexture 2 1 0 17 2 0.5",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetTexture(2, 1, 0, GpuTextureId{17}, 2, 0.5f); }},
        {"SetTextureParams 17 2 1 0 4 1",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetTextureParams(GpuTextureId{17}, 2, 1, 0, 4, true); }},
        {"SetTextureName 17 \"ramp\"",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetTextureName(GpuTextureId{17}, "ramp"); }},
        {"SetLight 1 (type 2 pos 0 0 0 range 5 spot -1)",
         [](RecordingGfxDevice& d, auto& l, auto&, auto&, auto) { d.SetLight(1, l); }},
        {"EnableFog (mode 1 2 10 0)", [](RecordingGfxDevice& d, auto&, auto& f, auto&, auto) { d.EnableFog(f); }},
        {"DisableLights 2", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.DisableLights(2); }},
        {"UploadTexture2D 17 2 (4x2x1 format 3 mips 1 bytes 32)",
         [](RecordingGfxDevice& d, auto&, auto&, auto& i, auto) { d.UploadTexture2D(GpuTextureId{17}, 2, i); }},
        {"UploadTextureSubData2D 17 null 0 1 (1 2 3 4) 5 0",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) {
             // The null data pointer is recorded as the word null, and the rectangle is put in
             // brackets as one group.
             d.UploadTextureSubData2D(GpuTextureId{17}, nullptr, 0, 1, GfxRectInt{1, 2, 3, 4}, 5, 0);
         }},
        {"DeleteTexture 17", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.DeleteTexture(GpuTextureId{17}); }},
        {"ImmediateTexCoord 3 1 2 3",
         [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.ImmediateTexCoord(3, 1, 2, 3); }},
        {"ImmediateColor 1 0 0 1", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.ImmediateColor(1, 0, 0, 1); }},
        {"SetAmbient", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto a) { d.SetAmbient(a); }},
        {"BeforeDrawCall", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.BeforeDrawCall(); }},
        {"RecreateResources", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.RecreateResources(); }},
        {"AddBatchStats 10 30 2", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.AddBatchStats(10, 30, 2); }},
        {"ReservedComputeF 1 2 3", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.ReservedComputeF(1, 2, 3); }},
        {"SetStereoEye 1", [](RecordingGfxDevice& d, auto&, auto&, auto&, auto) { d.SetStereoEye(1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // All cases share one device, so the transcript is emptied to make entry 0 the call of
        // this case.
        device.ClearCalls();
        c.call(device, light, fog, image, ambient);
        // An ASSERT, because the next line reads entry 0 and must not run on an empty transcript.
        ASSERT_EQ(device.Calls().size(), 1u);
        EXPECT_EQ(device.Calls()[0], c.expected);
    }
    // State set through the recorded calls answers the queries.
    EXPECT_TRUE(device.GetWireframe());
    // Both values were set by the first two cases. They are still there after many ClearCalls,
    // which drops the text and leaves the state alone.
    EXPECT_TRUE(device.GetSRGBWrite());
}

TEST(RecordingGfxDevice, StateObjectsAreCachedPerDescription)
{
    RecordingGfxDevice device;
    // Equal descriptions must give the same pointer, so state objects can be compared by address.
    // The third request differs in its first field only, 0 in place of 1, and that is enough for a
    // new object.
    const DeviceDepthState* lessWrite = device.CreateDepthState(GfxDepthStateDesc{1, 2});
    EXPECT_EQ(device.CreateDepthState(GfxDepthStateDesc{1, 2}), lessWrite);
    EXPECT_NE(device.CreateDepthState(GfxDepthStateDesc{0, 2}), lessWrite);
    GfxBlendStateDesc additive;
    additive.blendEnable = 1;
    additive.destinationBlend = 1;
    const DeviceBlendState* blend = device.CreateBlendState(additive);
    EXPECT_EQ(device.CreateBlendState(additive), blend);
    EXPECT_NE(device.CreateBlendState(GfxBlendStateDesc{}), blend);
    // The creation is the very first entry, so constructing the device records nothing.
    EXPECT_EQ(device.Calls()[0], "CreateDepthState 1 2");
}

TEST(RecordingGfxDevice, NamesOnlyTranscriptKeepsNamesAndTheObserverStillSeesArguments)
{
    RecordingGfxCapabilities capabilities;
    capabilities.namesOnly = true;
    RecordingGfxDevice device(capabilities);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Moves the matrix away from identity. The transcript must still hold the bare name
    // SetWorldMatrix, with none of the numbers.
    matrix[12] = 3.5f;
    device.SetWorldMatrix(matrix);
    device.SetTransformFlags(3, true);
    device.SetWireframe(true);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetWorldMatrix", "SetTransformFlags", "SetWireframe"}));
    // The state still follows the calls.
    EXPECT_TRUE(device.GetWireframe());

    std::vector<std::string> observed;
    // Set only after the first check, because an observer changes what the transcript keeps, as
    // the last check shows.
    device.SetCallObserver([&](const std::string& call) { observed.push_back(call); });
    device.ClearCalls();
    device.SetTransformFlags(3, true);
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0], "SetTransformFlags 3 1");
    // With an observer in place the transcript takes the full text as well, although namesOnly is
    // still on: both lists hold "SetTransformFlags 3 1".
    EXPECT_EQ(device.Calls(), observed);
}
