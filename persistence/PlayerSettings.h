// PlayerSettings: the project's player options: names, bundle identifier, screen, orientation and rendering
// options and the per-platform switches stored beside them.
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorSpace.h"
#include "core/Vector2.h"
#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

// The five aspect-ratio switches; in memory index 0 is "Others", 1 "4:3", 2 "5:4", 3 "16:10", 4 "16:9".
struct AspectRatios
{
    bool m_Ratios[5] = {true, true, true, true, true};

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The cursor texture's class belongs to the texture layer; a reference to it needs only the ID and its name.
struct CursorTexture2D
{
    static constexpr int32_t kClassID = ClassIDs::Texture2D;
};

class PlayerSettings : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::PlayerSettings;

    PlayerSettings(MemoryLabel label, ObjectCreationMode mode);
    int32_t GetClassID() const override { return ClassIDs::PlayerSettings; }

    // Every pass converts two legacy values right after their field: targetIOSGraphics 9000 becomes 4,
    // targetResolution 2 becomes 0 and 1 becomes 6. The writer stores the value before the conversion.
    DECLARE_OBJECT_SERIALIZE()
    // Modes 1 and 2 with a graphics device: the default cursor and its hotspot go to the cursor record.
    void OnAfterLoad(int32_t mode) override;
    // m_RenderingPath into 0..2, m_ActiveColorSpace into 0..1.
    void CheckConsistency() override;

    // Orientations 0 to 3 (portrait, upside down, landscape right, landscape left); any other reports
    // "orientation out of range" and gives false.
    bool IsAutorotationAllowed(int32_t orientation) const;
    // The stored colour space when the device reads and writes sRGB, else gamma.
    ColorSpace GetDesiredColorSpace() const;
    int32_t GetMobileRenderingPath() const { return m_MobileRenderingPath; }

    static void RegisterClass();
    // The legacy names of the web screen size fields.
    static void InitializeClass();
    // Once graphics start: the cursor of settings already loaded goes to the cursor record.
    static void InitializeClassWithGraphics();

    // Stored fields, in stored order.
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    int32_t targetGlesGraphics = 1;
    int32_t targetIOSGraphics = -1;      // the rendering interface the shell chooses
    int32_t targetResolution = 0;
    int32_t accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    PPtr<CursorTexture2D> defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;         // 0..2
    int32_t m_MobileRenderingPath = 1;
    int32_t m_ActiveColorSpace = 0;      // 0 gamma, 1 linear
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;        // stored as "Override IPod Music"
    bool prepareIOSForRecording = false;   // stored as "Prepare IOS For Recording"
    bool enableHWStatistics = true;        // the one-time hardware report is sent only when set
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool reservedFlag = false;             // read and not used
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int32_t videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
};

// The process-wide cursor the player settings hand over; nothing reads it back yet.
struct CursorRecord
{
    InstanceID defaultCursor = 0;   // the texture's ID; 0 while none was handed over
    InstanceID currentCursor = 0;
    Vector2f hotspot{0.0f, 0.0f};
    bool changed = false;           // a texture was handed over since the record was last reset
};
const CursorRecord& GetCursorRecord();
void ResetCursorRecord();

// Whether a graphics device exists, asked by the after-load step; installed by the player. Unset, no device exists.
void SetPlayerSettingsGraphicsQuery(bool (*isGfxDevicePresent)());

// The manager in slot 0: FindPlayerSettings answers null while there is none, GetPlayerSettings expects it.
PlayerSettings* FindPlayerSettings();
PlayerSettings& GetPlayerSettings();

// The colour-space query's player-settings source (core/ColorSpace.h): false while no settings exist.
bool PlayerSettingsColorSpaceSource(ColorSpace& outColorSpace);
