// Tests of render textures on the recording device: creation within what the device gives (one table of cases),
// setters on created textures, release of the active texture, targets with mip level, flags, viewport, flip and
// resolve, the grab rectangle, the memory count and the stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "object/tests/SerializeTestSupport.h"
#include "textures/tests/RenderTextureTestSupport.h"

namespace
{
// The recorded surface creations, with the texture's own ID written T and its depth texture ID D.
std::vector<std::string> SurfaceCreations(const RecordingGfxDevice& device, const RenderTexture& texture)
{
    std::vector<std::string> calls;
    for (const std::string& call : device.Calls())
    {
        // Both creation calls, colour and depth, start with this prefix, and other recorded calls
        // are skipped.
        if (call.rfind("CreateRender", 0) != 0)
            continue;
        std::istringstream words(call);
        std::string name;
        std::string id;
        words >> name >> id;
        // IDs are handed out at run time, so expected strings cannot contain them. With texture ID
        // 57, "CreateRenderColorSurface 57 64 64 ..." becomes "CreateRenderColorSurface T 64 64
        // ...". An ID of 0, a surface that carries no texture, stays 0.
        if (id == std::to_string(texture.GetTextureID().value))
            id = "T";
        else if (id == std::to_string(texture.GetDepthTextureID().value))
            id = "D";
        // getline keeps the space in front of the remaining words, so no separator is added when
        // the line is put together again.
        std::string rest;
        std::getline(words, rest);
        calls.push_back(name + " " + id + rest);
    }
    return calls;
}

// Little-endian bytes of stored rows.
class StoredBytes
{
public:
    StoredBytes& Word(uint32_t value)
    {
        // Shifting instead of copying memory gives the low byte first on any host: 320 is 0x140
        // and becomes 40 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        uint32_t bits;
        // Copies the bit pattern, since a cast would convert the value and reading through another
        // pointer type is undefined. -0.5f has the bits BF000000 and is stored as 00 00 00 BF.
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    StoredBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytes& Align()
    {
        // Pads to the next multiple of four counted from the start of the buffer, not from the
        // last field. Three flag bytes after aligned data get one zero, and aligned data gets
        // none.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StoredBytes& Text(const std::string& text)
    {
        // A string is its length, its characters without a terminator, then padding. "target"
        // takes 4 + 6 + 2 = 12 bytes, and the padding is not part of the stored length.
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
    std::vector<uint8_t> bytes;
};
} // namespace

// Each row sets up its own capabilities, device and texture, calls Create once and compares the
// result, the messages, the final size, the surface creations and the memory count. The texture is
// then deleted to see that its surfaces are given back.
TEST_F(RenderTextureTest, CreateMakesWhatTheDeviceCanGiveOrRefusesWithOneError)
{
    struct Case
    {
        const char* name;
        void (*caps)(GraphicsCaps&);   // on top of the fixture's render-texture capabilities
        int32_t width;
        int32_t height;
        // In the rows, colour format 0 takes four bytes a pixel. For depth, 0 means no buffer, 1
        // means 16 bits and 2 means 24 bits.
        int32_t colorFormat;
        int32_t depthFormat;
        // Runs after the load step of NewRenderTexture, so it can leave values that step would
        // have changed, such as a width of 0.
        void (*prepare)(RenderTexture&);
        bool created;
        std::vector<std::string> log;
        // The size the texture reports after the call. It is checked for refused rows too, where
        // it is the size that was asked for.
        int32_t createdWidth;
        int32_t createdHeight;
        // A recorded creation reads: texture ID, width, height, samples, dimension, format, flags,
        // resulting surface. "T 256 256 4 2 0 128 -> #1" is thus a four-sample 2D colour surface
        // on the texture, and a cube has dimension 4. With mips the flags go from 128 to 130.
        std::vector<std::string> calls;
        // This member and the next have defaults, so most rows leave them out. The row that sets
        // the last one has to repeat 1024 to get there.
        int32_t maxSize = 1024;
        bool deviceRefusesSurfaces = false;
    };
    // Shrinking works on power-of-two sizes only. With a limit of 1024, 4096 x 4096 goes through
    // 2048 to 1024, and 4 x 2048 becomes 4 x 1024 because the short side stops at 4. 4000 x 4000
    // is refused instead, and with a limit of 2 a 16 x 16 texture cannot get there without passing
    // below 4. The rows without render-texture support expect a refusal with no message.
    const std::vector<Case> cases = {
        {"a power-of-two size the device refuses halves until it fits", nullptr, 4096, 4096, 0, 2, nullptr, true, {},
         1024, 1024,
         {"CreateRenderColorSurface T 1024 1024 1 2 0 128 -> #1", "CreateRenderDepthSurface 0 1024 1024 1 2 2 0 -> #2"}},
        {"halving never goes below 4", nullptr, 4, 2048, 0, 2, nullptr, true, {}, 4, 1024,
         {"CreateRenderColorSurface T 4 1024 1 2 0 128 -> #1", "CreateRenderDepthSurface 0 4 1024 1 2 2 0 -> #2"}},
        {"a size the device refuses that is not a power of two fails", nullptr, 4000, 4000, 0, 2, nullptr, false,
         {"RenderTexture.Create failed: requested size is too large."}, 4000, 4000, {}},
        {"a device whose maximum is below 4 cannot shrink to it", nullptr, 16, 16, 0, 2, nullptr, false,
         {"RenderTexture.Create failed: maxRenderTextureSize is too small"}, 16, 16, {}, 2},
        {"a depth texture without a depth buffer gets a 16-bit one",
         [](GraphicsCaps& caps) { caps.hasDepthTexture = true; }, 256, 256, kRTFormatDepth, 0, nullptr, true,
         {"RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 "
          "bit depth buffer."},
         256, 256,
         {"CreateRenderColorSurface 0 256 256 1 2 1 192 -> #1", "CreateRenderDepthSurface T 256 256 1 2 1 0 -> #2"}},
        {"multisampling without multisampled textures resolves into a surface on the texture",
         [](GraphicsCaps& caps) { caps.hasMultisampleBuffers = true; }, 256, 256, 0, 2,
         [](RenderTexture& texture) { texture.SetAntiAliasing(4); }, true, {}, 256, 256,
         {"CreateRenderColorSurface 0 256 256 4 2 0 128 -> #1", "CreateRenderColorSurface T 256 256 1 2 0 128 -> #2",
          "CreateRenderDepthSurface 0 256 256 4 2 2 0 -> #3"}},
        {"multisampled textures keep the samples on the texture",
         [](GraphicsCaps& caps) { caps.hasMultisampleBuffers = caps.hasMultisampleRenderToTexture = true; }, 256, 256,
         0, 2, [](RenderTexture& texture) { texture.SetAntiAliasing(4); }, true, {}, 256, 256,
         {"CreateRenderColorSurface T 256 256 4 2 0 128 -> #1", "CreateRenderDepthSurface 0 256 256 4 2 2 0 -> #2"}},
        {"a device without multisampling draws one sample", nullptr, 256, 256, 0, 2,
         [](RenderTexture& texture) { texture.SetAntiAliasing(4); }, true, {}, 256, 256,
         {"CreateRenderColorSurface T 256 256 1 2 0 128 -> #1", "CreateRenderDepthSurface 0 256 256 1 2 2 0 -> #2"}},
        {"mips where the device builds them", [](GraphicsCaps& caps) { caps.renderTextureMipSwitch = true; }, 64, 64,
         0, 2, [](RenderTexture& texture) { texture.SetMipMap(true); }, true, {}, 64, 64,
         {"CreateRenderColorSurface T 64 64 1 2 0 130 -> #1", "CreateRenderDepthSurface 0 64 64 1 2 2 0 -> #2"}},
        {"no mips for a size that is not a power of two",
         [](GraphicsCaps& caps) { caps.renderTextureMipSwitch = true; }, 100, 64, 0, 2,
         [](RenderTexture& texture) { texture.SetMipMap(true); }, true, {}, 100, 64,
         {"CreateRenderColorSurface T 100 64 1 2 0 128 -> #1", "CreateRenderDepthSurface 0 100 64 1 2 2 0 -> #2"}},
        {"a shadow map with the depth-surface request", [](GraphicsCaps& caps) { caps.hasShadowSamplers = true; },
         256, 256, kRTFormatShadowMap, 1, [](RenderTexture& texture) { texture.SetDepthSurfaceRequest(true); }, true,
         {}, 256, 256,
         {"CreateRenderColorSurface 0 256 256 1 2 3 192 -> #1", "CreateRenderDepthSurface T 256 256 1 2 1 40 -> #2"}},
        {"no depth buffer is a placeholder", nullptr, 256, 256, 0, 0, nullptr, true, {}, 256, 256,
         {"CreateRenderColorSurface T 256 256 1 2 0 128 -> #1", "CreateRenderDepthSurface 0 256 256 1 2 0 64 -> #2"}},
        {"the depth buffer becomes a texture where the device samples depth-stencil",
         [](GraphicsCaps& caps) { caps.hasDepthStencilTexture = true; }, 256, 256, 0, 2, nullptr, true, {}, 256, 256,
         {"CreateRenderColorSurface T 256 256 1 2 0 128 -> #1", "CreateRenderDepthSurface D 256 256 1 2 2 0 -> #2"}},
        {"a cube", nullptr, 128, 128, 0, 2, [](RenderTexture& texture) { texture.SetDimension(4); }, true, {}, 128, 128,
         {"CreateRenderColorSurface T 128 128 1 4 0 128 -> #1", "CreateRenderDepthSurface 0 128 128 1 4 2 0 -> #2"}},
        {"no width", nullptr, 256, 256, 0, 2, [](RenderTexture& texture) { texture.SetWidth(0); }, false,
         {"RenderTexture.Create failed: width & height must be larger than 0"}, 0, 256, {}},
        {"a cube that is not a power of two", nullptr, 100, 100, 0, 2,
         [](RenderTexture& texture) { texture.SetDimension(4); }, false,
         {"RenderTexture.Create failed: cube maps must be power of two and width must match height"}, 100, 100, {}},
        {"a format the device cannot render to",
         [](GraphicsCaps& caps) { caps.renderTextureFormatSupported[kRTFormatARGBHalf] = false; }, 256, 256,
         kRTFormatARGBHalf, 2, nullptr, false, {"RenderTexture.Create failed: format unsupported."}, 256, 256, {}},
        {"a format number out of range", nullptr, 256, 256, 40, 2, nullptr, false,
         {"RenderTexture.Create failed: format unsupported."}, 256, 256, {}},
        {"a size that is not a power of two on a device without them",
         [](GraphicsCaps& caps) { caps.npotRenderTextureSupport = 0; }, 100, 64, 0, 2, nullptr, false,
         {"RenderTexture.Create failed: non-power-of-two sizes not supported."}, 100, 64, {}},
        {"a cube on a device without cube targets", [](GraphicsCaps& caps) { caps.hasRenderToCubemap = false; }, 64,
         64, 0, 2, [](RenderTexture& texture) { texture.SetDimension(4); }, false,
         {"RenderTexture.Create failed: cubemap not supported."}, 64, 64, {}},
        {"a depth cube", nullptr, 64, 64, kRTFormatDepth, 2, [](RenderTexture& texture) { texture.SetDimension(4); },
         false, {"RenderTexture.Create failed: cubemap not supported."}, 64, 64, {}},
        {"a volume", [](GraphicsCaps& caps) { caps.has3DTextures = true; }, 64, 64, 0, 2,
         [](RenderTexture& texture) { texture.SetDimension(3); }, false,
         {"RenderTexture.Create failed: volume texture not supported."}, 64, 64, {}},
        {"surfaces the device does not make", nullptr, 64, 64, 0, 2, nullptr, false, {"RenderTexture.Create failed"},
         64, 64,
         {"CreateRenderColorSurface T 64 64 1 2 0 128 -> null", "CreateRenderDepthSurface 0 64 64 1 2 2 0 -> null"},
         1024, true},
        {"render textures unsupported", [](GraphicsCaps& caps) { caps.hasRenderToTexture = false; }, 64, 64, 0, 2,
         nullptr, false, {}, 64, 64, {}},
    };
    // A copy, not a reference, because the rows change the global capabilities. Each row starts
    // again from this copy, so a switch set for one row does not reach the next.
    const GraphicsCaps fixtureCaps = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps() = fixtureCaps;
        if (c.caps != nullptr)
            c.caps(GetGraphicsCaps());
        RecordingGfxCapabilities capabilities;
        capabilities.maxRenderSurfaceSize = c.maxSize;
        capabilities.refusesRenderSurfaces = c.deviceRefusesSurfaces;
        // A fresh device for each row starts its surface numbers at #1 and its memory count at 0,
        // which the expected strings and the exact memory comparison rely on.
        UseDevice(capabilities);
        RenderTexture* texture = NewRenderTexture(c.width, c.height, c.colorFormat, c.depthFormat);
        if (c.prepare != nullptr)
            c.prepare(*texture);
        // Drops what making and preparing the texture may have logged, so that the list holds the
        // messages of Create alone.
        s_Entries.clear();

        EXPECT_EQ(texture->Create(), c.created);
        EXPECT_EQ(texture->IsCreated(), c.created);
        // The whole list is compared, so a row with an empty list also proves that Create was
        // silent, and a failing row proves that it reported once.
        EXPECT_EQ(ErrorTexts(), c.log);
        EXPECT_EQ(texture->GetWidth(), c.createdWidth);
        // Shrinking is written back to the texture: the 4096 row reads 1024 here.
        EXPECT_EQ(texture->GetHeight(), c.createdHeight);
        // Needs the texture's IDs to write T and D, so it has to come before the deletion.
        EXPECT_EQ(SurfaceCreations(*device, *texture), c.calls);
        EXPECT_EQ(device->GetRenderTextureMemory(), c.created ? texture->ComputeMemoryFootprint() : 0);
        // Deleted while its own device is still installed, because the next row replaces that
        // device.
        DeleteObjectNow(texture);
        // Whatever was made went back to the device.
        EXPECT_EQ(device->LiveRenderSurfaceCount(), 0);
        EXPECT_EQ(device->GetRenderTextureMemory(), 0);
    }
}

TEST_F(RenderTextureTest, TheDepthBufferWarningIsAWarningOnTheTexture)
{
    // Lets the device take the shadow-map format, so Create gets as far as the missing depth
    // buffer.
    GetGraphicsCaps().hasShadowSamplers = true;
    RenderTexture* texture = NewRenderTexture(64, 64, kRTFormatShadowMap, kRTDepthNone);
    s_Entries.clear();
    ASSERT_TRUE(texture->Create());
    // An assertion rather than an expectation, since the lines below index the first entry. The
    // table above compares only texts; mode and instance ID are checked here.
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].mode, 0x200u);
    EXPECT_EQ(s_Entries[0].instanceID, texture->GetInstanceID());
    // Create changes the texture's own field from none to 16 bits, so the format read afterwards
    // is not the one that was set.
    EXPECT_EQ(texture->GetDepthFormat(), kRTDepth16);
}

TEST_F(RenderTextureTest, SettersRefuseACreatedTextureAndKeepTheOldValue)
{
    GetGraphicsCaps().renderTextureMipSwitch = true;
    RenderTexture* texture = NewRenderTexture(64, 64);
    // Creation is what the setters below object to. The same calls on a texture without surfaces
    // are accepted, as the end of this test shows.
    ASSERT_TRUE(texture->Create());

    struct Case
    {
        const char* message;
        void (*set)(RenderTexture&);
        // Reads the field back after the refused call and compares it with the value from before
        // creation.
        bool (*unchanged)(const RenderTexture&);
    };
    // The values passed differ from the current ones, so that a setter cannot return early for
    // lack of change. An antiAliasing of 3 is refused for its value, while 2 is valid and is
    // refused because the texture is created.
    const Case cases[] = {
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetWidth(32); },
         [](const RenderTexture& t) { return t.GetWidth() == 64; }},
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetHeight(32); },
         [](const RenderTexture& t) { return t.GetHeight() == 64; }},
        {"Setting dimension of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetDimension(4); }, [](const RenderTexture& t) { return t.GetDimension() == 2; }},
        {"Invalid antiAliasing value (must be 1, 2, 4 or 8)", [](RenderTexture& t) { t.SetAntiAliasing(3); },
         [](const RenderTexture& t) { return t.GetAntiAliasing() == 1; }},
        {"Setting anti-aliasing of already created render texture is not supported!",
         [](RenderTexture& t) { t.SetAntiAliasing(2); }, [](const RenderTexture& t) { return t.GetAntiAliasing() == 1; }},
        {"Setting mipmap mode of render texture that is loaded not supported!",
         [](RenderTexture& t) { t.SetMipMap(true); }, [](const RenderTexture& t) { return !t.GetMipMap(); }},
        {"Changing srgb mode of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetSRGB(true); },
         [](const RenderTexture& t) { return !t.GetSRGB(); }},
        {"Setting depth of render texture that is loaded not supported!",
         [](RenderTexture& t) { t.SetDepthFormat(kRTDepth16); },
         [](const RenderTexture& t) { return t.GetDepthFormat() == kRTDepth24; }},
        {"Changing format of render texture that is loaded not supported!",
         [](RenderTexture& t) { t.SetColorFormat(kRTFormatARGBHalf); },
         [](const RenderTexture& t) { return t.GetColorFormat() == kRTFormatARGB32; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        s_Entries.clear();
        c.set(*texture);
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.message});
        // Guards the indexing below, because the failed expectation above would let the test run
        // on with an empty list.
        ASSERT_EQ(s_Entries.size(), 1u);
        EXPECT_EQ(s_Entries[0].mode, static_cast<LogMode>(kLogModeError));
        // These errors are logged without an object, unlike the depth-buffer warning of Create,
        // which carries the texture's instance ID.
        EXPECT_EQ(s_Entries[0].instanceID, 0);
        EXPECT_TRUE(c.unchanged(*texture));
    }

    // The same value is no change for the setters that compare; the invalid value is refused before that.
    s_Entries.clear();
    // 1, 2 and false are the values the texture still has after the refusals above, so these calls
    // pass without a message although the texture is created.
    texture->SetAntiAliasing(1);
    texture->SetDimension(2);
    texture->SetMipMap(false);
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});

    // Released, the texture takes the values again and makes its surfaces with them.
    texture->Release();
    texture->SetAntiAliasing(2);
    texture->SetWidth(32);
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});
    EXPECT_EQ(texture->GetAntiAliasing(), 2);
    // The width setter brings the texel size up to date by itself: 1/32 is read here without
    // another load step.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 32.0f);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureReportsItAndLeavesTheBackBufferInTheRecord)
{
    RenderTexture* texture = NewRenderTexture(64, 64);
    // Taken before SetActive, which creates the surfaces of a texture that has none, so the
    // difference below is exactly this texture.
    const int64_t memoryBefore = device->GetRenderTextureMemory();
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    // The device's record of targets holds the instance ID of the render texture, not its texture
    // ID.
    EXPECT_EQ(device->GetActiveRenderTextureID(0), texture->GetInstanceID());
    // Four bytes a pixel for the colour and four for the 24-bit depth buffer: 16384 + 16384 =
    // 32768 bytes.
    EXPECT_EQ(device->GetRenderTextureMemory() - memoryBefore, 64 * 64 * 4 + 64 * 64 * 4);

    s_Entries.clear();
    // Releasing does not stop at the error. The checks below see the surfaces gone, the memory
    // count restored and the record switched to one target with ID 0, the back buffer.
    texture->Release();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Releasing render texture that is set to be RenderTexture.active!"});
    EXPECT_EQ(device->GetActiveRenderTextureCount(), 1);
    EXPECT_EQ(device->GetActiveRenderTextureID(0), 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(device->LiveRenderSurfaceCount(), 0);
    EXPECT_EQ(device->GetRenderTextureMemory(), memoryBefore);

    // Not active any more: a second release says nothing.
    s_Entries.clear();
    texture->Release();
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{});
}

TEST_F(RenderTextureTest, SetActiveBindsTheMipLevelTheTextureHas)
{
    // Without this the texture would get no mips, and the first two rows would bind level 0.
    GetGraphicsCaps().renderTextureMipSwitch = true;
    struct Case
    {
        bool mips;
        int32_t requested;
        // The recorded call reads: number of colour targets, colour surface, depth surface, mip
        // level, face, flags. The level is the part that differs between the rows.
        std::string target;
        std::string viewport;
    };
    // A 16 x 16 texture has the levels 16, 8, 4, 2 and 1, numbered 0 to 4. A request for 5 is
    // lowered to 4 with a 1 x 1 viewport, 2 gives 16 >> 2 = 4 pixels a side, and -3 is raised to
    // 0. Without mips, level 0 is the only one.
    const Case cases[] = {
        {true, 5, "SetRenderTarget 1 #1 #2 4 -1 0", "SetViewport 0 0 1 1"},
        {true, 2, "SetRenderTarget 1 #1 #2 2 -1 0", "SetViewport 0 0 4 4"},
        {true, -3, "SetRenderTarget 1 #1 #2 0 -1 0", "SetViewport 0 0 16 16"},
        {false, 5, "SetRenderTarget 1 #1 #2 0 -1 0", "SetViewport 0 0 16 16"},
    };
    for (const Case& c : cases)
    {
        // The last two rows expect the same target string, so the mip setting is added to tell
        // them apart.
        SCOPED_TRACE(c.target + (c.mips ? " with mips" : " without mips"));
        // Starts the surface numbers again, so that colour is #1 and depth is #2 in each row.
        UseDevice(RecordingGfxCapabilities{});
        RenderTexture* texture = NewRenderTexture(16, 16);
        // Has to come before SetActive, which creates the surfaces; after that the mip mode can no
        // longer be changed.
        texture->SetMipMap(c.mips);
        ASSERT_TRUE(RenderTexture::SetActive(texture, c.requested, -1, 0));
        EXPECT_EQ(CallsNamed("SetRenderTarget "), std::vector<std::string>{c.target});
        EXPECT_EQ(CallsNamed("SetViewport"), std::vector<std::string>{c.viewport});
        // The texture stops being the target before it is deleted, as releasing an active one logs
        // an error.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        DeleteObjectNow(texture);
    }
}

TEST_F(RenderTextureTest, TargetsPassFlagsFlipAndViewportAndSayWhenNothingChanged)
{
    // The sides differ so that a swapped width and height would show in the viewport.
    RenderTexture* texture = NewRenderTexture(128, 64);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_TRUE(device->IsProjectionFlipped());
    EXPECT_EQ(device->GetViewport(), (GfxRectInt{0, 0, 128, 64}));

    // The same targets again: bound again, but no change is reported and the viewport stays as it was.
    device->SetViewport(GfxRectInt{1, 2, 3, 4});
    device->ClearCalls();
    // The result tells whether the targets changed, not whether the call succeeded: it is false
    // here although the device is called.
    EXPECT_FALSE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_EQ(CallsNamed("SetRenderTarget "), std::vector<std::string>{"SetRenderTarget 1 #1 #2 0 -1 0"});
    EXPECT_EQ(CallsNamed("SetViewport"), std::vector<std::string>{});

    // The back buffer: the cameras' window rectangle and no flip.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0));
    EXPECT_FALSE(device->IsProjectionFlipped());
    EXPECT_EQ(device->GetViewport(), (GfxRectInt{0, 0, 1024, 768}));
    // The surfaces are compared by address: the device hands back the fixture's own objects.
    EXPECT_EQ(device->GetActiveColorSurface(0), &backColor);
    EXPECT_EQ(device->GetActiveDepthSurface(), &backDepth);
    EXPECT_EQ(device->GetActiveRenderTextureID(0), 0);

    struct FlagCase
    {
        uint32_t flags;
        uint32_t deviceFlags;
    };
    // The device numbers its flags differently: 4 becomes 1, 8 becomes 2 and 2 becomes 8. Combined
    // flags are translated bit by bit, so 14 = 8 + 4 + 2 gives 2 + 1 + 8 = 11. Flag 1 is not
    // passed on.
    const FlagCase flagCases[] = {{4, 1}, {8, 2}, {2, 8}, {1, 0}, {14, 11}};
    for (const FlagCase& c : flagCases)
    {
        SCOPED_TRACE(c.flags);
        device->ClearCalls();
        RenderTexture::SetActive(texture, 0, -1, c.flags);
        EXPECT_EQ(CallsNamed("SetRenderTarget "),
                  std::vector<std::string>{"SetRenderTarget 1 #1 #2 0 -1 " + std::to_string(c.deviceFlags)});
        // Back to the back buffer, so that the next row is again a change of target and not a
        // repeated binding.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    // Flag 1 keeps the viewport.
    device->SetViewport(GfxRectInt{5, 6, 7, 8});
    RenderTexture::SetActive(texture, 0, -1, kRTActiveKeepViewport);
    EXPECT_EQ(device->GetViewport(), (GfxRectInt{5, 6, 7, 8}));

    // A device that stores render textures the screen's way gets no flip.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    device->SetRenderTexturesNeedNoFlip(true);
    RenderTexture::SetActive(texture, 0, -1, 0);
    EXPECT_FALSE(device->IsProjectionFlipped());
}

TEST_F(RenderTextureTest, AMultisampledTextureIsResolvedWhenItStopsBeingATarget)
{
    // Buffers can be multisampled but textures cannot, so a texture with four samples gets a
    // second, single-sample surface that carries its texture ID. That surface is what gets
    // resolved into.
    GetGraphicsCaps().hasMultisampleBuffers = true;
    RenderTexture* multisampled = NewRenderTexture(64, 64);
    multisampled->SetAntiAliasing(4);
    RenderTexture* plain = NewRenderTexture(64, 64);
    plain->SetAntiAliasing(1);
    // Created ahead of time so that no surface creation is recorded when it becomes the target.
    // The check below that the resolve is the first call and the binding the second depends on
    // this.
    ASSERT_TRUE(plain->Create());
    ASSERT_TRUE(RenderTexture::SetActive(multisampled, 0, -1, 0));
    // SetActive has created the surfaces by now, and the lines below need the resolve surface for
    // its name.
    ASSERT_NE(multisampled->GetResolveSurface(), nullptr);
    // The names are asked of the device, since the plain texture was created first and took the
    // lower numbers.
    const std::string resolve = "ResolveColorSurface " + device->SurfaceName(multisampled->GetColorSurface()) + " " +
                                device->SurfaceName(multisampled->GetResolveSurface());

    // Bound again it stays a target: no resolve, unless flag 2 asks for one.
    device->ClearCalls();
    RenderTexture::SetActive(multisampled, 0, -1, 0);
    EXPECT_EQ(CallsNamed("ResolveColorSurface"), std::vector<std::string>{});
    // The targets are the same as before, so it is the flag alone that brings the resolve.
    RenderTexture::SetActive(multisampled, 0, -1, kRTActiveResolveAll);
    EXPECT_EQ(CallsNamed("ResolveColorSurface"), std::vector<std::string>{resolve});

    // Leaving for another texture resolves it, before the new target is bound.
    device->ClearCalls();
    RenderTexture::SetActive(plain, 0, -1, 0);
    const std::vector<std::string> calls = device->Calls();
    // Guards the two indexed reads below. Other calls may follow the binding, so only the start of
    // the record is checked.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], resolve);
    EXPECT_EQ(calls[1].rfind("SetRenderTarget ", 0), 0u);
    // The single-sample texture leaving resolves nothing.
    device->ClearCalls();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    EXPECT_EQ(CallsNamed("ResolveColorSurface"), std::vector<std::string>{});
}

TEST_F(RenderTextureTest, GrabPixelsCopiesTheRectangleClippedToTheTexture)
{
    struct Case
    {
        int32_t x, y, width, height;
        std::string grab;
    };
    // Clipping keeps the far edge where it was and does not shift the rectangle. From x = -10 with
    // width 60 the right edge is 50, so 0 to 50 remains; with width 100 the edge is 90 and is cut
    // to 64. In y, -30 + 100 = 70 is cut to 64 as well.
    const Case cases[] = {
        {10, 20, 30, 40, "GrabIntoRenderSurface #1 10 20 30 40"},
        {-10, 5, 60, 50, "GrabIntoRenderSurface #1 0 5 50 50"},
        {-10, 5, 100, 50, "GrabIntoRenderSurface #1 0 5 64 50"},
        {0, -30, 64, 100, "GrabIntoRenderSurface #1 0 0 64 64"},
        {0, 0, 500, 500, "GrabIntoRenderSurface #1 0 0 64 64"},
    };
    // One texture serves the whole loop. Its surfaces are made once, so its colour surface is #1
    // in each row.
    RenderTexture* texture = NewRenderTexture(64, 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grab);
        device->ClearCalls();
        // The count is compared with its value just before the call, because it grows over the
        // loop while the record of calls is cleared.
        const int32_t grabsBefore = device->GetRenderTextureGrabCount();
        texture->GrabPixels(c.x, c.y, c.width, c.height);
        EXPECT_EQ(CallsNamed("GrabIntoRenderSurface"), std::vector<std::string>{c.grab});
        EXPECT_EQ(device->GetRenderTextureGrabCount(), grabsBefore + 1);
    }
    // The first grab made the surfaces.
    EXPECT_TRUE(texture->IsCreated());

    // A multisampled texture is grabbed into the surface that carries its texture.
    GetGraphicsCaps().hasMultisampleBuffers = true;
    RenderTexture* multisampled = NewRenderTexture(64, 64);
    multisampled->SetAntiAliasing(2);
    device->ClearCalls();
    multisampled->GrabPixels(0, 0, 8, 8);
    // The grab itself creates the surfaces, so the resolve surface can be asked for only after it.
    ASSERT_NE(multisampled->GetResolveSurface(), nullptr);
    EXPECT_EQ(CallsNamed("GrabIntoRenderSurface"),
              std::vector<std::string>{"GrabIntoRenderSurface " + device->SurfaceName(multisampled->GetResolveSurface()) +
                                       " 0 0 8 8"});
}

TEST_F(RenderTextureTest, MemoryIsCountedPerTextureAndInSixtyFourBits)
{
    struct Case
    {
        const char* name;
        int32_t width, height, colorFormat, depthFormat, dimension;
        bool mips;
        // Sixty-four bits because one row does not fit in 32: 8192 * 8192 * 16 * 6 = 6442450944,
        // above 2^32 = 4294967296.
        int64_t bytes;
    };
    // Colour and depth bytes are added per pixel, then multiplied by the area and, for a cube, by
    // six faces. The first row is 256 * 256 * (4 + 4) = 524288, and the half-float row has 8 + 2
    // bytes. The mip share is rounded down: 262144 / 3 gives 87381.
    const Case cases[] = {
        {"colour and a 24-bit depth buffer", 256, 256, 0, 2, 2, false, 524288},
        {"half floats and a 16-bit depth buffer", 256, 256, 2, 1, 2, false, 256 * 256 * 10},
        {"a cube", 64, 64, 0, 0, 4, false, 64 * 64 * 4 * 6},
        {"mips add a third where the device builds them", 256, 256, 0, 0, 2, true, 262144 + 87381},
        {"a cube of 16-byte pixels beyond 32 bits", 8192, 8192, 11, 0, 4, false, 6442450944},
        {"a format out of range counts its depth only", 16, 16, 77, 2, 2, false, 16 * 16 * 4},
    };
    // Needed by the row with mips; the other rows ask for none and are not affected.
    GetGraphicsCaps().renderTextureMipSwitch = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeRenderTextureMemorySize(c.width, c.height, 1, c.colorFormat, c.depthFormat, c.dimension,
                                                 c.mips),
                  c.bytes);
    }
    // A native depth texture keeps no colour.
    GetGraphicsCaps().hasDepthTexture = true;
    // Only the 16-bit depth buffer counts, at two bytes a pixel.
    EXPECT_EQ(ComputeRenderTextureMemorySize(256, 256, 1, kRTFormatDepth, 1, 2, false), 256 * 256 * 2);

    // The footprint counts every sample; the device's count goes back to where it was once they are gone.
    const int64_t before = device->GetRenderTextureMemory();
    RenderTexture* texture = NewRenderTexture(256, 256);
    texture->SetAntiAliasing(4);
    // 256 * 256 pixels of 4 + 4 bytes with four samples make 2097152. The samples are those set on
    // the texture.
    EXPECT_EQ(texture->ComputeMemoryFootprint(), 2097152);
    ASSERT_TRUE(texture->Create());
    RenderTexture* other = NewRenderTexture(128, 128);
    ASSERT_TRUE(other->Create());
    // The second texture adds 128 * 128 * 8 = 131072, so the device keeps a sum over its textures
    // and not the latest size.
    EXPECT_EQ(device->GetRenderTextureMemory() - before, 2097152 + 131072);
    // Creating again starts from nothing, so the texture is not counted twice.
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(device->GetRenderTextureMemory() - before, 2097152 + 131072);
    RenderTexture::ReleaseAll();
    // The release gives back exactly what creation added; both texture objects live on and can be
    // asked for their state.
    EXPECT_EQ(device->GetRenderTextureMemory(), before);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(other->IsCreated());
    EXPECT_EQ(device->LiveRenderSurfaceCount(), 0);
    // Released textures come back on their next use.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_TRUE(texture->IsCreated());
}

TEST_F(RenderTextureTest, TheStoredFormIsReadAndWrittenFieldByField)
{
    StoredBytes b;
    b.Text("target");
    b.Word(320).Word(200);                  // m_Width, m_Height
    b.Word(2);                              // m_AntiAliasing
    b.Word(1);                              // m_DepthFormat
    b.Word(2);                              // m_ColorFormat
    // Each flag takes one byte and the group is padded once at its end, so the three flags fill a
    // single word.
    b.Byte(1).Byte(0).Byte(1).Align();      // m_MipMap, m_GenerateMips, m_SRGB
    // In order: filter mode, anisotropy, a float and the wrap mode.
    b.Word(2).Word(3).Float(-0.5f).Word(0); // m_TextureSettings
    const std::vector<uint8_t> stored = b.bytes;

    // Made directly and not through NewRenderTexture, whose load step would change fields before
    // the stored bytes are read.
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    // The number of bytes read must equal the input size: a field too many or too few in the
    // reader would show here even if the values looked right.
    ASSERT_EQ(ReadObjectFromBytes(stored, *texture, 16, 0), stored.size());
    EXPECT_STREQ(texture->GetName(), "target");
    EXPECT_EQ(texture->GetWidth(), 320);
    EXPECT_EQ(texture->GetHeight(), 200);
    EXPECT_EQ(texture->GetAntiAliasing(), 2);
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    EXPECT_EQ(texture->GetColorFormat(), 2);
    EXPECT_TRUE(texture->GetMipMap());
    EXPECT_FALSE(texture->GetGenerateMips());
    EXPECT_TRUE(texture->GetSRGB());
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 3);
    // Has to run before OnAfterLoad, which changes the wrap and filter modes; the bytes would then
    // no longer match the input.
    EXPECT_EQ(WriteObjectToBytes(*texture, 0), stored);

    // Finishing the load: sides that are not powers of two clamp instead of repeating, and a half-float texture
    // samples by point on a device that cannot filter it.
    texture->OnAfterLoad(0);
    // Stored as 0. 320 lies between 256 and 512 and 200 between 128 and 256, so neither side is a
    // power of two.
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    // Stored as 2, and lowered because of colour format 2, the half-float one.
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    // The texel size is not among the stored fields; it is worked out from the height when the
    // load finishes.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 200.0f);
}

TEST_F(RenderTextureTest, FinishingTheLoadNormalisesFields)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    // The setters take these sizes as they are; it is the load step that brings them into range.
    texture->SetWidth(-5);
    texture->SetHeight(0);
    texture->SetAntiAliasing(8);
    texture->SetColorFormat(kRTFormatDepth);
    texture->SetDimension(4);
    // Works on the fields together: the width goes from -5 to 1 and, because dimension 4 is a
    // cube, the height follows it.
    texture->OnAfterLoad(0);
    EXPECT_EQ(texture->GetWidth(), 1);
    EXPECT_EQ(texture->GetHeight(), 1);        // a cube takes its height from its width
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0); // depth formats sample without anisotropy
    EXPECT_FALSE(texture->GetMipMap());
}
