// ShaderTestSupport: a small texture and a fixture with a recording device and a started run-time.
#pragma once

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "shaders/FastPropertyName.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"

#include <gtest/gtest.h>

// A texture with no pixels and no device object behind it; a slot sees just its ID, dimension,
// size and whatever a test sets on the base class.
class TestTexture : public SlotTexture
{
public:
    TestTexture(uint32_t id, int32_t dimension, int32_t width, int32_t height) : dimension(dimension), width(width),
                                                                                 height(height)
    {
        // The texel size is one over each side, so a side of 8 gives 0.125. Both sides must be
        // above zero, or the size becomes infinite.
        textureID.value = id;
        texelSize[0] = 1.0f / static_cast<float>(width);
        texelSize[1] = 1.0f / static_cast<float>(height);
    }

    int32_t GetDimension() const override { return dimension; }
    int32_t GetDataWidth() const override { return width; }
    int32_t GetDataHeight() const override { return height; }

    int32_t dimension;
    int32_t width;
    int32_t height;
};

// The default textures as the texture subsystem would give them: ID 900 + dimension.
inline GpuTextureId TestDefaultTextureId(int32_t dimension)
{
    // A cube slot (4) gets 904 and a slot declared any (5) gets 905, so a failed comparison shows
    // which dimension was asked for.
    return GpuTextureId{static_cast<uint32_t>(900 + dimension)};
}

// One holder of a new sheet, released when the test ends.
class SheetHolder
{
public:
    SheetHolder() : sheet(new Shadekiln::PropertySheet()) {}
    explicit SheetHolder(const Shadekiln::PropertySheet& other) : sheet(new Shadekiln::PropertySheet(other)) {}
    ~SheetHolder() { sheet->Release(); }
    // Two holders of one pointer would release the same reference twice, so a holder cannot be
    // copied.
    SheetHolder(const SheetHolder&) = delete;
    SheetHolder& operator=(const SheetHolder&) = delete;

    Shadekiln::PropertySheet* operator->() const { return sheet; }
    Shadekiln::PropertySheet& operator*() const { return *sheet; }
    Shadekiln::PropertySheet* get() const { return sheet; }

private:
    Shadekiln::PropertySheet* sheet;
};

class ShaderRunTimeFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The device and the provider are in place before the run-time starts, and TearDown undoes
        // the three steps in reverse, so the run-time also stops with both still set.
        SetMainGfxDevice(&device);
        SetDefaultTextureIdProvider(&TestDefaultTextureId);
        Shadekiln::InitializeRunTime();
    }
    void TearDown() override
    {
        Shadekiln::CleanupRunTime();
        SetDefaultTextureIdProvider(nullptr);
        SetMainGfxDevice(nullptr);
    }

    static FastPropertyName Name(const char* text) { return FastPropertyName(text); }

    RecordingGfxDevice device;
};
