// Tests of the temporary render-texture pool on the recording device: naming and reuse, what a match needs,
// camera-sized and refused requests, release checks, ageing by frames and destruction of everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textures/tests/RenderTextureTestSupport.h"

namespace
{
// The common request of these tests. Flags and anti-aliasing keep the defaults of the struct, and
// tests change single fields on the copy they get.
TempRenderTextureDesc Desc(int32_t width, int32_t height)
{
    TempRenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depthFormat = kRTDepth24;
    desc.format = kRTFormatARGB32;
    return desc;
}
} // namespace

// Follows one texture through a full cycle: handed out, used, altered, released and handed out
// again. What must survive is its identity and its surfaces; what must not is the sampler state
// its last user left.
TEST_F(RenderTextureTest, PoolNamesNewBuffersAndHandsAReleasedOneOutAgainWithFreshSamplerSettings)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* first = pool.Get(Desc(64, 32));
    // The first texture is still taken, so an equal request has to make a second one.
    RenderTexture* second = pool.Get(Desc(64, 32));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    EXPECT_EQ(first->GetHideFlags(), 4);
    EXPECT_LT(first->GetInstanceID(), 0); // a run-time object
    // Surfaces are made on first use, not by the pool.
    EXPECT_FALSE(first->IsCreated());
    EXPECT_EQ(pool.GetTakenCount(), 2);

    // Making the texture active is its first use, and that creates its surfaces. It is made
    // inactive again before it goes back to the pool.
    ASSERT_TRUE(RenderTexture::SetActive(first, 0, -1, 0));
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // All four sampler settings are moved away from the values a pooled texture starts with, so
    // each one has to be reset for the checks below to pass.
    first->SetFilterMode(2);
    first->SetAnisoLevel(9);
    first->SetMipBiasSetting(-1.0f);
    first->SetWrapMode(0);
    const InstanceID firstID = first->GetInstanceID();
    pool.Release(first);
    EXPECT_EQ(pool.GetFreeCount(), 1);

    // From here the log holds only what the second handing-out does to the device.
    device->ClearCalls();
    RenderTexture* third = pool.Get(Desc(64, 32));
    EXPECT_EQ(third->GetInstanceID(), firstID);
    EXPECT_STREQ(third->GetName(), "TempBuffer 1");
    EXPECT_TRUE(third->IsCreated()); // it keeps its surfaces between uses
    EXPECT_EQ(third->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(third->GetSettings().m_Aniso, 0);
    EXPECT_EQ(third->GetSettings().m_MipBias, 0.0f);
    EXPECT_EQ(third->GetSettings().m_WrapMode, 1);
    // The list must hold exactly one entry: the four settings reach the device in a single call,
    // not in one call for each setting.
    EXPECT_EQ(CallsNamed("SetTextureParams"),
              std::vector<std::string>{"SetTextureParams " + std::to_string(third->GetTextureID().value) +
                                       " 2 1 1 1 0"});
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // Counts the second texture, which was never released, and the one just handed out again.
    EXPECT_EQ(pool.GetTakenCount(), 2);
    // Without flag 2 nothing is discarded.
    EXPECT_EQ(CallsNamed("TouchRenderSurface"), std::vector<std::string>{});
}

// Each case releases a 64 x 32 texture, asks for one that differs in a single respect and checks
// whether the same object comes back.
TEST_F(RenderTextureTest, PoolReusesOnlyATextureWhoseEveryCreationParameterMatches)
{
    struct Case
    {
        const char* name;
        // Changes the base request in place. The lambdas capture nothing, so they convert to this
        // plain function pointer.
        void (*change)(TempRenderTextureDesc&);
        bool reused;
    };
    // The cube case also sets the height to 64, because a cube has to be square and a request of
    // 64 x 32 would be refused instead of failing to match. The default format matches because it
    // is replaced by the device's own format, here ARGB32, before the comparison.
    const Case cases[] = {
        {"the same request", [](TempRenderTextureDesc&) {}, true},
        {"another anti-aliasing", [](TempRenderTextureDesc& d) { d.antiAliasing = 2; }, false},
        {"another depth buffer", [](TempRenderTextureDesc& d) { d.depthFormat = kRTDepth16; }, false},
        {"another format", [](TempRenderTextureDesc& d) { d.format = kRTFormatARGBHalf; }, false},
        {"another width", [](TempRenderTextureDesc& d) { d.width = 32; }, false},
        {"another height", [](TempRenderTextureDesc& d) { d.height = 64; }, false},
        {"the depth-surface request", [](TempRenderTextureDesc& d) { d.flags = kTempBufferDepthSurface; }, false},
        {"a cube", [](TempRenderTextureDesc& d) { d.flags = kTempBufferCube, d.height = 64; }, false},
        {"the device default format is the format it stands for",
         [](TempRenderTextureDesc& d) { d.format = kRTFormatDefault; }, true},
        {"the discard hint is no creation parameter",
         [](TempRenderTextureDesc& d) { d.flags = kTempBufferDiscardHint; }, true},
    };
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* released = pool.Get(Desc(64, 32));
        const InstanceID releasedID = released->GetInstanceID();
        pool.Release(released);
        TempRenderTextureDesc request = Desc(64, 32);
        c.change(request);
        RenderTexture* got = pool.Get(request);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetInstanceID() == releasedID, c.reused);
        pool.Release(got);
        // Empties the pool so that each case starts with one free texture. Leftovers of earlier
        // cases could otherwise answer a request and hide a wrong match.
        pool.DestroyAll();
    }
}

TEST_F(RenderTextureTest, PoolDiscardsTheContentsOfAReusedTextureUnderFlagTwo)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* texture = pool.Get(Desc(64, 64));
    // The surfaces have to exist before the release, since the test is about discarding what they
    // hold.
    ASSERT_TRUE(texture->Create());
    pool.Release(texture);
    device->ClearCalls();
    TempRenderTextureDesc request = Desc(64, 64);
    request.flags = kTempBufferDiscardHint;
    // The flag takes no part in matching, so the same texture is returned even though it was first
    // requested without the flag.
    ASSERT_EQ(pool.Get(request), texture);
    EXPECT_TRUE(texture->GetDiscardHint());
    // One call for each surface of the texture, its colour and its 24-bit depth.
    EXPECT_EQ(CallsNamed("TouchRenderSurface"),
              (std::vector<std::string>{"TouchRenderSurface #1", "TouchRenderSurface #2"}));
}

// Sizes of zero or below are taken from the camera, which is 1024 x 768 here. A request that can't
// be met gives null and logs nothing.
TEST_F(RenderTextureTest, PoolSizesCameraRequestsAndRefusesWhatItCannotMake)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        uint32_t flags;
        int32_t antiAliasing;
        bool hasCamera;
        bool made;
        int32_t madeWidth, madeHeight;
    };
    // A negative size divides the camera's: -2 gives 512 x 384, and -3 gives 341 x 256 because
    // 1024 / 3 is cut down. In the third case the 100 is ignored, since one zero is enough to use
    // the camera for both sides. Cubes need an explicit square size that is a power of two, so all
    // camera-sized ones are refused.
    const Case cases[] = {
        {"halves of the camera", -2, -2, 0, 1, true, true, 512, 384},
        {"thirds of the camera, rounded down", -3, -3, 0, 1, true, true, 341, 256},
        {"one side zero takes both from the camera", 100, 0, 0, 1, true, true, 1024, 768},
        {"a camera-sized request without a camera", -2, -2, 0, 1, false, false, 0, 0},
        {"a camera-sized cube", 0, 0, kTempBufferCube, 1, true, false, 0, 0},
        {"a cube that is not a power of two", 100, 100, kTempBufferCube, 1, true, false, 0, 0},
        {"a cube that is not square", 64, 32, kTempBufferCube, 1, true, false, 0, 0},
        {"a square power-of-two cube", 64, 64, kTempBufferCube, 1, true, true, 64, 64},
        {"anti-aliasing of 3", 64, 64, 0, 3, true, false, 0, 0},
        {"anti-aliasing of 8", 64, 64, 0, 8, true, true, 64, 64},
    };
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the one case without a camera does not affect those after it.
        s_HasCamera = c.hasCamera;
        TempRenderTextureDesc request = Desc(c.width, c.height);
        request.flags = c.flags;
        request.antiAliasing = c.antiAliasing;
        s_Entries.clear();
        // Nothing is released in this loop, so no case can be answered with the texture of an
        // earlier one.
        RenderTexture* texture = pool.Get(request);
        EXPECT_EQ(texture != nullptr, c.made);
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{}); // refusals are silent
        if (texture == nullptr)
            continue;
        EXPECT_EQ(texture->GetWidth(), c.madeWidth);
        EXPECT_EQ(texture->GetHeight(), c.madeHeight);
        // Dimension 4 stands for a cube and 2 for a flat texture.
        EXPECT_EQ(texture->GetDimension(), (c.flags & kTempBufferCube) != 0 ? 4 : 2);
        EXPECT_EQ(texture->GetAntiAliasing(), c.antiAliasing);
    }
}

// Three releases are tried that the pool can't accept: a texture that is already free, null, and
// one the pool never made.
TEST_F(RenderTextureTest, PoolReportsAReleaseOfWhatItDidNotHandOut)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* texture = pool.Get(Desc(16, 16));
    pool.Release(texture);
    // The proper release above belongs to the setup, so the log is emptied before the calls under
    // test.
    s_Entries.clear();
    pool.Release(texture);
    pool.Release(nullptr);
    RenderTexture* notPooled = NewRenderTexture(16, 16);
    pool.Release(notPooled);
    const std::string message = "Attempting to release RenderTexture that were not gotten as a temp buffer";
    // Two messages for three calls: null is ignored without a word.
    EXPECT_EQ(ErrorTexts(), (std::vector<std::string>{message, message}));
    ASSERT_EQ(s_Entries.size(), 2u);
    // Each entry carries the ID of the texture concerned, in the order of the calls, so the
    // message can be traced to its object.
    EXPECT_EQ(s_Entries[0].instanceID, texture->GetInstanceID());
    EXPECT_EQ(s_Entries[0].mode, static_cast<LogMode>(kLogModeError));
    EXPECT_EQ(s_Entries[1].instanceID, notPooled->GetInstanceID());
    // Nothing changed: the texture is free once, and the other is not the pool's.
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(pool.GetTakenCount(), 0);
}

// A free texture ages from the frame it was released in, and the limit is inclusive: released in
// frame 10, it still exists at frame 25 and is gone at frame 26.
TEST_F(RenderTextureTest, PoolDestroysFreeTexturesNobodyAskedForDuringFifteenFrames)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* kept = pool.Get(Desc(16, 16));
    RenderTexture* aged = pool.Get(Desc(16, 16));
    // Gives this texture real surfaces, so that the count of 0 later on shows they were destroyed.
    // The kept texture never gets any.
    ASSERT_TRUE(aged->Create());
    // Each call moves the frame counter on by one. Starting the age at frame 10 instead of 0 shows
    // that it is measured from the release and not from the start of the pool.
    while (pool.GetFrameCounter() < 10)
        pool.CollectUnused(15);
    // Taken while the object exists, since the pointer must not be used once the pool has
    // destroyed it.
    const InstanceID agedID = aged->GetInstanceID();
    pool.Release(aged);

    while (pool.GetFrameCounter() < 25)
        pool.CollectUnused(15);
    EXPECT_NE(FindLoadedObject(agedID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.CollectUnused(15); // frame 26: sixteen frames after the release
    EXPECT_EQ(FindLoadedObject(agedID), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // Its surfaces went with it; the taken texture is left alone.
    EXPECT_EQ(device->LiveRenderSurfaceCount(), 0);
    EXPECT_NE(FindLoadedObject(kept->GetInstanceID()), nullptr);

    // Age 0 destroys every free texture at once.
    RenderTexture* justReleased = pool.Get(Desc(32, 32));
    const InstanceID justReleasedID = justReleased->GetInstanceID();
    pool.Release(justReleased);
    pool.CollectUnused(0);
    EXPECT_EQ(FindLoadedObject(justReleasedID), nullptr);
    // The one still taken is the texture from the start, which no collection touches however long
    // it is held.
    EXPECT_EQ(pool.GetTakenCount(), 1);
}

// Deletes one texture while it is free and one while it is taken, so both of the pool's lists hold
// an entry whose object is gone.
TEST_F(RenderTextureTest, PoolSkipsTexturesDestroyedBehindItsBack)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* gone = pool.Get(Desc(16, 16));
    pool.Release(gone);
    DeleteObjectNow(gone);
    RenderTexture* taken = pool.Get(Desc(16, 16));
    ASSERT_NE(taken, nullptr);
    // Number 2 shows that a new texture was made for an equal request. The destroyed one was
    // passed over, and its number is not given out again.
    EXPECT_STREQ(taken->GetName(), "TempBuffer 2");
    DeleteObjectNow(taken);
    // Neither the ageing nor the final destruction trips over them.
    pool.CollectUnused(0);
    pool.DestroyAll();
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTakenCount(), 0);
}

// Destroys a pool that holds both free and taken textures, and compares the device's memory with
// its value before the first request.
TEST_F(RenderTextureTest, DestroyingThePoolTakesEveryTextureAndItsMemory)
{
    const int64_t memoryBefore = device->GetRenderTextureMemory();
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    std::vector<InstanceID> ids;
    for (int32_t i = 0; i < 6; ++i)
    {
        // The widths run 64, 128, 256 and then repeat. Requests 0, 2 and 4 are released at once,
        // so request 3 finds the 64-wide texture of request 0 and request 5 the 256-wide one of
        // request 2. Six requests thus make four textures, of which three are taken and one is
        // free at the end.
        RenderTexture* texture = pool.Get(Desc(64 << (i % 3), 64));
        ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
        // Two IDs appear twice because of that reuse, which does no harm to the lookups below.
        ids.push_back(texture->GetInstanceID());
        if (i % 2 == 0)
            pool.Release(texture);
    }
    // No pooled texture may still be the active target when the pool is destroyed.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    EXPECT_GT(device->GetRenderTextureMemory(), memoryBefore);

    DeleteTempRenderTexturePool();
    EXPECT_EQ(GetTempRenderTexturePoolIfExists(), nullptr);
    // Textures that were never released are destroyed as well, so a pointer from Get does not
    // outlive the pool.
    for (InstanceID id : ids)
        EXPECT_EQ(FindLoadedObject(id), nullptr);
    EXPECT_EQ(device->GetRenderTextureMemory(), memoryBefore);
    EXPECT_EQ(device->LiveRenderSurfaceCount(), 0);
    // The hooks have nothing to do without a pool, and a new one starts numbering again.
    AgeTempRenderTextures();
    ReleaseFreeTempRenderTextures();
    EXPECT_EQ(GetTempRenderTexturePoolIfExists(), nullptr);
    // Asking for the pool makes a new one when there is none, unlike the IfExists form, which
    // returned null just above.
    EXPECT_STREQ(GetTempRenderTexturePool().Get(Desc(8, 8))->GetName(), "TempBuffer 1");
}

// The two default formats are placeholders for whatever the device prefers. The pool settles them
// when it answers the request, so the texture reports a real format, compared here with the
// device's own answer instead of a fixed value.
TEST_F(RenderTextureTest, PoolReplacesTheDeviceDefaultFormats)
{
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    TempRenderTextureDesc request = Desc(16, 16);
    request.format = kRTFormatDefault;
    EXPECT_EQ(pool.Get(request)->GetColorFormat(), device->GetDefaultRenderTextureFormat());
    // The first texture is still taken, so this request gets one of its own even on a device where
    // both defaults are the same format.
    request.format = kRTFormatDefaultHDR;
    EXPECT_EQ(pool.Get(request)->GetColorFormat(), device->GetDefaultHDRRenderTextureFormat());
}
