// Tests of video textures: the web-cam texture over a stand-in of the shell's capture functions (device lookup,
// capture start, frames, read-back, readable state), the CPU-side upload path and the frame hooks.
#include "audio/BaseVideoTexture.h"
#include "audio/VideoCaptureCalls.h"
#include "audio/WebCamTexture.h"
#include "audio/tests/AudioTestFixture.h"
#include "core/IAudio.h"
#include "core/PixelImage.h"
#include "core/ModuleInterfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "tests/support/LogCapture.h"
#include "textures/Texture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
// The shell as the web-cam texture sees it: named cameras, controllers that record what was asked of them, and
// frames of a size the test sets, whose texel (x, row) reads 0xRRCC00FF-like values made from both.
struct StandInCamera
{
    std::string name;
    bool front = false;
};

struct StandInController
{
    // The position in the camera list that the texture picked, as passed to create. The sizes and
    // rate below are likewise the requested ones, not those of the frames.
    int32_t device = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 0;
    // Opaque to the shell: it arrives with create and is handed back with each frame, which is how
    // OnCaptureFrame finds its texture.
    void* record = nullptr;
    std::vector<std::string> calls;
    // Zero until DeliverFrame sets it, and free to differ from the requested width.
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

struct StandInShell
{
    // The order counts, because a camera's position here is the device index that create receives.
    std::vector<StandInCamera> cameras;
    bool refuseCreate = false;
    int32_t renderingAPI = 2;
    bool textureCaches = true;
    // Grows during a test and does not shrink: destroy logs an event but keeps the entry. Indices
    // in the events therefore stay stable, and a second capture gets index 1 even after the first
    // was destroyed.
    std::vector<std::unique_ptr<StandInController>> controllers;
    std::vector<std::string> events;  // "destroy 0", "start 0" over all controllers
    int reads = 0;

    StandInController* Last() { return controllers.empty() ? nullptr : controllers.back().get(); }
    // Turns a capture handle into its creation order. An unknown handle gives -1, which would show
    // up in the events as "start -1".
    int IndexOf(void* capture) const
    {
        for (size_t i = 0; i < controllers.size(); ++i)
            if (controllers[i].get() == capture)
                return static_cast<int>(i);
        return -1;
    }
};

// The call table's lambdas capture nothing and reach the running test's shell through this
// pointer. They use it unchecked, so it must be set whenever the table is installed.
StandInShell* s_Shell = nullptr;

// The texel the stand-in's frames show at (x, y), y = 0 the top row, as B, G, R, A bytes.
void FrameTexel(int32_t x, int32_t y, uint8_t out[4])
{
    // The channels mix x and y differently so that swapped rows, columns or channels are noticed.
    // At (1, 2) the bytes are B 1, G 2, R 5, A 255; values wrap at 256.
    out[0] = static_cast<uint8_t>(x);
    out[1] = static_cast<uint8_t>(y);
    out[2] = static_cast<uint8_t>(x + 2 * y);
    out[3] = 255;
}

// Builds the table of shell functions that SetUp installs. State-changing calls leave an event, so
// tests compare the exact sequence the texture produced.
VideoCaptureCalls StandInCalls()
{
    VideoCaptureCalls calls;
    calls.listDevices = [](void* userData, void (*callback)(void*, const char*, bool)) {
        for (const StandInCamera& camera : s_Shell->cameras)
            callback(userData, camera.name.c_str(), camera.front);
    };
    calls.create = [](int32_t device, int32_t width, int32_t height, int32_t fps, void* record) -> void* {
        // Logged before the refusal check, so a refused capture still leaves its "create" event,
        // with no "start" after it.
        s_Shell->events.push_back("create " + std::to_string(device) + " " + std::to_string(width) + "x" +
                                  std::to_string(height) + "@" + std::to_string(fps));
        if (s_Shell->refuseCreate)
            return nullptr;
        auto controller = std::make_unique<StandInController>();
        controller->device = device;
        controller->width = width;
        controller->height = height;
        controller->fps = fps;
        controller->record = record;
        s_Shell->controllers.push_back(std::move(controller));
        // The raw pointer serves as the capture handle; the shell keeps ownership, so the handle
        // remains valid after destroy.
        return s_Shell->controllers.back().get();
    };
    calls.start = [](void* c) { s_Shell->events.push_back("start " + std::to_string(s_Shell->IndexOf(c))); };
    calls.pause = [](void* c) { s_Shell->events.push_back("pause " + std::to_string(s_Shell->IndexOf(c))); };
    calls.destroy = [](void* c) { s_Shell->events.push_back("destroy " + std::to_string(s_Shell->IndexOf(c))); };
    calls.frameSize = [](void* c, int32_t* w, int32_t* h) {
        auto* controller = static_cast<StandInController*>(c);
        *w = controller->frameWidth;
        *h = controller->frameHeight;
    };
    calls.readToMemory = [](void* c, void* destination, int32_t width, int32_t height) {
        (void)c;
        // Counts whole read-backs, which shows whether a second request for the same frame was
        // served from the buffer.
        ++s_Shell->reads;
        // Bottom row first.
        auto* out = static_cast<uint8_t*>(destination);
        // Buffer rows run upwards while FrameTexel counts from the top: with height 3, buffer row
        // 0 takes y = 2 and row 2 takes y = 0.
        for (int32_t row = 0; row < height; ++row)
            for (int32_t x = 0; x < width; ++x)
                FrameTexel(x, height - 1 - row, out + (static_cast<size_t>(row) * width + x) * 4);
    };
    // The first controller answers 90 and later ones 180, so a result of 0 can only come from the
    // texture itself.
    calls.rotationDeg = [](void* c) { return s_Shell->IndexOf(c) == 0 ? 90 : 180; };
    calls.isFlipped = [](void*) { return true; };
    calls.selectedRenderingAPI = [] { return s_Shell->renderingAPI; };
    calls.isTextureCacheSupported = [] { return s_Shell->textureCaches; };
    return calls;
}

// The CPU-side path alone: a video texture whose frame step only counts.
class CountingVideoTexture final : public BaseVideoTexture
{
public:
    CountingVideoTexture() : BaseVideoTexture(kMemTexture, kCreateObjectDefault) {}
    void UpdateFrame() override { ++frames; }
    int frames = 0;
};

class VideoTextureTest : public AudioTest
{
protected:
    void SetUp() override
    {
        // The texture class registers first, as the texture layer's hand-over does in the player.
        SetCoreClassCallbacks(ClassIDs::Texture, {&Texture::RegisterClass, nullptr, nullptr, nullptr});
        // The class tree is built in here, so the Texture callbacks above must already be set.
        // Caps, device and shell follow, before a test creates its first texture.
        AudioTest::SetUp();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        // With 2, textures keep their exact size. Tests of power-of-two padding set it to 0
        // themselves.
        GetGraphicsCaps().npotTextureSupport = 2;
        device = std::make_unique<RecordingGfxDevice>();
        SetMainGfxDevice(device.get());
        s_Shell = &shell;
        SetVideoCaptureCalls(StandInCalls());
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        // Web-cam textures go first, while shell and device are still there: deleting one with a
        // capture calls destroy, which uses s_Shell.
        FindObjectsOfClass(ClassIDs::WebCamTexture, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        SetVideoCaptureCalls(VideoCaptureCalls{});
        s_Shell = nullptr;
        // The global pointer is cleared before the device it points to is destroyed.
        SetMainGfxDevice(nullptr);
        device.reset();
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        AudioTest::TearDown();
        SetCoreClassCallbacks(ClassIDs::Texture, ClassCallbacks{});
    }

    // An empty name leaves the choice of camera to the texture, which takes device 0. TearDown
    // deletes the texture if the test does not.
    static WebCamTexture* NewWebCam(const std::string& name = "")
    {
        auto* texture = static_cast<WebCamTexture*>(
            Object::CreateFromClassID(ClassIDs::WebCamTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetDevice(name);
        return texture;
    }

    // The shell delivers a frame of this size to the latest capture.
    void DeliverFrame(int32_t width, int32_t height, uintptr_t native = 0x5000)
    {
        // Goes to the newest controller, so with two textures playing the second one gets the
        // frame. A failed ASSERT leaves this helper only; the calling test goes on.
        StandInController* controller = shell.Last();
        ASSERT_NE(controller, nullptr);
        controller->frameWidth = width;
        controller->frameHeight = height;
        // Enters the texture the way the shell would: the size is already readable through
        // frameSize when the call arrives.
        WebCamTexture::OnCaptureFrame(native, controller->record);
    }

    int CallCount(const std::string& prefix) const
    {
        // Matches the start of the recorded text, so "SetTexture" also counts SetTextureParams,
        // while "SetTexture " with its space does not.
        return static_cast<int>(std::count_if(device->Calls().begin(), device->Calls().end(),
                                              [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    StandInShell shell;
    std::unique_ptr<RecordingGfxDevice> device;
    LogCapture log;
};

TEST_F(VideoTextureTest, WebCamTextureIsClass158OnTheTextureClass)
{
    WebCamTexture* texture = NewWebCam();
    EXPECT_EQ(texture->GetClassID(), 158);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(158), ClassIDs::Texture);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_EQ(texture->GetBufferFormat(), 14);
    EXPECT_EQ(texture->GetPixelWidth(), 16);
    // Before any frame the texture is 16 by 16 at 4 bytes a texel, which makes 1024.
    EXPECT_EQ(texture->GetMemoryFootprint(), 16 * 16 * 4);
    EXPECT_TRUE(texture->IsReadable());
    EXPECT_FALSE(texture->IsPlaying());
}

TEST_F(VideoTextureTest, DuplicateNamesGetTryNumbersAndSelectTheirDevice)
{
    shell.cameras = {{"Cam"}, {"Cam", true}, {"Cam"}, {"Other"}};
    const std::vector<WebCamDeviceEntry> entries = WebCamTexture::ListDevices();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Cam");
    EXPECT_EQ(entries[1].name, "Cam 1");
    EXPECT_TRUE(entries[1].frontFacing);
    // The number is added to the name already tried, not to the original: "Cam" is taken, then
    // "Cam 1" is taken, so the third camera becomes "Cam 1 2".
    EXPECT_EQ(entries[2].name, "Cam 1 2");
    EXPECT_EQ(entries[3].name, "Other");

    struct Case
    {
        const char* name;
        int32_t index;
    };
    // An empty name picks the first device. The comparison respects case, so "cam" finds nothing,
    // answers -1 and logs.
    for (const Case& c : {Case{"Cam 1", 1}, Case{"Cam 1 2", 2}, Case{"Other", 3}, Case{"", 0}, Case{"cam", -1}})
        EXPECT_EQ(WebCamTexture::FindDevice(c.name), c.index) << c.name;
    EXPECT_EQ(log.Count("Cannot find webcam device cam."), 1);

    WebCamTexture* texture = NewWebCam("Cam 1");
    texture->Play();
    ASSERT_EQ(shell.controllers.size(), 1u);
    // The unique name leads back to the list position, so the second of the equally named cameras
    // is opened.
    EXPECT_EQ(shell.Last()->device, 1);
}

TEST_F(VideoTextureTest, UnknownOrMissingCameraLogsAndStillPlays)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* unknown = NewWebCam("Nope");
    unknown->Play();
    // Playing and capturing are separate states: a failed lookup leaves the texture playing but
    // without a capture, and not readable.
    EXPECT_TRUE(unknown->IsPlaying());
    EXPECT_FALSE(unknown->IsCapturing());
    EXPECT_FALSE(unknown->IsReadable());
    EXPECT_EQ(log.Count("Cannot find webcam device Nope."), 1);
    // The lookup fails before the shell is asked for a capture, so not even a "create" is logged.
    EXPECT_TRUE(shell.events.empty());

    shell.cameras.clear();
    WebCamTexture* first = NewWebCam();
    const char* noCamera = "No available webcams are found. Either there is no webcam connected, or they are all in "
                           "use by other applications (like Skype).";
    first->Play();
    EXPECT_EQ(log.Count(noCamera), 1);
    // With no capture held, Play searches again and logs again, even though the texture already
    // counts as playing.
    first->Play();
    EXPECT_EQ(log.Count(noCamera), 2);
    EXPECT_TRUE(first->IsPlaying());
    // The frame step of a texture without a capture does nothing.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(first->DidUpdateThisFrame());
}

TEST_F(VideoTextureTest, CaptureAsksForTheTruncatedRateAndStartsIt)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* texture = NewWebCam();
    texture->SetRequestedWidth(1000);
    texture->SetRequestedHeight(700);
    texture->SetRequestedFPS(29.97f);
    texture->Play();
    // 29.97 is cut to 29, not rounded to 30. The capture is started right after it is created.
    EXPECT_EQ(shell.events, (std::vector<std::string>{"create 0 1000x700@29", "start 0"}));
    EXPECT_TRUE(texture->IsCapturing());
    EXPECT_EQ(texture->GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture->IsVideoVerticallyMirrored());

    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    // Pause keeps the controller, so the next Play can start it again without another "create".
    EXPECT_TRUE(texture->IsCapturing());
    texture->Play();  // the same controller again
    EXPECT_EQ(shell.controllers.size(), 1u);
    texture->Stop();
    EXPECT_FALSE(texture->IsCapturing());
    // The shell would answer 90 for controller 0, so 0 here shows that a texture without a capture
    // does not ask it.
    EXPECT_EQ(texture->GetVideoRotationAngle(), 0);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());
    EXPECT_EQ(shell.events, (std::vector<std::string>{"create 0 1000x700@29", "start 0", "pause 0", "start 0", "destroy 0"}));
    texture->Play();  // a new capture after a stop
    EXPECT_EQ(shell.controllers.size(), 2u);
}

TEST_F(VideoTextureTest, RatesOutsideTheIntegerRangeAskForTheDevicesChoice)
{
    shell.cameras = {{"Cam"}};
    struct Case
    {
        float fps;
        const char* event;
    };
    // Truncation goes towards zero, so -2.5 becomes -2. 1e20, NaN and infinity do not fit an
    // int32_t, and converting them directly is undefined in C++, so they must be caught first;
    // they become 0.
    const Case cases[] = {{-2.5f, "create 0 0x0@-2"}, {1e20f, "create 0 0x0@0"},
                          {std::numeric_limits<float>::quiet_NaN(), "create 0 0x0@0"},
                          {std::numeric_limits<float>::infinity(), "create 0 0x0@0"}};
    for (const Case& c : cases)
    {
        // Deleting the previous texture logged a "destroy", which would otherwise be the first
        // event of this case.
        shell.events.clear();
        WebCamTexture* texture = NewWebCam();
        texture->SetRequestedFPS(c.fps);
        texture->Play();
        ASSERT_FALSE(shell.events.empty());
        EXPECT_EQ(shell.events.front(), c.event) << c.fps;
        DeleteObjectNow(texture);
    }
}

TEST_F(VideoTextureTest, RefusedCaptureStopsTheTexture)
{
    shell.cameras = {{"Cam"}};
    shell.refuseCreate = true;
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    EXPECT_FALSE(texture->IsCapturing());
    // A null handle from create leaves the texture playing without a capture. There is no "start"
    // event and, unlike a failed lookup, no log line.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(shell.events, (std::vector<std::string>{"create 0 0x0@0"}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VideoTextureTest, FramesSetSizesAndBindTheNativeTexture)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    // Creating and playing the texture may already have used the device; clearing here lets the
    // counts below cover frames alone.
    device->ClearCalls();

    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());  // no frame yet

    DeliverFrame(640, 480, 0x5000);
    // The native texture is registered when the frame arrives, before the update step runs.
    EXPECT_EQ(CallCount("RegisterNativeTexture"), 1);
    EXPECT_EQ(device->GetNativeTextureID(texture->GetTextureID()), 0x5000u);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(texture->GetVideoWidth(), 640);
    EXPECT_EQ(texture->GetImageDataWidth(), 640);
    EXPECT_EQ(texture->GetPaddedWidth(), 640);
    EXPECT_EQ(texture->GetPaddedHeight(), 480);
    // The trailing space keeps SetTextureParams out of this count.
    EXPECT_EQ(CallCount("SetTexture "), 1);
    EXPECT_EQ(CallCount("SetTextureParams"), 1);

    // The frame is taken once: the next step without a new frame updates nothing.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    EXPECT_EQ(CallCount("SetTexture "), 1);

    DeliverFrame(1280, 720, 0x6000);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(texture->GetVideoWidth(), 1280);
    EXPECT_EQ(texture->GetVideoHeight(), 720);
    // A later frame of another size changes the video size at once, but data and padded size stay
    // at the first frame's 640 by 480 until the pixels are asked for.
    EXPECT_EQ(texture->GetImageDataWidth(), 640);
    EXPECT_EQ(texture->GetPaddedHeight(), 480);
    // Reading the pixels brings data and padded size to the frame's.
    ASSERT_NE(texture->GetImageBuffer(), nullptr);
    EXPECT_EQ(texture->GetImageDataWidth(), 1280);
    EXPECT_EQ(texture->GetPaddedHeight(), 720);
}

TEST_F(VideoTextureTest, MetalSkipsTheDeviceBindingOfFrames)
{
    shell.cameras = {{"Cam"}};
    shell.renderingAPI = 4;
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    DeliverFrame(352, 288);
    // Cleared after the delivery, so just the update step is measured.
    device->ClearCalls();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    // Without the trailing space the prefix covers both SetTexture and SetTextureParams; neither
    // may be called, though the frame still counts as an update.
    EXPECT_EQ(CallCount("SetTexture"), 0);
}

TEST_F(VideoTextureTest, PixelsAreReadOncePerFrameBottomRowFirst)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    DeliverFrame(5, 3);
    const uint32_t* first = texture->GetImageBuffer();
    const uint32_t* second = texture->GetImageBuffer();
    // The second request returns the same buffer without a read-back. No update step is needed
    // between delivery and reading.
    EXPECT_EQ(shell.reads, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Row 0 of the buffer is the frame's bottom row (y = 2).
    const auto* bytes = reinterpret_cast<const uint8_t*>(first);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t x = 0; x < 5; ++x)
        {
            uint8_t expected[4];
            FrameTexel(x, 2 - row, expected);
            EXPECT_EQ(std::memcmp(bytes + (row * 5 + x) * 4, expected, 4), 0) << x << "," << row;
        }
    // Extracting converts the BGRA buffer into the destination's format (RGBA32, 4): R and B swap places.
    std::vector<uint8_t> rgba(5 * 3 * 4, 0);
    // The view's row stride is 5 texels of 4 bytes, 20 in all, so the result is tightly packed and
    // can be indexed by texel.
    ASSERT_TRUE(texture->ExtractImage(PixelImageView(5, 3, 5 * 4, 4, rgba.data())));
    for (int32_t texel = 0; texel < 15; ++texel)
    {
        EXPECT_EQ(rgba[texel * 4 + 0], bytes[texel * 4 + 2]) << texel;
        EXPECT_EQ(rgba[texel * 4 + 1], bytes[texel * 4 + 1]) << texel;
        EXPECT_EQ(rgba[texel * 4 + 2], bytes[texel * 4 + 0]) << texel;
        EXPECT_EQ(rgba[texel * 4 + 3], 255) << texel;
    }
    // A new frame is read again.
    DeliverFrame(5, 3);
    // The new frame has the same size as the last, so the second read must come from the frame
    // being new, not from a size change.
    texture->GetImageBuffer();
    EXPECT_EQ(shell.reads, 2);
}

TEST_F(VideoTextureTest, ReadableStateChecks)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* texture = NewWebCam();
    EXPECT_TRUE(texture->CanSetReadable(true));
    EXPECT_TRUE(texture->CanSetReadable(false));
    shell.textureCaches = false;
    // Missing texture caches block only the switch to not readable; switching to readable is still
    // allowed below.
    EXPECT_FALSE(texture->CanSetReadable(false));
    EXPECT_EQ(log.Count("Can't change readable state because CVOpenGLESTextureCache is not supported."), 1);
    EXPECT_TRUE(texture->CanSetReadable(true));
    texture->Play();
    // Being in play blocks the change even for a value that was accepted a moment ago, and logs
    // its own message.
    EXPECT_FALSE(texture->CanSetReadable(true));
    EXPECT_EQ(log.Count("Can't change readable state while already playing."), 1);
}

TEST_F(VideoTextureTest, HooksPauseAndStopEveryTextureInOrder)
{
    shell.cameras = {{"Cam"}, {"Back"}};
    WebCamTexture* first = NewWebCam("Cam");
    WebCamTexture* second = NewWebCam("Back");
    first->Play();
    second->Play();
    IAudio* audio = GetAudioInterface();
    ASSERT_NE(audio, nullptr);
    // Drops the create and start events, so the comparisons below begin with the pause.
    shell.events.clear();
    audio->PauseVideoTextures();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(shell.events, (std::vector<std::string>{"pause 0", "pause 1"}));
    first->Play();
    // The frame goes to the paused second texture, which shows that a waiting frame does not bring
    // it into the update step.
    DeliverFrame(8, 8);  // to the second capture
    audio->UpdateVideoTextures();
    EXPECT_FALSE(second->DidUpdateThisFrame());  // paused: no frame step
    // Stop reaches paused textures too: the second was not restarted, yet its capture is destroyed
    // after the first one's.
    audio->StopVideoTextures();
    EXPECT_FALSE(first->IsCapturing());
    EXPECT_FALSE(second->IsCapturing());
    EXPECT_EQ(shell.events, (std::vector<std::string>{"pause 0", "pause 1", "start 0", "destroy 0", "destroy 1"}));
}

TEST_F(VideoTextureTest, DestroyingAPlayingTextureStopsItsCapture)
{
    shell.cameras = {{"Cam"}};
    WebCamTexture* texture = NewWebCam();
    texture->Play();
    // Compared as a difference, so the test does not depend on how many other video textures are
    // registered.
    const size_t before = BaseVideoTexture::VideoTextures().size();
    DeleteObjectNow(texture);
    EXPECT_EQ(shell.events.back(), "destroy 0");
    EXPECT_EQ(BaseVideoTexture::VideoTextures().size(), before - 1);
}

TEST_F(VideoTextureTest, CpuPathPadsToPowersOfTwoAndSetsTheUVScale)
{
    GetGraphicsCaps().npotTextureSupport = 0;
    CountingVideoTexture texture;
    device->ClearCalls();
    // 100 by 30 is padded up to 128 by 32. The data is one texel larger than the picture each way,
    // 101 by 31, leaving a spare column and row for the edge copy.
    texture.InitVideoMemory(100, 30);
    EXPECT_EQ(texture.GetPaddedWidth(), 128);
    EXPECT_EQ(texture.GetPaddedHeight(), 32);
    EXPECT_EQ(texture.GetImageDataWidth(), 101);
    EXPECT_EQ(texture.GetImageDataHeight(), 31);
    EXPECT_FLOAT_EQ(texture.GetUVScaleX(), 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(texture.GetUVScaleY(), 30.0f / 32.0f);
    ASSERT_NE(texture.GetImageBuffer(), nullptr);
    // Every data texel starts opaque black in ARGB (255).
    const uint32_t* buffer = texture.GetImageBuffer();
    EXPECT_TRUE(std::all_of(buffer, buffer + 101 * 31, [](uint32_t texel) { return texel == 255u; }));
    EXPECT_EQ(CallCount("DeleteTexture"), 1);
    EXPECT_EQ(CallCount("UploadTexture2D"), 1);
    EXPECT_EQ(CallCount("SetTextureParams"), 1);
    EXPECT_TRUE(texture.DidUpdateThisFrame());

    // Sizes equal where the device takes any size: data size is the video size capped by it.
    GetGraphicsCaps().npotTextureSupport = 2;
    // The padded width is now exactly 100, so the spare column has no room: the data width is the
    // smaller of 101 and 100.
    texture.InitVideoMemory(100, 30);
    EXPECT_EQ(texture.GetPaddedWidth(), 100);
    EXPECT_EQ(texture.GetImageDataWidth(), 100);
    EXPECT_FLOAT_EQ(texture.GetUVScaleX(), 1.0f);

    // The edge copy of the sub-image upload: the last row and column repeat beside the picture.
    GetGraphicsCaps().npotTextureSupport = 0;
    // 3 by 2 pads to 4 by 2: the width has room for one spare column, while the height is already
    // a power of two and gets no spare row.
    texture.InitVideoMemory(3, 2);  // padded 4x2, data 4x2
    uint32_t* image = texture.GetImageBuffer();
    for (int32_t i = 0; i < 8; ++i)
        image[i] = 0x100u + static_cast<uint32_t>(i);
    device->ClearCalls();
    texture.UploadSubImage();
    // Index 3 is the spare column of row 0 and takes the value of index 2, 0x102. Index 7 does the
    // same for row 1 and takes 0x106 from index 6.
    EXPECT_EQ(image[3], image[2]);
    EXPECT_EQ(image[7], image[6]);
    EXPECT_EQ(image[0], 0x100u);
    EXPECT_EQ(CallCount("UploadTextureSubData2D"), 1);
}

TEST_F(VideoTextureTest, OverflowingSizesAreRefusedWithoutAllocation)
{
    CountingVideoTexture texture;
    // Data height = video height = INT32_MAX: the spare row does not fit.
    texture.InitVideoMemory(4, INT32_MAX);
    EXPECT_EQ(log.Count("integer overflow in addition"), 1);
    // The refused addition ends the attempt, so the buffer size is not multiplied out afterwards.
    EXPECT_EQ(log.Count("integer overflow in multiplication"), 0);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    // 70000 times 70000 is 4,900,000,000, beyond even an unsigned 32-bit count. Each side alone is
    // fine, so this case passes the addition and fails at the multiplication.
    texture.InitVideoMemory(70000, 70000);
    EXPECT_EQ(log.Count("integer overflow in multiplication"), 1);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    // A texture that is not readable uploads without a buffer.
    texture.SetReadable(false);
    device->ClearCalls();
    texture.InitVideoMemory(8, 8);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    EXPECT_EQ(CallCount("UploadTexture2D"), 0);
    // The sampling parameters are still set, although there are no pixels to upload.
    EXPECT_EQ(CallCount("SetTextureParams"), 1);
}

TEST_F(VideoTextureTest, UpdateStepsOnlyPlayingTextures)
{
    CountingVideoTexture idle;
    CountingVideoTexture playing;
    playing.Play();
    // Set by hand so that the check at the end can show the update clearing the flag of a texture
    // that is not playing.
    idle.SetDidUpdateThisFrame(true);
    BaseVideoTexture::UpdateVideoTextures();
    // The idle texture is registered like the other but gets no frame step.
    EXPECT_EQ(idle.frames, 0);
    EXPECT_EQ(playing.frames, 1);
    EXPECT_FALSE(idle.DidUpdateThisFrame());
}
} // namespace
