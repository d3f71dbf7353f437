// tavix-player: the game. The shell's entry on the host device, with the engine's bridge as the engine calls.
//
// Host options (taken off the command line before the engine sees it; kPlayerUsage lists them):
//   --screen WxH[@scale]   the main screen in points and its scale
//   --device-machine MODEL the stand-in device's hardware model string (its generation follows from it)
//   --frames N             terminate after N frames have run
//   --quit-at SECONDS      terminate once the host clock reaches SECONDS, without resigning active first (frames
//                          paused by a movie or a page do not count toward --frames)
//   --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)
//   --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing
//   --screenshot PATH      at termination, the main view's last presented frame as a PNG
//   --screenshot-at FRAME:PATH
//                          once the main view has presented FRAME frames, that frame as a PNG (repeatable)
//   --touch-script FILE    replays the file's timed touches through the host's touch screen
//   --record-touches FILE  writes every touch and keyboard step the game takes in to FILE as touch-script lines
//   --random-seed N        seeds every random source the game reaches from N (a signed 32-bit number)
//   --request-resolution WxH
//                          once the engine runs, asks the screen manager for that rendering resolution in pixels,
//                          as a script could; frames are then drawn off-screen and scaled onto the screen
//   --lose-context-at-frame N
//                          after N frames ran, empties the OpenGL ES context as a context loss would; the device
//                          rebuilds what the engine holds before the next frame draws
//   --script-messages FILE appends the file's timed messages for scene objects' scripts from a host thread
//   --app-events FILE      delivers the file's timed application events (background, foreground, memory warning,
//                          resigning and becoming active) through the application, as its signals would
//   --external-screen WxH[@scale][,SECONDS]
//                          connects an external screen of that size in points at SECONDS on the host clock after
//                          launch (at launch without them)
//   --input-trace          prints each frame's input (touches, emulated mouse) and game time
//   --frame-stats          prints each presented frame's draw calls, batches, triangles and vertices
//   --gfx-threaded         the device runs on a graphics worker thread behind the threaded client
//   --window               opens a host window (the default when a display exists); --headless opens none
//   --bundle FOLDER        plays FOLDER/Data instead of the Data folder beside the program
//   --audio-capture FILE.wav
//                          mixes the game's sound into FILE.wav instead of the audio device, paced by the game's
//                          clock
//   --write-script-metadata PATH
//                          writes the metadata file of the script classes this program carries and exits; the
//                          build writes Data/Managed/Metadata/global-metadata.dat with it
//   --net-server PORT      once the first level has loaded, hosts a network game on PORT (every local address)
//   --net-connections N    the clients the hosted game takes (1 to 1024; 32 without it)
//   --net-connect HOST:PORT
//                          once the first level has loaded, joins the network game at HOST:PORT
//   --net-password TEXT    the hosted game's incoming password, or the joined game's connect password
//   --net-master HOST:PORT the master server a hosted game registers with
//   --net-register TYPE NAME COMMENT
//                          registers the hosted game with the master server as NAME of game type TYPE
//   --download URL         once the global managers are loaded, fetches the download file at URL, opens its files
//                          under their names and loads the level of --download-level from it
//   --download-version N   keeps the download in the download cache as version N (in memory without it)
//   --download-crc HEX     refuses the download unless its data has this CRC-32
//   --download-level NAME  the level of the download to load once it is in
//   --quit-after-download N
//                          terminate N frames after the download ended (its level loaded, or its failure logged)
//   --date YYYY-MM-DDTHH:MM:SSZ
//                          on virtual time, the device's date at launch (the system's date without it)
//   --remote-notification WHEN:FILE
//                          the push service delivers the JSON payload of FILE at WHEN seconds after launch on the
//                          host clock, or in the launch options with WHEN "launch"
//   --push-registration-error TEXT
//                          the application's remote-notification registration fails with TEXT (empty: an error
//                          without description) instead of answering with the device token
//   --backend URL          the game's backend, download, probe and publisher addresses all at URL for the run
//                          (http for 127.0.0.1 or localhost only, https for any other host)
//   --settings FILE        the game's settings for the run, from a JSON object of texts (removed at the end)
//   --url-opener PROGRAM   the program an opened address is handed to (as its one argument) instead of xdg-open
//   --game-services FILE   the game services (player, friends, achievements) come from the JSON services FILE
//                          instead of the bundle's "GameServices.json"
//   --store-kit FILE       the store kit's products, payment-queue transactions, store receipt and lookup latency
//                          come from the JSON store FILE (without it the queue is empty, every product unknown)
//   --video FILE           once the engine runs, plays the movie FILE in a view over the game until it ends
//   --video-texture FILE   once the engine runs, plays the movie FILE in texture mode and draws its frame texture
//                          over the game (OpenGL ES) until it ends
//   --ads DIR              ads come from the folder DIR (schedule.txt and PNG creatives)
//   --ad-banner LAYOUT[,medium]
//                          once the engine runs, an ad banner (or medium rectangle) on the root view, shown
//   --ad-interstitial[,auto]
//                          once the engine runs, an interstitial on the root view controller, shown once loaded
//   --movie FILE[,cancel]  once the engine runs, plays the movie FILE over the whole game with the engine paused
//                          until it ends (with cancel, or a touch ends it)
//   --web-page URL[,SECONDS]
//                          opens the page at URL with a Close button over the game at SECONDS on the host clock
//                          (once the engine runs without it), the engine paused until Close
//   --metal                the device has the Metal framework, so the rendering-API choice can take Metal
//   --metal-transcript PATH
//                          when the player exits, writes the Metal kit's transcript of calls to PATH
//   --web-transcript PATH  when the player exits, writes the web views' transcript (loads, decisions, evaluated
//                          scripts) to PATH as JSON
//   --social-accounts FILE the device's social accounts and how their store answers, from the JSON FILE
//   --list-classes, --help
// A refused option prints its reason and the usage and exits with status 2.
//
// SIGUSR1 sends the application to the background or brings it back, SIGUSR2 is a memory warning.
#include "scripting/ScriptBindings.h"
#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "core/PlatformTime.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/HostFrameImage.h"
#include "kits/ios/AppEventFile.h"
#include "kits/ios/SocialAccountStore.h"
#include "kits/ios/WebView.h"
#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/Geometry.h"
#include "kits/ios/Host.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/HostWindow.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PropertyList.h"
#include "kits/ios/URLOpener.h"
#include "kits/ios/PushService.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Screen.h"
#include "kits/ios/StoreKit.h"
#include "kits/ios/ScriptMessageFile.h"
#include "kits/ios/Device.h"
#include "kits/ios/Touch.h"
#include "kits/ios/TouchScript.h"
#include "kits/ios/TouchScriptRecorder.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalFramework.h"
#include "kits/metal/MetalLayer.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/SeededRandom.h"
#include "audio/AudioManager.h"
#include "network/MasterServerInterface.h"
#include "network/NetworkManager.h"
#include "player/DownloadedLevel.h"
#include "player/EngineRegistration.h"
#include "player/PlayerStartup.h"
#include "player/TimeManager.h"
#include "platform_ios/GLESContextBridge.h"
#include "platform_ios/GameCenterService.h"
#include "player/iPhoneUtilities.h"
#include "scripting/RandomBindings.h"
#include "shell/DisplayConnection.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/MetalHelper.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/metal/MetalBridge.h"
#include "shell/RenderingAPISelection.h"
#include "shell/TavixDisplaySurface.h"
#include "shell/GlesHelper.h"
#include "shell/ShellMain.h"
#include "shell/TavixAppController.h"
#include "shell/TavixView.h"
#include "shell/AdsOverGame.h"
#include "shell/ShellPageAndMovie.h"
#include "shell/VideoOverlay.h"
#include "shell/app/PlayerBackend.h"
#include "shell/app/PlayerWiring.h"
#include "kits/ios/CaptureDevice.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string s_ScreenshotPath;
std::string s_MetalTranscriptPath;
bool s_ScreenshotFailed = false;   // the run then exits 1: a test or script waiting for the picture must know

// A --screenshot-at: the main view's FRAMEth presented frame, written once it is presented.
struct TimedScreenshot
{
    uint64_t frame = 0;  // from 1
    std::string path;    // absolute
    bool written = false;
};
std::vector<TimedScreenshot> s_TimedScreenshots; // in the order given
eagl::EAGLDrawable* PresentingLayer();

// An option names a file from where the program was started; the engine resolves relative paths against the Data
// folder.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).string();
    return absolute.empty() ? path : absolute;
}

// A movie named by URL stays as given (the player reads http and https through the host's URL loading; texture
// mode refuses them with its own report); a path is made absolute.
std::string MovieLocation(const std::string& given)
{
    return given.find("://") != std::string::npos ? given : AbsolutePath(given);
}
std::shared_ptr<mtlkit::CAMetalLayer> PresentingMetalLayer();

// After the transcript, one line per accepted draw in order: its encoder and call, the buffers bound at each
// vertex and fragment index ("index:buffer#N@offset"), and in hex the first stream's bytes (vertex index 1, up to
// 1 KB from its offset) and the two constant areas.
void WriteMetalDrawRecords(std::FILE* file, const mtlkit::MTLDevice& device)
{
    auto hex = [](const uint8_t* bytes, size_t count) {
        std::string text;
        char pair[3];
        for (size_t i = 0; i < count; ++i)
        {
            std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
            text += pair;
        }
        return text;
    };
    auto bindings = [](const std::vector<mtlkit::MTLRecordedBinding>& bound) {
        std::string text;
        for (const mtlkit::MTLRecordedBinding& b : bound)
            text += (text.empty() ? "" : ",") + std::to_string(b.index) + ":buffer#" + std::to_string(b.bufferId) +
                    "@" + std::to_string(b.offset);
        return text;
    };
    size_t number = 0;
    for (const mtlkit::MTLRecordedDraw& draw : device.RecordedDraws())
    {
        std::string stream;
        for (const mtlkit::MTLRecordedBinding& b : draw.vertexBuffers)
            if (b.index == 1)
                stream = hex(b.bytes.data(), b.bytes.size());
        std::fprintf(file, "drawRecord %zu %s %s | vertex %s | fragment %s | stream0 %s | vertexConstants %s | fragmentConstants %s",
                     ++number, draw.encoder.c_str(), draw.call.c_str(), bindings(draw.vertexBuffers).c_str(),
                     bindings(draw.fragmentBuffers).c_str(), stream.c_str(),
                     hex(draw.vertexConstants.data(), draw.vertexConstants.size()).c_str(),
                     hex(draw.fragmentConstants.data(), draw.fragmentConstants.size()).c_str());
        // Fogged draws: the fog entry they read.
        if (!draw.vertexIndex6Bytes.empty())
            std::fprintf(file, " | fog %s", hex(draw.vertexIndex6Bytes.data(), draw.vertexIndex6Bytes.size()).c_str());
        std::fputc('\n', file);
    }
}

// Written when the application terminates, while the view still holds its last frame.
// The presented frame with the content images of the root view's visible views (a movie) drawn over it.
const eagl::HostFrameImage& FrameWithViewImages(const eagl::HostFrameImage& presented)
{
    static eagl::HostFrameImage composed;
    const AppControllerFacts& facts = GetAppControllerFacts();
    std::shared_ptr<ioskit::View> root = facts.rootView != nullptr ? facts.rootView() : nullptr;
    if (root == nullptr)
        return presented;
    composed = presented;
    if (composed.rgba.size() == static_cast<size_t>(composed.width) * static_cast<size_t>(composed.height) * 4)
        DrawViewContentImages(*root, composed.width, composed.height, composed.rgba.data());
    return composed;
}

// Writes 4-byte pixels of the format, top row first, as a screenshot at path; the copy is flipped, as engine images
// start with their bottom row. Null when written, else why not.
const char* WriteTopDownScreenshot(const std::string& path, int32_t width, int32_t height, int32_t format,
                                   const uint8_t* bytes, size_t size)
{
    if (size != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return "Failed to store screen shot";
    PixelImage image(width, height, kTexFormatRGBA32);
    image.View().BlitFrom(PixelImageView(width, height, width * 4, format, const_cast<uint8_t*>(bytes)), kBlitCopy);
    image.View().FlipVertically();
    return WriteImageAsPNGFile(image.View(), path) ? nullptr : "Failed to store screen shot";
}

void ReportScreenshot(const std::string& path, const char* error, uint64_t presentedFrame)
{
    if (error != nullptr)
    {
        s_ScreenshotFailed = true;
        std::fprintf(stderr, "tavix-player: no screenshot written to \"%s\": %s\n", path.c_str(), error);
        return;
    }
    std::fprintf(stderr, "tavix-player: presented frame %llu written to \"%s\"\n",
                 static_cast<unsigned long long>(presentedFrame), path.c_str());
}

// A graphics worker may still be replaying the last frames: what is read of the screen waits for it.
void FinishThreadedRendering()
{
    if (GetGfxThreadingMode() == kGfxThreadingThreaded && IsGfxDevicePresent())
        GetMainGfxDevice().FinishRendering();
}

// How many frames the main view has presented, its presents still queued on a worker included.
uint64_t PresentedFrameCount()
{
    FinishThreadedRendering();
    if (std::shared_ptr<mtlkit::CAMetalLayer> metalLayer = PresentingMetalLayer())
        return metalLayer->PresentedDrawableCount();
    const eagl::EAGLDrawable* layer = PresentingLayer();
    return layer != nullptr ? layer->PresentedFrameCount() : 0;
}

// The one screenshot writer: the main view's last presented frame (the Metal layer's BGRA8 drawable, or the
// OpenGL ES layer's frame with the visible views' images over it) as a PNG at path. Null when written, else why
// not; outPresented is the count of frames presented, the written one last.
const char* WritePresentedFrame(const std::string& path, uint64_t& outPresented)
{
    outPresented = PresentedFrameCount();
    if (outPresented == 0)
        return "no frame was presented";
    if (std::shared_ptr<mtlkit::CAMetalLayer> metalLayer = PresentingMetalLayer())
    {
        const mtlkit::CAMetalPresentedFrame frame = metalLayer->LastPresentedFrame();
        if (frame.pixelFormat != mtlkit::MTLPixelFormatBGRA8Unorm)
            return "Failed to store screen shot";
        return WriteTopDownScreenshot(path, static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height),
                                      kTexFormatBGRA32, frame.bytes.data(), frame.bytes.size());
    }
    const eagl::HostFrameImage& frame = FrameWithViewImages(PresentingLayer()->PresentedFrame());
    return WriteTopDownScreenshot(path, frame.width, frame.height, kTexFormatRGBA32, frame.rgba.data(), frame.rgba.size());
}

std::string s_WebTranscriptPath;

void WriteWebTranscript()
{
    std::FILE* file = std::fopen(s_WebTranscriptPath.c_str(), "w");
    if (file == nullptr)
    {
        std::fprintf(stderr, "tavix-player: the web transcript cannot be written to \"%s\"\n", s_WebTranscriptPath.c_str());
        return;
    }
    const std::string text = ioskit::WebTranscript::ToJSON(ioskit::WebTranscript::Entries());
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

void WriteMetalTranscript()
{
    FinishThreadedRendering();
    std::shared_ptr<mtlkit::MTLDevice> device = GetMetalDevice();
    // The frames still running add their lines and report their completion first.
    WaitForFramesInFlightMTL();
    std::FILE* file = std::fopen(s_MetalTranscriptPath.c_str(), "w");
    if (file == nullptr)
    {
        std::fprintf(stderr, "tavix-player: the Metal transcript cannot be written to \"%s\"\n",
                     s_MetalTranscriptPath.c_str());
        return;
    }
    if (device != nullptr)
    {
        for (const std::string& line : device->transcript().Lines())
            std::fprintf(file, "%s\n", line.c_str());
        WriteMetalDrawRecords(file, *device);
    }
    std::fclose(file);
    if (device != nullptr)
        std::fprintf(stderr, "tavix-player: %u Metal frames, completed up to frame %u\n", GetMetalFrameCounter(),
                     MetalCompletedFrameIndex());
    else
        std::fprintf(stderr, "tavix-player: no Metal device ran: the Metal transcript \"%s\" is empty\n",
                     s_MetalTranscriptPath.c_str());
}

// The last frame is the one the game presented last, also when a worker still had presents queued.
void WriteTerminationScreenshot()
{
    uint64_t presented = 0;
    const char* error = WritePresentedFrame(s_ScreenshotPath, presented);
    ReportScreenshot(s_ScreenshotPath, error, presented);
}

// After every frame: a --screenshot-at whose frame the main view has just presented is written, as the
// termination's screenshot would be had the run stopped here.
void WriteTimedScreenshots()
{
    bool pending = false;
    for (const TimedScreenshot& shot : s_TimedScreenshots)
        pending = pending || !shot.written;
    if (!pending)
        return;
    const uint64_t presented = PresentedFrameCount();
    for (TimedScreenshot& shot : s_TimedScreenshots)
    {
        if (shot.written || shot.frame != presented)
            continue;
        shot.written = true;
        uint64_t count = 0;
        const char* error = WritePresentedFrame(shot.path, count);
        ReportScreenshot(shot.path, error, count);
    }
}

// At termination, a --screenshot-at frame that was never presented is a failed screenshot.
void ReportUnwrittenTimedScreenshots()
{
    for (const TimedScreenshot& shot : s_TimedScreenshots)
    {
        if (shot.written)
            continue;
        const std::string why = FormatString("frame %llu was never presented", static_cast<unsigned long long>(shot.frame));
        ReportScreenshot(shot.path, why.c_str(), 0);
    }
}

std::shared_ptr<mtlkit::CAMetalLayer> PresentingMetalLayer()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr || main->surface()->api != apiMetal)
        return nullptr;
    return main->surfaceMTL()->layer;
}

eagl::EAGLDrawable* PresentingLayer()
{
    TavixAppController* controller = TavixAppController::Current();
    return controller != nullptr && controller->tavixView() != nullptr ? controller->tavixView()->EAGLLayer() : nullptr;
}

// Input frames are counted from the first turn end with the game UI up, for a touch script's replay and for a
// recording alike, so a recorded frame step replays into the input of the same frame.
bool s_InputFramesStarted = false;
uint64_t s_InputStartFires = 0;

void StartInputFramesOnce()
{
    if (s_InputFramesStarted || !GetAppControllerState().engineReady)
        return;
    s_InputFramesStarted = true;
    s_InputStartFires = ioskit::DisplayLink::TotalFireCount();
}

uint64_t InputFramesDone()
{
    return s_InputFramesStarted ? ioskit::DisplayLink::TotalFireCount() - s_InputStartFires : 0;
}

// Once the game UI is up, the touch script's steps go to the touch screen as they fall due: frames are counted
// from that moment, and so is the script's time.
void ReplayTouchScript(ioskit::TouchScriptReplay& replay)
{
    if (replay.Finished() || !GetAppControllerState().engineReady)
        return;
    StartInputFramesOnce();
    replay.Advance(ioskit::RunLoop::Main().Now(), InputFramesDone(), ioskit::TouchScreen::Main());
}

// The frame whose input takes what arrives now: the next one (the first before the game UI is up).
int64_t RecordedInputFrame()
{
    return static_cast<int64_t>(InputFramesDone()) + 1;
}

// Before the first script runs: the engine's generator as Random.seed = N seeds it, the runtime's own source for
// an unseeded System.Random and Guid.NewGuid, and the vendor identifier of a home that has none, drawn now from a
// stream of its own so the scripts' draws do not move it.
void ApplyRandomSeed(int32_t seed)
{
    SeedScriptRandom(seed);
    ravlex::SeedRuntimeRandom(seed);
    ravlex::SeededRandom vendorStream((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 32) | 0x56454E44u);
    uint8_t vendorBytes[16];
    vendorStream.Fill(vendorBytes, sizeof(vendorBytes));
    ioskit::Device::Current().SetFreshIdentifierBytes(vendorBytes);
    ioskit::Device::Current().IdentifierForVendor();
    std::fprintf(stderr, "tavix-player: random seed %d\n", seed);
}

// Every message line due by now goes to the replay's host thread, which appends it; the turn waits for that.
void ReplayScriptMessages(ioskit::ScriptMessageReplay& replay, double launchSeconds)
{
    if (replay.Finished())
        return;
    replay.Advance(ioskit::RunLoop::Main().Now() - launchSeconds, GetPlayerRunSummary().framesRun);
}

void ConnectExternalScreen(const ioskit::ScreenDesc& desc)
{
    ioskit::Screen::Connect(desc);
    std::fprintf(stderr, "tavix-player: an external screen of %dx%d pixels connected at host time %.6f s, after %llu frames\n",
                 ioskit::PixelsForPoints(desc.boundsPoints.width, desc.scale),
                 ioskit::PixelsForPoints(desc.boundsPoints.height, desc.scale), ioskit::HostSeconds(),
                 static_cast<unsigned long long>(GetPlayerRunSummary().framesRun));
}

// The resolution request goes in once the engine runs, through the bridge call a script's request takes.
void RequestResolutionOnce(uint32_t width, uint32_t height)
{
    static bool s_Requested = false;
    if (s_Requested || !GetAppControllerState().engineReady)
        return;
    s_Requested = true;
    if (GetEngineCalls().requestResolution != nullptr)
        GetEngineCalls().requestResolution(width, height);
}

// Once the frame count is reached, the main display's context loses its objects and the device is told so.
void LoseContextOnce(int64_t frame)
{
    static bool s_Lost = false;
    if (s_Lost || !GetAppControllerState().engineReady ||
        GetPlayerRunSummary().framesRun < static_cast<uint64_t>(frame))
        return;
    s_Lost = true;
    const size_t objects = LoseMainDisplayContextObjects();
    GLESContextMarkRecreated();
    std::fprintf(stderr, "tavix-player: the OpenGL ES context lost %zu objects after frame %lld\n", objects,
                 static_cast<long long>(frame));
}

// The network game the host options ask for.
struct NetworkGameOptions
{
    int32_t serverPort = -1;        // -1: no server
    int32_t connections = -1;       // -1: not given
    std::string connectHost;        // empty: no client
    uint16_t connectPort = 0;
    std::string password;
    std::string masterHost;         // empty: the master server's default address
    uint16_t masterPort = 0;
    bool registerHost = false;
    std::string registerType;
    std::string registerName;
    std::string registerComment;
};

constexpr int32_t kDefaultNetworkConnections = 32;
constexpr int32_t kMaxNetworkConnections = 1024;
constexpr size_t kMaxNetworkPasswordBytes = 255;

// The hosted game's row at the master server: its address first, then the registration, sent once connected.
void RegisterHostedGame(const NetworkGameOptions& options)
{
    if (!options.registerHost)
        return;
    MasterServerInterface* masterServer = MasterServerInterface::Instance();
    if (masterServer == nullptr)
    {
        std::fprintf(stderr, "tavix-player: no master server interface is loaded, the game is not registered\n");
        return;
    }
    if (!options.masterHost.empty() && !masterServer->SetMasterServerHost(options.masterHost, options.masterPort))
    {
        std::fprintf(stderr, "tavix-player: the master server \"%s\" does not resolve, the game is not registered\n",
                     options.masterHost.c_str());
        return;
    }
    masterServer->RegisterHost(options.registerType, options.registerName, options.registerComment);
}

// The game starts or joins once, when the first level has loaded; a refusal is said and the player goes on.
void StartNetworkGameOnce(const NetworkGameOptions& options)
{
    static bool s_Started = false;
    if (s_Started || !GetAppControllerState().engineReady)
        return;
    s_Started = true;
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
    {
        std::fprintf(stderr, "tavix-player: no network manager is loaded, no network game\n");
        return;
    }
    if (options.serverPort >= 0)
    {
        const int32_t connections = options.connections > 0 ? options.connections : kDefaultNetworkConnections;
        if (!manager->StartServer(static_cast<uint16_t>(options.serverPort), static_cast<uint16_t>(connections),
                                  options.password))
        {
            std::fprintf(stderr, "tavix-player: no network game could be hosted on port %d\n", options.serverPort);
            return;
        }
        RegisterHostedGame(options);
        return;
    }
    if (manager->StartClient(options.connectHost, options.connectPort, options.password) != 0)
        std::fprintf(stderr, "tavix-player: the network game at %s:%u could not be joined\n",
                     options.connectHost.c_str(), static_cast<unsigned>(options.connectPort));
}

// The window shows each newly presented frame.
void ShowPresentedFrame(ioskit::HostWindow& window)
{
    static uint64_t s_Shown = 0;
    const eagl::EAGLDrawable* layer = PresentingLayer();
    if (layer == nullptr || layer->PresentedFrameCount() == s_Shown)
        return;
    s_Shown = layer->PresentedFrameCount();
    const eagl::HostFrameImage& frame = FrameWithViewImages(layer->PresentedFrame());
    window.Blit(frame.width, frame.height, frame.rgba.data());
}

void PrintRunSummary()
{
    const PlayerRunSummary& summary = GetPlayerRunSummary();
    std::fprintf(stderr, "tavix-player: %llu frames ran, game time %.6f s, host clock %.6f s\n",
                 static_cast<unsigned long long>(summary.framesRun), summary.gameTime, ioskit::HostSeconds());
}

// What the push service is asked to do.
struct PushOptions
{
    bool haveStartDate = false;
    double startDate = 0.0;                  // seconds since the reference date
    bool haveLaunchPayload = false;
    ioskit::Value launchPayload;
    std::vector<std::pair<double, ioskit::Value>> timedPayloads;  // seconds after launch, payload
    bool registrationFails = false;
    std::string registrationErrorText;       // empty: an error without description

    bool AnyPushOption() const { return haveLaunchPayload || !timedPayloads.empty() || registrationFails; }
};

// The stand-in device's largest drawable side, in pixels: a bigger screen could never be presented.
constexpr int kMaxScreenPixels = 8192;

// The host options, read off the command line before the engine sees it.
struct PlayerCommandLine
{
    ioskit::DeviceFacts device;
    ioskit::ApplicationRunOptions runOptions;
    bool virtualTime = false;
    double frameClockSeconds = 0.0;     // 0: the display link follows the run loop's clock
    std::string screenshotPath;
    std::string bundlePath;             // empty: the program's own folder
    std::string audioCapturePath;       // empty: the sound goes to the audio device
    bool help = false;
    bool listClasses = false;
    std::string scriptMetadataPath;     // set: write the script metadata file there and exit
    bool metal = false;                 // the Metal framework is present
    std::string metalTranscriptPath;    // set: the Metal kit's transcript is written there at exit
    std::string webTranscriptPath;      // --web-transcript
    std::unique_ptr<ioskit::TouchScriptReplay> touchScript;
    std::string recordTouchesPath;      // empty: nothing is recorded
    std::unique_ptr<ioskit::TouchScriptRecorder> touchRecorder;  // open once the whole line is accepted
    std::vector<TimedScreenshot> timedScreenshots;
    bool haveRandomSeed = false;
    int32_t randomSeed = 0;
    std::unique_ptr<ioskit::ScriptMessageReplay> scriptMessages;
    std::vector<ioskit::AppEventLine> appEvents; // --app-events
    bool externalScreen = false;
    ioskit::ScreenDesc externalScreenDesc;
    double externalScreenSeconds = -1.0; // below 0: connected at launch
    double quitAtSeconds = -1.0;        // below 0: no quit by the host clock
    int64_t loseContextAtFrame = -1;    // -1: the context is never emptied
    uint32_t requestedWidth = 0;        // 0: no resolution request
    uint32_t requestedHeight = 0;
    PlayerWiringOptions wiring;
    NetworkGameOptions network;
    DownloadedLevelOptions download;
    PushOptions push;
    std::string gameServicesPath;       // empty: the bundle's services file, when it has one
    std::string storeKitPath;           // --store-kit; empty: an empty store
    PlayerBackendAddress backend;       // --backend; an empty URL keeps the address settings' defaults
    bool haveSettings = false;          // --settings FILE: the game's settings for the run
    PlayerSettingsDocument settings;
    std::string urlOpener;              // --url-opener; empty: the host's own
    std::string videoPath;              // --video
    std::string videoTexturePath;       // --video-texture
    AdsLaunchOptions ads;               // --ads, --ad-banner, --ad-interstitial
    std::string moviePath;              // --movie, with its ",cancel"
    std::string webPage;                // --web-page, with its ",SECONDS"
    int windowChoice = -1;              // -1: a window when a display exists, 0: none, 1: always
    ioskit::CaptureConfig cameras;      // the host's cameras, in the order given
    std::vector<char*> engineArguments; // the program name and every word that is not a host option
};

const char kPlayerUsage[] =
    "usage: tavix-player [options] [engine arguments]\n"
    "  --screen WxH[@scale]   the main screen in points and its scale (at most 8192 pixels a side)\n"
    "  --device-machine MODEL the stand-in device's hardware model string, such as iPod4,1 (default iPhone7,2);\n"
    "                         the device generation scripts read follows from it\n"
    "  --frames N             terminate after N frames have run\n"
    "  --quit-at SECONDS      terminate once the host clock reaches SECONDS, without resigning active first\n"
    "  --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)\n"
    "  --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing\n"
    "  --screenshot PATH      at termination, the main view's last presented frame as a PNG\n"
    "  --screenshot-at FRAME:PATH\n"
    "                         once the main view has presented FRAME frames (FRAME from 1), that frame as a PNG at\n"
    "                         PATH, as --screenshot writes it; may be repeated\n"
    "  --touch-script FILE    replay the file's timed touches through the host's touch screen; a line\n"
    "                         <when> key tab|backtab|space|CHAR presses a key for the game's GUI\n"
    "                         <when> type TEXT types TEXT on the on-screen keyboard, <when> return\n"
    "                         presses its return\n"
    "  --record-touches FILE  write every touch (the window's mouse is finger 0, or a touch script's) and keyboard\n"
    "                         step the game takes in to FILE as touch-script lines in frame form, as they come\n"
    "  --random-seed N        seed the engine's Random as Random.seed = N would, and from N the script runtime's\n"
    "                         unseeded System.Random, Guid.NewGuid and a fresh home's vendor identifier\n"
    "  --script-messages FILE\n"
    "                         append the file's timed messages for scripts from a host thread; one a line,\n"
    "                         tab-separated: <when> <object path> <method> [<kind> <value>], <when> as in a\n"
    "                         touch script (seconds since launch or f<frame>), <kind> text, int or float\n"
    "                         (text escapes \\t \\n \\\\); no kind sends a text message with a null argument\n"
    "  --app-events FILE      deliver the file's timed application events through the application, one a line:\n"
    "                         <when> background|foreground|memory-warning|resign-active|become-active, <when>\n"
    "                         as in a touch script (seconds since launch or f<frame>)\n"
    "  --external-screen WxH[@scale][,SECONDS]\n"
    "                         connect an external screen of WxH points at SECONDS after launch (at launch\n"
    "                         without them)\n"
    "  --request-resolution WxH\n"
    "                         once the engine runs, ask for that rendering resolution in pixels\n"
    "  --lose-context-at-frame N\n"
    "                         after N frames, empty the OpenGL ES context as a context loss would\n"
    "  --input-trace          print each frame's input (touches, emulated mouse) and game time\n"
    "  --frame-stats          print each presented frame's draw calls, batches, triangles and vertices\n"
    "  --gfx-threaded         run the graphics device on a worker thread behind the threaded client\n"
    "  --window               open a host window (the default when a display exists)\n"
    "  --headless             open no window\n"
    "  --bundle FOLDER        play FOLDER/Data instead of the Data folder beside this program\n"
    "  --audio-capture FILE.wav\n"
    "                         mix the sound into FILE.wav instead of the audio device, paced by the game's clock\n"
    "  --write-script-metadata PATH\n"
    "                         write the metadata file of this program's script classes, then exit\n"
    "  --net-server PORT      once the first level has loaded, host a network game on PORT\n"
    "  --net-connections N    the clients the hosted game takes (1 to 1024, 32 without it)\n"
    "  --net-connect HOST:PORT\n"
    "                         once the first level has loaded, join the network game at HOST:PORT\n"
    "  --net-password TEXT    the hosted game's password, or the password to join with\n"
    "  --net-master HOST:PORT the master server a hosted game registers with\n"
    "  --net-register TYPE NAME COMMENT\n"
    "                         once hosting, register the game with the master server as NAME of game type TYPE\n"
    "  --download URL         once the global managers are loaded, fetch the download file at URL, open its\n"
    "                         files under their names and load the level of --download-level from it\n"
    "  --download-version N   keep the download in the download cache as version N (in memory without it)\n"
    "  --download-crc HEX     refuse the download unless its data has this CRC-32\n"
    "  --download-level NAME  the level of the download to load once it is in\n"
    "  --quit-after-download N\n"
    "                         terminate N frames after the download ended (its level loaded, or its failure\n"
    "                         logged); --frames still bounds the run\n"
    "  --date YYYY-MM-DDTHH:MM:SSZ\n"
    "                         with --virtual-time, the device's date (UTC) at launch\n"
    "  --remote-notification WHEN:FILE\n"
    "                         deliver the JSON payload of FILE (at most 2048 bytes, 32 levels deep) as a remote\n"
    "                         notification WHEN seconds after launch, or at launch with WHEN \"launch\"\n"
    "  --push-registration-error TEXT\n"
    "                         answer the registration for remote notifications with an error of TEXT (empty: an\n"
    "                         error without description) instead of the device token\n"
    "  --backend URL          point the game's backend, download, probe and publisher addresses at URL for the\n"
    "                         run (http://127.0.0.1:PORT or http://localhost:PORT, or any https address)\n"
    "  --settings FILE        the game's settings (its keys, the publisher's texts) for the run, from a JSON\n"
    "                         object of texts such as content/settings/development.json\n"
    "  --url-opener PROGRAM   hand each address the game opens to PROGRAM, its one argument, instead of xdg-open\n"
    "  --game-services FILE   take the game services (the local player, friends, other players, achievements)\n"
    "                         from the JSON services FILE instead of the bundle's GameServices.json\n"
    "  --store-kit FILE       take the store's products, the payment queue's transactions, the store receipt and\n"
    "                         the product lookup's latency from the JSON store FILE\n"
    "  --camera NAME[:front]=bars|solid:RRGGBB\n"
    "                         add a camera (a back one unless :front) showing moving colour bars or one colour;\n"
    "                         may be repeated, in the device order\n"
    "  --video FILE           once the engine runs, play the movie FILE in a view over the game until it ends\n"
    "  --video-texture FILE   once the engine runs, play the movie FILE in texture mode and draw its frame texture\n"
    "                         over the game (OpenGL ES) until it ends\n"
    "  --ads DIR              serve ads from the folder DIR: its schedule.txt and PNG creatives (docs/player.md)\n"
    "  --ad-banner LAYOUT[,medium]\n"
    "                         once the engine runs, put an ad banner (a medium rectangle with \",medium\") with the\n"
    "                         layout code LAYOUT on the root view and show it\n"
    "  --ad-interstitial[,auto]\n"
    "                         once the engine runs, make an interstitial ad on the root view controller and show\n"
    "                         its first load; with \",auto\" a new ad loads after each one ends\n"
    "  --movie FILE[,cancel]  once the engine runs, play the movie FILE over the whole game (black background, no\n"
    "                         controls, aspect fit) with the engine paused until it ends; with ,cancel a touch\n"
    "                         ends it too\n"
    "  --web-page URL[,SECONDS]\n"
    "                         open the web page URL with a Close button over the game at SECONDS on the host\n"
    "                         clock (once the engine runs without them); the engine is paused until Close\n"
    "  --metal                give the device the Metal framework, so the rendering-API choice can take Metal\n"
    "  --metal-transcript PATH\n"
    "                         when the player exits, write the Metal kit's transcript of calls to PATH\n"
    "  --web-transcript PATH  when the player exits, write the web views' transcript (loads, decisions,\n"
    "                         evaluated scripts) to PATH as JSON\n"
    "  --social-accounts FILE the device's social accounts (JSON: accounts with tokens, how access and\n"
    "                         renewal answer)\n"
    "  --list-classes         print the engine classes this player registers, then exit\n"
    "  --help                 print this text, then exit\n";

// A screen's size in points and its scale, as "WxH" or "WxH@scale" with nothing else around it; the scale keeps
// its value when none is given. The reason it is refused, or empty.
std::string ParseScreenSize(const std::string& text, const char* option, int& outWidth, int& outHeight, float& inOutScale)
{
    const std::string badForm = FormatString("bad %s value \"%s\" (WxH or WxH@scale)", option, text.c_str());
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long width = std::strtol(start, &end, 10);
    if (end == start || *end != 'x')
        return badForm;
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || (*end != '\0' && *end != '@'))
        return badForm;
    float scale = inOutScale;
    if (*end == '@')
    {
        const char* scaleText = end + 1;
        scale = std::strtof(scaleText, &end);
        if (end == scaleText || *end != '\0')
            return badForm;
    }
    if (errno == ERANGE || width <= 0 || height <= 0 || !(scale > 0.0f) || scale > 8.0f)
        return FormatString("bad %s value \"%s\" (sizes above 0, scale above 0 and at most 8)", option, text.c_str());
    const int widthPixels = ioskit::PixelsForPoints(static_cast<double>(width), scale);
    const int heightPixels = ioskit::PixelsForPoints(static_cast<double>(height), scale);
    if (widthPixels > kMaxScreenPixels || heightPixels > kMaxScreenPixels)
        return FormatString("%s %s is %dx%d pixels, above the device's limit of %d pixels a side", option, text.c_str(),
                            widthPixels, heightPixels, kMaxScreenPixels);
    outWidth = static_cast<int>(width);
    outHeight = static_cast<int>(height);
    inOutScale = scale;
    return {};
}

std::string ParseScreen(const char* text, ioskit::DeviceFacts& device)
{
    int width = 0;
    int height = 0;
    float scale = device.screenScale;
    std::string reason = ParseScreenSize(text, "--screen", width, height, scale);
    if (!reason.empty())
        return reason;
    device.screenWidthPoints = static_cast<int32_t>(width);
    device.screenHeightPoints = static_cast<int32_t>(height);
    device.screenScale = scale;
    return {};
}

std::string ParseFrameCount(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long long frames = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || frames < 0)
        return FormatString("bad --frames value \"%s\" (a count of 0 or more)", text);
    if (errno == ERANGE)
        return FormatString("--frames value \"%s\" overflows", text);
    commandLine.runOptions.maxFrames = frames;
    commandLine.wiring.maxFrames = frames;
    return {};
}

std::string ParseContextLossFrame(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long long frame = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || frame < 0 || errno == ERANGE)
        return FormatString("bad --lose-context-at-frame value \"%s\" (a frame count of 0 or more)", text);
    commandLine.loseContextAtFrame = frame;
    return {};
}

std::string ParseRequestedResolution(const char* text, PlayerCommandLine& commandLine)
{
    const std::string refused =
        FormatString("bad --request-resolution value \"%s\" (WxH in pixels, 1 to %d a side)", text, kMaxScreenPixels);
    char* end = nullptr;
    errno = 0;
    const long width = std::strtol(text, &end, 10);
    if (end == text || *end != 'x')
        return refused;
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || *end != '\0' || errno == ERANGE || width < 1 || height < 1 ||
        width > kMaxScreenPixels || height > kMaxScreenPixels)
        return refused;
    commandLine.requestedWidth = static_cast<uint32_t>(width);
    commandLine.requestedHeight = static_cast<uint32_t>(height);
    return {};
}

std::string ParseFrameClock(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0.0) || seconds > 10.0)
        return FormatString("bad --frame-clock value \"%s\" (seconds per frame, above 0 and at most 10)", text);
    commandLine.frameClockSeconds = seconds;
    return {};
}

std::string ParseQuitAt(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0)
        return FormatString("bad --quit-at value \"%s\" (seconds on the host clock, at least 0)", text);
    commandLine.quitAtSeconds = seconds;
    return {};
}

std::string ParseBundle(const char* folder, PlayerCommandLine& commandLine)
{
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(folder) / "Data", error))
        return FormatString("bad --bundle folder \"%s\": it holds no Data folder", folder);
    commandLine.bundlePath = std::filesystem::absolute(folder, error).lexically_normal().string();
    if (commandLine.bundlePath.empty())
        commandLine.bundlePath = folder;
    return {};
}

std::string ParseTouchScript(const char* path, PlayerCommandLine& commandLine)
{
    std::vector<ioskit::TouchScriptStep> steps;
    std::string error;
    if (!ioskit::LoadTouchScript(path, steps, error))
        return FormatString("bad --touch-script file \"%s\": %s", path, error.c_str());
    commandLine.touchScript = std::make_unique<ioskit::TouchScriptReplay>(std::move(steps));
    return {};
}

// FRAME:PATH, FRAME a whole number from 1 and PATH not empty (it may hold colons of its own).
std::string ParseTimedScreenshot(const char* text, PlayerCommandLine& commandLine)
{
    const std::string refused = FormatString("bad --screenshot-at value \"%s\" (FRAME:PATH, FRAME from 1)", text);
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return refused;
    char* end = nullptr;
    errno = 0;
    const unsigned long long frame = std::strtoull(text, &end, 10);
    if (end != colon || errno == ERANGE || frame < 1 || frame > static_cast<unsigned long long>(INT64_MAX))
        return refused;
    if (colon[1] == '\0')
        return FormatString("bad --screenshot-at value \"%s\": no file path after the colon", text);
    TimedScreenshot shot;
    shot.frame = frame;
    shot.path = AbsolutePath(colon + 1);
    commandLine.timedScreenshots.push_back(shot);
    return {};
}

// A signed 32-bit number, digits with an optional minus and nothing else.
std::string ParseRandomSeed(const char* text, PlayerCommandLine& commandLine)
{
    const std::string refused =
        FormatString("bad --random-seed value \"%s\" (a whole number from %d to %d)", text, INT32_MIN, INT32_MAX);
    const char* digits = text[0] == '-' ? text + 1 : text;
    if (!std::isdigit(static_cast<unsigned char>(digits[0])))
        return refused;
    char* end = nullptr;
    errno = 0;
    const long long seed = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || seed < INT32_MIN || seed > INT32_MAX)
        return refused;
    commandLine.haveRandomSeed = true;
    commandLine.randomSeed = static_cast<int32_t>(seed);
    return {};
}

// The file is made once the whole line is accepted, after any touch script has been read.
std::string OpenTouchRecording(PlayerCommandLine& commandLine)
{
    if (commandLine.recordTouchesPath.empty())
        return {};
    commandLine.touchRecorder = std::make_unique<ioskit::TouchScriptRecorder>(&RecordedInputFrame);
    std::string error;
    if (!commandLine.touchRecorder->Open(commandLine.recordTouchesPath, error))
        return FormatString("bad --record-touches file \"%s\": %s", commandLine.recordTouchesPath.c_str(), error.c_str());
    return {};
}

std::string ParseAudioCapture(const char* path, PlayerCommandLine& commandLine)
{
    if (path[0] == '\0')
        return "--audio-capture needs a file path";
    commandLine.audioCapturePath = AbsolutePath(path);
    return {};
}

// The capture sink mixes up to the game's time, so the file holds as much sound as the game played.
double AudioCaptureGameClock(void*)
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetFrameClock().curTime : 0.0;
}

// A mix that is only paced follows the run's unscaled time: a paused game (time scale 0) stops no sound, as on a
// device.
double AudioPaceClock(void*)
{
    const TimeManager* time = TimeManager::Instance();
    return time != nullptr ? time->GetUnscaledTime() : 0.0;
}

// At termination the capture holds every frame mixed; closing the kit later writes it again, unchanged.
void WriteAudioCaptureAtTermination()
{
    if (AudioManager* audio = GetAudioManager(); audio != nullptr && audio->IsKitRunning())
        audio->WriteCapture();
}

std::string ParseScriptMessages(const char* path, PlayerCommandLine& commandLine)
{
    std::vector<ioskit::ScriptMessageLine> lines;
    std::string error;
    if (!ioskit::LoadScriptMessageFile(path, lines, error))
        return FormatString("bad --script-messages file \"%s\": %s", path, error.c_str());
    commandLine.scriptMessages = std::make_unique<ioskit::ScriptMessageReplay>(std::move(lines), &AppendScriptMessageLine);
    return {};
}

std::string ParseAppEvents(const char* path, PlayerCommandLine& commandLine)
{
    std::string error;
    if (!ioskit::LoadAppEventFile(path, commandLine.appEvents, error))
        return FormatString("bad --app-events file \"%s\": %s", path, error.c_str());
    return {};
}

std::string ParseSocialAccounts(const char* path, PlayerCommandLine&)
{
    ioskit::SocialAccountsConfig config;
    std::string error;
    if (!ioskit::ReadSocialAccountsFile(path, config, error))
        return FormatString("bad --social-accounts file \"%s\": %s", path, error.c_str());
    ioskit::SocialAccountStore::Configure(config);
    return {};
}

std::string ParseExternalScreen(const char* text, PlayerCommandLine& commandLine)
{
    const std::string value = text;
    const size_t comma = value.find(',');
    if (comma != std::string::npos)
    {
        const std::string secondsText = value.substr(comma + 1);
        char* end = nullptr;
        const double seconds = std::strtod(secondsText.c_str(), &end);
        if (secondsText.empty() || end != secondsText.c_str() + secondsText.size() || !(seconds >= 0.0) ||
            seconds > 1.0e6)
            return FormatString("bad --external-screen value \"%s\" (WxH[@scale][,SECONDS], SECONDS from 0)", text);
        commandLine.externalScreenSeconds = seconds;
    }
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    std::string reason = ParseScreenSize(value.substr(0, comma), "--external-screen", width, height, scale);
    if (!reason.empty())
        return reason;
    commandLine.externalScreen = true;
    commandLine.externalScreenDesc.name = "External";
    commandLine.externalScreenDesc.boundsPoints = ioskit::Size{static_cast<double>(width), static_cast<double>(height)};
    commandLine.externalScreenDesc.scale = scale;
    return {};
}

bool ParseNetworkPort(const char* text, int32_t& outPort)
{
    char* end = nullptr;
    errno = 0;
    const long port = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || port < 1 || port > 65535)
        return false;
    outPort = static_cast<int32_t>(port);
    return true;
}

std::string ParseNetworkServer(const char* text, PlayerCommandLine& commandLine)
{
    if (!ParseNetworkPort(text, commandLine.network.serverPort))
        return FormatString("bad --net-server value \"%s\" (a port of 1 to 65535)", text);
    return {};
}

std::string ParseNetworkConnections(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long count = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || count < 1 || count > kMaxNetworkConnections)
        return FormatString("bad --net-connections value \"%s\" (1 to %d clients)", text, kMaxNetworkConnections);
    commandLine.network.connections = static_cast<int32_t>(count);
    return {};
}

std::string ParseNetworkConnect(const char* text, PlayerCommandLine& commandLine)
{
    const std::string refused = FormatString("bad --net-connect value \"%s\" (HOST:PORT)", text);
    const char* colon = std::strrchr(text, ':');
    int32_t port = 0;
    if (colon == nullptr || colon == text || !ParseNetworkPort(colon + 1, port))
        return refused;
    commandLine.network.connectHost.assign(text, static_cast<size_t>(colon - text));
    commandLine.network.connectPort = static_cast<uint16_t>(port);
    return {};
}

std::string ParseNetworkPassword(const char* text, PlayerCommandLine& commandLine)
{
    // The text itself is never repeated: it is a secret.
    if (std::strlen(text) > kMaxNetworkPasswordBytes)
        return FormatString("--net-password is longer than %zu bytes", kMaxNetworkPasswordBytes);
    commandLine.network.password = text;
    return {};
}

std::string ParseNetworkMaster(const char* text, PlayerCommandLine& commandLine)
{
    const char* colon = std::strrchr(text, ':');
    int32_t port = 0;
    if (colon == nullptr || colon == text || !ParseNetworkPort(colon + 1, port))
        return FormatString("bad --net-master value \"%s\" (HOST:PORT)", text);
    commandLine.network.masterHost.assign(text, static_cast<size_t>(colon - text));
    commandLine.network.masterPort = static_cast<uint16_t>(port);
    return std::string();
}

// --net-register takes three words.
std::string ParseNetworkRegister(const char* type, const char* name, const char* comment,
                                 PlayerCommandLine& commandLine)
{
    if (*type == '\0' || *name == '\0')
        return "--net-register needs a game type and a game name";
    commandLine.network.registerHost = true;
    commandLine.network.registerType = type;
    commandLine.network.registerName = name;
    commandLine.network.registerComment = comment;
    return std::string();
}

// The network options together: one game, hosted or joined.
std::string CheckNetworkOptions(const NetworkGameOptions& network)
{
    if (network.serverPort >= 0 && !network.connectHost.empty())
        return "--net-server and --net-connect exclude each other";
    if (network.connections >= 0 && network.serverPort < 0)
        return "--net-connections needs --net-server";
    if (!network.password.empty() && network.serverPort < 0 && network.connectHost.empty())
        return "--net-password needs --net-server or --net-connect";
    if (network.registerHost && network.serverPort < 0)
        return "--net-register needs --net-server";
    if (!network.masterHost.empty() && !network.registerHost)
        return "--net-master needs --net-register";
    return {};
}

std::string ParseStartDate(const char* text, PlayerCommandLine& commandLine)
{
    if (!ioskit::ParsePropertyListDate(text, commandLine.push.startDate))
        return FormatString("bad --date value \"%s\" (YYYY-MM-DDTHH:MM:SSZ, UTC)", text);
    commandLine.push.haveStartDate = true;
    return {};
}

std::string ParseRemoteNotification(const char* text, PlayerCommandLine& commandLine)
{
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text || colon[1] == '\0')
        return FormatString("bad --remote-notification value \"%s\" (WHEN:FILE, WHEN seconds or launch)", text);
    const std::string when(text, static_cast<size_t>(colon - text));
    const char* path = colon + 1;
    double seconds = -1.0;
    if (when != "launch")
    {
        char* end = nullptr;
        seconds = std::strtod(when.c_str(), &end);
        if (end != when.c_str() + when.size() || !(seconds >= 0.0) || seconds > 1.0e9)
            return FormatString("bad --remote-notification time \"%s\" (seconds from 0, or launch)", when.c_str());
    }
    else if (commandLine.push.haveLaunchPayload)
        return "only one --remote-notification may be delivered at launch";
    ioskit::Value payload;
    std::string error;
    if (!ioskit::ReadRemotePayloadFile(path, payload, error))
        return FormatString("bad --remote-notification file \"%s\": %s", path, error.c_str());
    if (seconds < 0.0)
    {
        commandLine.push.haveLaunchPayload = true;
        commandLine.push.launchPayload = std::move(payload);
    }
    else
        commandLine.push.timedPayloads.emplace_back(seconds, std::move(payload));
    return {};
}

std::string ParseDownloadVersion(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long version = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || version < 0 || version > INT32_MAX)
        return FormatString("bad --download-version value \"%s\" (0 to %d)", text, INT32_MAX);
    commandLine.download.cacheVersion = static_cast<int32_t>(version);
    return {};
}

std::string ParseDownloadCRC(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long crc = std::strtoull(text, &end, 16);
    if (end == text || *end != '\0' || text[0] == '-' || errno == ERANGE || crc > UINT32_MAX)
        return FormatString("bad --download-crc value \"%s\" (a hexadecimal CRC-32)", text);
    commandLine.download.crc = static_cast<uint32_t>(crc);
    return {};
}

std::string ParseQuitAfterDownload(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long long frames = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || frames < 0)
        return FormatString("bad --quit-after-download value \"%s\" (a count of 0 or more)", text);
    commandLine.download.quitAfterFrames = frames;
    return {};
}

// The download options together: the others need the URL.
std::string CheckDownloadOptions(const DownloadedLevelOptions& download)
{
    if (download.url.empty() && (download.cacheVersion >= 0 || download.crc != 0 || !download.levelName.empty()))
        return "--download-version, --download-crc and --download-level need --download";
    if (download.url.empty() && download.quitAfterFrames >= 0)
        return "--quit-after-download needs --download";
    return {};
}

// A run given --quit-after-download ends that many frames after the download ended: a download arrives on the
// network's clock, so a run that waited a fixed count of frames for it would run out first on a busy machine.
// The frame the download ended at goes to the log.
void QuitAfterDownloadWhenDue(int64_t frames)
{
    static int64_t s_EndedAtFrame = -1;
    const uint64_t framesRun = GetPlayerRunSummary().framesRun;
    if (s_EndedAtFrame < 0)
    {
        if (!DownloadedLevelEnded())
            return;
        s_EndedAtFrame = static_cast<int64_t>(framesRun);
        std::fprintf(stderr, "tavix-player: the download ended after %llu frames\n",
                     static_cast<unsigned long long>(framesRun));
    }
    if (static_cast<int64_t>(framesRun) - s_EndedAtFrame >= frames)
        ioskit::RunLoop::Main().Quit();
}

std::string ParsePushRegistrationError(const char* text, PlayerCommandLine& commandLine)
{
    commandLine.push.registrationFails = true;
    commandLine.push.registrationErrorText = text;
    return {};
}

std::string ParseCamera(const char* text, PlayerCommandLine& commandLine)
{
    ioskit::CaptureDeviceConfig device;
    std::string reason;
    if (!ioskit::ParseCaptureDeviceOption(text, device, reason))
        return FormatString("bad --camera value \"%s\": %s", text, reason.c_str());
    commandLine.cameras.devices.push_back(device);
    return {};
}

// A hardware model string: letters, digits and one comma between the family and its numbers, as devices report.
std::string ParseDeviceMachine(const char* text, PlayerCommandLine& commandLine)
{
    const std::string model(text);
    const bool plain = !model.empty() && model.size() <= 32 &&
                       model.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,") ==
                           std::string::npos;
    if (!plain)
        return FormatString("bad --device-machine value \"%s\" (a model string such as iPod4,1)", text);
    commandLine.device.machine = model;
    return std::string();
}

// One row per host option. A new option is one more row; its parser returns the reason it refuses the value.
struct PlayerOption
{
    const char* name;
    bool takesValue;
    std::string (*parse)(const char* value, PlayerCommandLine& commandLine);
};

const PlayerOption kPlayerOptions[] = {
    {"--screen", true, [](const char* value, PlayerCommandLine& c) { return ParseScreen(value, c.device); }},
    {"--device-machine", true, &ParseDeviceMachine},
    {"--frames", true, &ParseFrameCount},
    {"--quit-at", true, &ParseQuitAt},
    {"--virtual-time", false, [](const char*, PlayerCommandLine& c) { c.virtualTime = true; return std::string(); }},
    {"--frame-clock", true, &ParseFrameClock},
    {"--request-resolution", true, &ParseRequestedResolution},
    {"--lose-context-at-frame", true, &ParseContextLossFrame},
    {"--screenshot", true,
     [](const char* value, PlayerCommandLine& c) {
         c.screenshotPath = value;
         return c.screenshotPath.empty() ? std::string("--screenshot needs a file path") : std::string();
     }},
    {"--screenshot-at", true, &ParseTimedScreenshot},
    {"--touch-script", true, &ParseTouchScript},
    {"--record-touches", true,
     [](const char* value, PlayerCommandLine& c) {
         c.recordTouchesPath = value[0] != '\0' ? AbsolutePath(value) : std::string();
         return c.recordTouchesPath.empty() ? std::string("--record-touches needs a file path") : std::string();
     }},
    {"--random-seed", true, &ParseRandomSeed},
    {"--script-messages", true, &ParseScriptMessages},
    {"--app-events", true, &ParseAppEvents},
    {"--external-screen", true, &ParseExternalScreen},
    {"--input-trace", false,
     [](const char*, PlayerCommandLine& c) { c.wiring.inputTrace = true; return std::string(); }},
    {"--frame-stats", false,
     [](const char*, PlayerCommandLine& c) { c.wiring.frameStats = true; return std::string(); }},
    {"--gfx-threaded", false,
     [](const char*, PlayerCommandLine& c) { c.wiring.gfxThreaded = true; return std::string(); }},
    {"--window", false, [](const char*, PlayerCommandLine& c) { c.windowChoice = 1; return std::string(); }},
    {"--headless", false, [](const char*, PlayerCommandLine& c) { c.windowChoice = 0; return std::string(); }},
    {"--bundle", true, &ParseBundle},
    {"--audio-capture", true, &ParseAudioCapture},
    {"--write-script-metadata", true,
     [](const char* value, PlayerCommandLine& c) {
         c.scriptMetadataPath = value;
         return c.scriptMetadataPath.empty() ? std::string("--write-script-metadata needs a file path") : std::string();
     }},
    {"--net-server", true, &ParseNetworkServer},
    {"--net-connections", true, &ParseNetworkConnections},
    {"--net-connect", true, &ParseNetworkConnect},
    {"--net-password", true, &ParseNetworkPassword},
    {"--net-master", true, &ParseNetworkMaster},
    {"--date", true, &ParseStartDate},
    {"--remote-notification", true, &ParseRemoteNotification},
    {"--push-registration-error", true, &ParsePushRegistrationError},
    {"--backend", true,
     [](const char* value, PlayerCommandLine& c) { return ParsePlayerBackendAddress(value, c.backend); }},
    {"--settings", true,
     [](const char* value, PlayerCommandLine& c) {
         c.haveSettings = true;
         return ParsePlayerSettingsFile(value, c.settings);
     }},
    {"--url-opener", true,
     [](const char* value, PlayerCommandLine& c) {
         c.urlOpener = value;
         return c.urlOpener.empty() ? std::string("--url-opener needs a program") : std::string();
     }},
    {"--game-services", true,
     [](const char* value, PlayerCommandLine& c) {
         c.gameServicesPath = value;
         return c.gameServicesPath.empty() ? std::string("--game-services needs a file path") : std::string();
     }},
    {"--store-kit", true,
     [](const char* value, PlayerCommandLine& c) {
         c.storeKitPath = value;
         return c.storeKitPath.empty() ? std::string("--store-kit needs a file path") : std::string();
     }},
    {"--camera", true, &ParseCamera},
    {"--download", true,
     [](const char* value, PlayerCommandLine& c) {
         c.download.url = value;
         return c.download.url.empty() ? std::string("--download needs a URL") : std::string();
     }},
    {"--download-version", true, &ParseDownloadVersion},
    {"--download-crc", true, &ParseDownloadCRC},
    {"--quit-after-download", true, &ParseQuitAfterDownload},
    {"--download-level", true,
     [](const char* value, PlayerCommandLine& c) {
         c.download.levelName = value;
         return c.download.levelName.empty() ? std::string("--download-level needs a level name") : std::string();
     }},
    {"--video", true,
     [](const char* value, PlayerCommandLine& c) {
         c.videoPath = value;
         return c.videoPath.empty() ? std::string("--video needs a file path") : std::string();
     }},
    {"--video-texture", true,
     [](const char* value, PlayerCommandLine& c) {
         c.videoTexturePath = value;
         return c.videoTexturePath.empty() ? std::string("--video-texture needs a file path") : std::string();
     }},
    {"--ads", true,
     [](const char* value, PlayerCommandLine& c) {
         c.ads.folder = value;
         return c.ads.folder.empty() ? std::string("--ads needs a folder") : std::string();
     }},
    {"--ad-banner", true, [](const char* value, PlayerCommandLine& c) { return ParseAdBannerOption(value, c.ads); }},
    {"--ad-interstitial", false,
     [](const char*, PlayerCommandLine& c) {
         c.ads.interstitial = true;
         return std::string();
     }},
    {"--ad-interstitial,auto", false,
     [](const char*, PlayerCommandLine& c) {
         c.ads.interstitial = true;
         c.ads.interstitialAutoReload = true;
         return std::string();
     }},
    {"--movie", true,
     [](const char* value, PlayerCommandLine& c) {
         c.moviePath = value;
         return ParseMovieRequest(c.moviePath).location.empty() ? std::string("--movie needs a file path") : std::string();
     }},
    {"--web-page", true,
     [](const char* value, PlayerCommandLine& c) {
         c.webPage = value;
         WebPageRequest request;
         if (!ParseWebPageRequest(c.webPage, request))
             return std::string("--web-page needs SECONDS of at least 0 after the URL");
         return request.url.empty() ? std::string("--web-page needs a URL") : std::string();
     }},
    {"--metal", false, [](const char*, PlayerCommandLine& c) { c.metal = true; return std::string(); }},
    {"--metal-transcript", true,
     [](const char* value, PlayerCommandLine& c) {
         c.metalTranscriptPath = value;
         return c.metalTranscriptPath.empty() ? std::string("--metal-transcript needs a file path") : std::string();
     }},
    {"--web-transcript", true,
     [](const char* value, PlayerCommandLine& c) {
         c.webTranscriptPath = value[0] != '\0' ? AbsolutePath(value) : std::string();
         return c.webTranscriptPath.empty() ? std::string("--web-transcript needs a file path") : std::string();
     }},
    {"--social-accounts", true, &ParseSocialAccounts},
    {"--list-classes", false, [](const char*, PlayerCommandLine& c) { c.listClasses = true; return std::string(); }},
    {"--help", false, [](const char*, PlayerCommandLine& c) { c.help = true; return std::string(); }},
};

// Reads every host option; the first refusal is the reason returned, empty when the whole line is accepted.
// Words starting with "--" are host options; every other word goes to the engine.
std::string ParsePlayerCommandLine(int argc, char** argv, PlayerCommandLine& commandLine)
{
    if (argc > 0)
        commandLine.engineArguments.push_back(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        const char* word = argv[i];
        if (std::strncmp(word, "--", 2) != 0)
        {
            commandLine.engineArguments.push_back(argv[i]);
            continue;
        }
        if (std::strcmp(word, "--net-register") == 0)
        {
            if (i + 3 >= argc)
                return "--net-register needs TYPE NAME COMMENT";
            std::string reason = ParseNetworkRegister(argv[i + 1], argv[i + 2], argv[i + 3], commandLine);
            if (!reason.empty())
                return reason;
            i += 3;
            continue;
        }
        const PlayerOption* option = nullptr;
        for (const PlayerOption& candidate : kPlayerOptions)
            if (std::strcmp(word, candidate.name) == 0)
                option = &candidate;
        if (option == nullptr)
            return FormatString("unknown option \"%s\"", word);
        const char* value = nullptr;
        if (option->takesValue)
        {
            if (i + 1 >= argc)
                return FormatString("%s needs a value", word);
            value = argv[++i];
        }
        std::string reason = option->parse(value, commandLine);
        if (!reason.empty())
            return reason;
    }
    if (commandLine.push.haveStartDate && !commandLine.virtualTime)
        return "--date needs --virtual-time (on real time the date is the system's)";
    const std::string downloadRefusal = CheckDownloadOptions(commandLine.download);
    if (!downloadRefusal.empty())
        return downloadRefusal;
    const std::string networkRefusal = CheckNetworkOptions(commandLine.network);
    if (!networkRefusal.empty())
        return networkRefusal;
    return OpenTouchRecording(commandLine);
}

// The push service's part of the launch: the launch payload, the timed deliveries and the registration error;
// with any of them the application registers for remote notifications once launched, as the publisher's
// permission prompt would have it do.
void StartPushService(PushOptions& push, ioskit::ApplicationRunOptions& runOptions)
{
    if (push.registrationFails)
    {
        ioskit::Error error;
        error.domain = "HostPushService";
        error.code = 1;
        if (!push.registrationErrorText.empty())
            error.localizedDescription = push.registrationErrorText;
        ioskit::ConfigurePushService({error});
    }
    if (push.haveLaunchPayload)
    {
        if (!runOptions.launchOptions.IsDictionary())
            runOptions.launchOptions = ioskit::Value::Dictionary();
        runOptions.launchOptions.MutableDictionary()["UIApplicationLaunchOptionsRemoteNotificationKey"] =
            std::move(push.launchPayload);
    }
    const double launch = ioskit::RunLoop::Main().Now();
    for (auto& [seconds, payload] : push.timedPayloads)
        ioskit::DeliverRemoteNotificationAt(launch + seconds, std::move(payload));
    if (push.AnyPushOption())
        ioskit::NotificationCenter::Default().AddObserver(
            ioskit::kApplicationDidFinishLaunchingNotification, nullptr, [](const ioskit::Notification&) {
                if (ioskit::Application* application = ioskit::Application::Shared())
                    application->RegisterForRemoteNotifications();
            });
}

// The classes this executable registers, as the data tool lists its own; the two lists must be the same.
int PrintRegisteredClasses()
{
    InitEngineMainThread();
    InitializeEngine();
    for (const std::string& line : ListRegisteredClasses())
        std::printf("%s\n", line.c_str());
    return 0;
}
}

int main(int argc, char** argv)
{
    PlayerCommandLine commandLine;
    ioskit::HostConfig host = ioskit::GetHostConfig();
    commandLine.device = host.device;
    const std::string reason = ParsePlayerCommandLine(argc, argv, commandLine);
    if (!reason.empty())
    {
        std::fprintf(stderr, "tavix-player: %s\n%s", reason.c_str(), kPlayerUsage);
        return 2;
    }
    if (commandLine.help)
    {
        std::fputs(kPlayerUsage, stdout);
        return 0;
    }
    if (!commandLine.scriptMetadataPath.empty())
    {
        std::string error;
        // The file keeps each script class's defaults from an instance built by its constructor, which reaches
        // the engine's constructor calls.
        RegisterAllInternalCalls();
        if (ravlex::WriteMetadataFile(commandLine.scriptMetadataPath.c_str(), error))
            return 0;
        std::fprintf(stderr, "tavix-player: %s\n", error.c_str());
        return 1;
    }
    host.device = commandLine.device;
    // Before the shell chooses the rendering API.
    if (commandLine.metal)
    {
        mtlkit::MetalKitSettings metal = mtlkit::GetMetalKitSettings();
        metal.frameworkPresent = true;
        metal.keepConstantAreas = !commandLine.metalTranscriptPath.empty();
        mtlkit::ConfigureMetalKit(metal);
    }
    if (!commandLine.webTranscriptPath.empty())
    {
        s_WebTranscriptPath = commandLine.webTranscriptPath;
        ioskit::WebTranscript::SetRecording(true);
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteWebTranscript(); });
    }
    if (!commandLine.metalTranscriptPath.empty())
    {
        s_MetalTranscriptPath = AbsolutePath(commandLine.metalTranscriptPath);
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteMetalTranscript(); });
    }
    if (!commandLine.bundlePath.empty())
        host.bundlePath = commandLine.bundlePath;
    ioskit::ConfigureHost(host);
    // Once the home is known, before any script reads a setting.
    if (commandLine.haveSettings)
        ApplyPlayerSettings(commandLine.settings);
    if (!commandLine.backend.url.empty())
        ApplyPlayerBackendAddress(commandLine.backend);
    if (!commandLine.urlOpener.empty())
        ioskit::SetURLOpenerProgram(commandLine.urlOpener);
    if (commandLine.virtualTime)
    {
        ioskit::UseVirtualTime();
        ioskit::SetVirtualStartDate(commandLine.push.haveStartDate ? commandLine.push.startDate
                                                                   : ioskit::SystemDateNow());
    }
    if (commandLine.frameClockSeconds > 0.0)
    {
        ioskit::DisplayLink::UseFixedFrameClock(commandLine.frameClockSeconds);
        SetMonotonicClockSource(&ioskit::DisplayLink::FrameClockSeconds);
    }
    else
    {
        // One clock: the engine's, the frame statistics' and the display link's all read the host's (virtual or
        // real) ticks, unless the game's clock steps by frames.
        InstallPlatformMonotonicClock();
    }
    if (!commandLine.screenshotPath.empty())
        s_ScreenshotPath = AbsolutePath(commandLine.screenshotPath);
    s_TimedScreenshots = commandLine.timedScreenshots;
    // Once the host is configured (the vendor identifier lives in its home), before the engine starts.
    if (commandLine.haveRandomSeed)
        ApplyRandomSeed(commandLine.randomSeed);

    // The one registration place of this executable; the classes are handed over by start-up itself.
    InstallPlayerModuleCalls();
    if (commandLine.listClasses)
        return PrintRegisteredClasses();
    InstallPlayerWiring(commandLine.wiring);
    commandLine.runOptions.handleLifecycleSignals = true;
    // --frames counts the frames the engine ran, as the summary line reports them.
    commandLine.runOptions.frameCount = [] { return GetPlayerRunSummary().framesRun; };

    std::unique_ptr<ioskit::HostWindow> window;
    const int windowChoice = commandLine.windowChoice;
    if (windowChoice == 1 || (windowChoice == -1 && ioskit::HostWindow::DisplayAvailable()))
    {
        ioskit::HostWindowDesc desc;
        desc.width = host.device.screenWidthPoints;
        desc.height = host.device.screenHeightPoints;
        window = ioskit::HostWindow::Open(desc);
        if (window == nullptr)
            std::fprintf(stderr, "tavix-player: no window could be opened, running headless\n");
        else
        {
            std::fprintf(stderr, "tavix-player: showing the screen in a %dx%d window\n", desc.width, desc.height);
            window->PumpOnRunLoop(ioskit::RunLoop::Main());
            ioskit::HostWindow* shown = window.get();
            ioskit::RunLoop::Main().AddTurnEndObserver([shown] { ShowPresentedFrame(*shown); });
        }
    }
    if (commandLine.requestedWidth != 0)
    {
        const uint32_t width = commandLine.requestedWidth;
        const uint32_t height = commandLine.requestedHeight;
        ioskit::RunLoop::Main().AddTurnEndObserver([width, height] { RequestResolutionOnce(width, height); });
    }
    if (commandLine.loseContextAtFrame >= 0)
    {
        const int64_t frame = commandLine.loseContextAtFrame;
        ioskit::RunLoop::Main().AddTurnEndObserver([frame] { LoseContextOnce(frame); });
    }
    if (commandLine.scriptMessages != nullptr)
    {
        // Timers at the lines' times, so a line's append happens at its moment; each frame's start catches its
        // frame lines, also when start-up runs two frames in one turn.
        ioskit::ScriptMessageReplay* replay = commandLine.scriptMessages.get();
        const double launch = ioskit::RunLoop::Main().Now();
        for (double seconds : replay->DueSeconds())
            ioskit::RunLoop::Main().PerformAfterDelay(seconds, [replay, launch] { ReplayScriptMessages(*replay, launch); });
        SetPlayerFrameStartCall([replay, launch] { ReplayScriptMessages(*replay, launch); });
    }
    if (!commandLine.appEvents.empty())
        ioskit::ScheduleAppEvents(std::move(commandLine.appEvents), [] { return GetPlayerRunSummary().framesRun; });
    if (commandLine.externalScreen)
    {
        const ioskit::ScreenDesc desc = commandLine.externalScreenDesc;
        if (commandLine.externalScreenSeconds < 0.0)
            ConnectExternalScreen(desc);
        else
            ioskit::RunLoop::Main().PerformAfterDelay(commandLine.externalScreenSeconds,
                                                      [desc] { ConnectExternalScreen(desc); });
    }
    if (commandLine.network.serverPort >= 0 || !commandLine.network.connectHost.empty())
    {
        const NetworkGameOptions network = commandLine.network;
        ioskit::RunLoop::Main().AddTurnEndObserver([network] { StartNetworkGameOnce(network); });
    }
    if (!commandLine.download.url.empty())
    {
        // Started at the first turn end with the engine ready, after the global managers have loaded; looked at
        // again at every later one without waiting.
        const DownloadedLevelOptions download = commandLine.download;
        ioskit::RunLoop::Main().AddTurnEndObserver([download] {
            if (!GetAppControllerState().engineReady)
                return;
            UpdateDownloadedLevel(download);
            if (download.quitAfterFrames >= 0)
                QuitAfterDownloadWhenDue(download.quitAfterFrames);
        });
    }
    if (commandLine.touchScript != nullptr)
    {
        ioskit::TouchScriptReplay* replay = commandLine.touchScript.get();
        ioskit::RunLoop::Main().AddTurnEndObserver([replay] { ReplayTouchScript(*replay); });
    }
    if (commandLine.touchRecorder != nullptr)
    {
        ioskit::RunLoop::Main().AddTurnEndObserver([] { StartInputFramesOnce(); });
        ioskit::SetTouchScriptRecorder(commandLine.touchRecorder.get());
        // Each line is in the file as soon as its input arrives; the file is closed as the application terminates.
        ioskit::TouchScriptRecorder* recorder = commandLine.touchRecorder.get();
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [recorder](const ioskit::Notification&) { recorder->Close(); });
    }
    if (!s_TimedScreenshots.empty())
    {
        SetPlayerFrameEndCall(&WriteTimedScreenshots);
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { ReportUnwrittenTimedScreenshots(); });
    }
    ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                      [](const ioskit::Notification&) { PrintRunSummary(); });
    if (!s_ScreenshotPath.empty())
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteTerminationScreenshot(); });
    if (!commandLine.audioCapturePath.empty())
    {
        AudioManager::SetCaptureSettings({commandLine.audioCapturePath, &AudioCaptureGameClock, nullptr});
        ioskit::NotificationCenter::Default().AddObserver(
            "UIApplicationWillTerminateNotification", nullptr,
            [](const ioskit::Notification&) { WriteAudioCaptureAtTermination(); });
    }
    else if (commandLine.virtualTime)
    {
        // The host's device would mix on the host's clock, so whether a sound still plays at a frame would hang on
        // how fast the run went: on virtual time the mix follows the run's clock, heard nowhere.
        AudioManager::SetCaptureSettings({std::string(), &AudioPaceClock, nullptr});
    }
    ioskit::ConfigureCapture(commandLine.cameras);
    if (!commandLine.videoPath.empty())
        StartVideoOverRootView(MovieLocation(commandLine.videoPath));
    if (!commandLine.videoTexturePath.empty())
        StartVideoTextureOverGame(MovieLocation(commandLine.videoTexturePath));
    // After the screenshot's observer: the ads leave at termination once the last frame has been written.
    std::string adsError;
    if (!ConfigureAdsFolder(commandLine.ads, adsError))
    {
        std::fprintf(stderr, "tavix-player: the ads folder cannot be used: %s\n", adsError.c_str());
        return 2;
    }
    commandLine.ads.framesRun = [] { return GetPlayerRunSummary().framesRun; };
    StartAdsOverGame(commandLine.ads);
    if (commandLine.quitAtSeconds >= 0.0)
        ioskit::RunLoop::Main().PerformAfterDelay(commandLine.quitAtSeconds - ioskit::RunLoop::Main().Now(),
                                                  [] { ioskit::RunLoop::Main().Quit(); });
    if (!commandLine.moviePath.empty())
    {
        MovieRequest movie = ParseMovieRequest(commandLine.moviePath);
        movie.location = MovieLocation(movie.location);
        StartMovieWhenEngineRuns(movie);
    }
    if (!commandLine.webPage.empty())
    {
        WebPageRequest page;
        ParseWebPageRequest(commandLine.webPage, page);
        OpenWebPageWhenAsked(page);
    }
    StartPushService(commandLine.push, commandLine.runOptions);
    if (!commandLine.storeKitPath.empty())
    {
        const std::string problem = ioskit::StoreKit::Shared().LoadStoreFile(commandLine.storeKitPath);
        if (!problem.empty())
        {
            std::fprintf(stderr, "tavix-player: the store file %s cannot be used: %s\n",
                         commandLine.storeKitPath.c_str(), problem.c_str());
            return 2;
        }
    }
    if (!ConfigureGameCenterServices(commandLine.gameServicesPath))
    {
        std::fprintf(stderr, "tavix-player: the game services file %s cannot be used\n",
                     commandLine.gameServicesPath.c_str());
        return 2;
    }
    // The game services' screens go over the application's root view controller.
    SetGameCenterRootViewController([]() -> ioskit::ViewController* {
        const AppControllerFacts& facts = GetAppControllerFacts();
        return facts.rootViewController != nullptr ? facts.rootViewController() : nullptr;
    });
    std::vector<char*>& engineArguments = commandLine.engineArguments;
    engineArguments.push_back(nullptr);
    const int status =
        TavixMain(static_cast<int>(engineArguments.size()) - 1, engineArguments.data(), commandLine.runOptions);
    window.reset();
    ioskit::SetTouchScriptRecorder(nullptr);
    return status == 0 && s_ScreenshotFailed ? 1 : status;
}
