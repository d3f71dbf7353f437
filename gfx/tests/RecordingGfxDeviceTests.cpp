// Tests of the recording device: its transcript, frame flag, lost-device answers and present callback.
#include "gfx/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
int gRecordingPresents = 0;
}

TEST(RecordingGfxDevice, RecordsFrameCallsAndTracksInsideFrame)
{
    RecordingGfxDevice device;
    gRecordingPresents = 0;
    device.SetPresentCallback([] { ++gRecordingPresents; });
    std::vector<std::string> observed;
    device.SetCallObserver([&](const std::string& call) { observed.push_back(call); });

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.SetStereoEye(1);
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrame();
    device.ResetFrameStats();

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
    EXPECT_FALSE(device.HandleInvalidState());
    EXPECT_FALSE(device.IsValidState());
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
    EXPECT_EQ(device.GetRenderer(), 16);
    EXPECT_EQ(device.GetPresentMode(), 0);
    EXPECT_EQ(device.GetGPUSupportError(), "too old");
    device.GetFrameStats().drawCalls = 5;
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
}
