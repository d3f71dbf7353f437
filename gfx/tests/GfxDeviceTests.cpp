// Tests of the state every device shares: texture IDs and their native textures, the present callback.
#include "gfx/GfxDevice.h"

#include "gfx/DisplaySurfaces.h"
#include "gfx/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
int s_GfxDeviceTestPresents = 0;
}

TEST(GfxDeviceTextureIDs, HandedOutInOrderAndNeverReused)
{
    RecordingGfxDevice device;
    const GpuTextureId first = device.CreateTextureID();
    EXPECT_GE(first.value, 11u);
    device.FreeTextureID(first);
    EXPECT_EQ(device.CreateTextureID().value, first.value + 1);
}

TEST(GfxDeviceTextureIDs, NativeTextureMapKeepsTheLastRegistration)
{
    RecordingGfxDevice device;
    const GpuTextureId id = device.CreateTextureID();
    EXPECT_EQ(device.GetNativeTextureID(id), 0u);
    device.RegisterNativeTexture(id, 7);
    device.RegisterNativeTexture(id, 0x100000009ull); // only the low 32 bits are a GL name
    EXPECT_EQ(device.GetNativeTextureID(id), 9u);
    EXPECT_EQ(device.GetNativeTextureID(GpuTextureId{id.value + 1000}), 0u);
}

TEST(GfxDevicePresent, ShellCallbackRunsOnlyWhenInstalled)
{
    ShellPresentWithStats();
    SetShellPresentCallback([] { ++s_GfxDeviceTestPresents; });
    ShellPresentWithStats();
    ShellPresentWithStats();
    SetShellPresentCallback(nullptr);
    ShellPresentWithStats();
    EXPECT_EQ(s_GfxDeviceTestPresents, 2);
}

TEST(DisplaySurfaces, RegisteredPerRendererCode)
{
    DisplaySurfaceFunctions functions;
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, &functions);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES30), &functions);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES20), nullptr);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererNone), nullptr);
    SetDisplaySurfaceFunctions(kGfxRendererNone, &functions); // no slot: ignored
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererNone), nullptr);
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, nullptr);
    EXPECT_EQ(GetDisplaySurfaceFunctions(kGfxRendererGLES30), nullptr);
}
