// Tests of the device selection: API to renderer mapping, the factory and the main-device pointer.
#include "gfx/GfxDeviceSelection.h"

#include "gfx/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// Each call makes a new device on the heap, which belongs to whoever asked for it; the tests here
// delete it themselves.
GfxDevice* CreateRecordingGLES30()
{
    RecordingGfxCapabilities capabilities;
    capabilities.renderer = kGfxRendererGLES30;
    return new RecordingGfxDevice(capabilities);
}
}

// Just the APIs 2, 3 and 4 have renderers of their own; the values on either side of them,
// including a negative one, give 4.
TEST(GfxDeviceSelection, RenderingAPIMapsToRendererCode)
{
    const struct
    {
        int32_t api;
        int32_t renderer;
    } cases[] = {{2, 8}, {3, 11}, {4, 16}, {0, 4}, {5, 4}, {-1, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.api);
        EXPECT_EQ(RenderingAPIToRenderer(c.api), c.renderer);
    }
}

// Registering a back end for another renderer must not help an unknown API: nothing falls back to
// whichever creator happens to be present.
TEST(GfxDeviceSelection, UnknownAPIGivesNoDevice)
{
    SetGfxDeviceCreator(kGfxRendererGLES30, &CreateRecordingGLES30);
    EXPECT_FALSE(SelectGfxDeviceAndCreate(0));
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_FALSE(SelectGfxDeviceAndCreate(5));
    EXPECT_EQ(GetMainGfxDeviceNoCheck(), nullptr);
    // A known API without a registered back end makes none either.
    EXPECT_FALSE(SelectGfxDeviceAndCreate(2));
    // Creators are kept globally, so each test takes its own out again before the next one runs.
    SetGfxDeviceCreator(kGfxRendererGLES30, nullptr);
}

TEST(GfxDeviceSelection, RegisteredBackEndBecomesMainAndRealDevice)
{
    SetGfxDeviceCreator(kGfxRendererGLES30, &CreateRecordingGLES30);
    ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
    ASSERT_TRUE(IsGfxDevicePresent());
    EXPECT_EQ(GetMainGfxDevice().GetRenderer(), 11);
    EXPECT_EQ(GetRealGfxDevice(), GetMainGfxDeviceNoCheck());
    // Deleting the device doesn't clear the main pointer, so it is reset right after and doesn't
    // go on pointing at freed memory.
    delete GetMainGfxDeviceNoCheck();
    SetMainGfxDevice(nullptr);
    SetGfxDeviceCreator(kGfxRendererGLES30, nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
}

// The result is 4, plus 1 when the session is interactive and there are at least two CPUs. Two
// CPUs give 5, while one CPU, or eight without a session, give 4.
TEST(GfxDeviceSelection, FlagsAskForThreadingOnlyWithCPUsToSpareInAnInteractiveSession)
{
    const struct
    {
        int32_t cpus;
        bool interactive;
        uint32_t flags;
    } cases[] = {{1, true, 4}, {2, true, 5}, {8, true, 5}, {8, false, 4}, {0, true, 4}, {1, false, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cpus * 2 + c.interactive);
        EXPECT_EQ(BuildGfxDeviceFlags(c.cpus, c.interactive), c.flags);
    }
}

// With a direct device the main and both real getters give the same pointer, and destroying the
// real device must leave it alone.
TEST(GfxDeviceSelection, DirectDeviceIsMainAndRealWithoutThreading)
{
    SetGfxDeviceCreator(kGfxRendererGLES30, &CreateRecordingGLES30);
    ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    EXPECT_EQ(GetRealGfxDevice(), device);
    EXPECT_EQ(GetRealGfxDeviceAlt(), device);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect);
    // Without a worker-owned device there is nothing to destroy.
    DestroyRealGfxDevice();
    EXPECT_EQ(GetMainGfxDeviceNoCheck(), device);
    EXPECT_EQ(GetRealGfxDevice(), device);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererGLES30);
    // Every flags word makes the same direct device.
    GfxDevice* threaded = CreateGfxDeviceClient(kGfxRendererGLES30, kGfxCreateThreaded | kGfxCreateDirect);
    ASSERT_NE(threaded, nullptr);
    EXPECT_EQ(threaded->GetRenderer(), kGfxRendererGLES30);
    // The mode stays direct although the flags asked for threading as well.
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingDirect);
    delete threaded;
    delete device;
    SetMainGfxDevice(nullptr);
    SetGfxDeviceCreator(kGfxRendererGLES30, nullptr);
}

// The main device lives on the stack and the real one on the heap. Destroying the real one deletes
// it, and the getter then falls back to the main device.
TEST(GfxDeviceSelection, WorkerOwnedDeviceIsRealUntilDestroyed)
{
    RecordingGfxDevice main;
    SetMainGfxDevice(&main);
    SetRealGfxDevice(new RecordingGfxDevice());
    EXPECT_NE(GetRealGfxDevice(), &main);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    DestroyRealGfxDevice(); // freed here; the sanitizer build sees a leak otherwise
    EXPECT_EQ(GetRealGfxDevice(), &main);
    // Cleared before the local device goes out of scope.
    SetMainGfxDevice(nullptr);
}
