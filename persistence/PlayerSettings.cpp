// PlayerSettings: the project's player options: names, bundle identifier, screen, orientation and rendering
// options and the per-platform switches stored beside them.
#include "persistence/PlayerSettings.h"

#include <algorithm>

#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kPlayerSettingsStoredVersion = 3;
}

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Ratios[1], "4:3");
    transfer.Transfer(m_Ratios[2], "5:4");
    transfer.Transfer(m_Ratios[3], "16:10");
    transfer.Transfer(m_Ratios[4], "16:9");
    transfer.Transfer(m_Ratios[0], "Others");
    transfer.Align();
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kPlayerSettingsStoredVersion);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetGlesGraphics);
    TRANSFER(targetIOSGraphics);
    if (targetIOSGraphics == 9000)
        targetIOSGraphics = 4;
    TRANSFER(targetResolution);
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    TRANSFER(productName);
    TRANSFER(defaultCursor);
    transfer.Transfer(cursorHotspot, "cursorHotspot", kMetaMathValueType);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_MobileRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    TRANSFER(m_UseDX11);
    TRANSFER(m_Stereoscopic3D);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(enableHWStatistics);
    TRANSFER(usePlayerLog);
    TRANSFER(stripPhysics);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    TRANSFER(reservedFlag);
    TRANSFER(gpuSkinning);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    TRANSFER(visibleInBackground);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(d3d9FullscreenMode);
    TRANSFER(d3d11ForceExclusiveMode);
    transfer.Align();
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(videoMemoryForVertexBuffers);
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(iPhoneBundleIdentifier);
    TRANSFER(metroEnableIndependentInputSource);
    TRANSFER(metroEnableLowLatencyPresentationAPI);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

namespace
{
CursorRecord gCursorRecord;
bool (*gPlayerSettingsGraphicsQuery)() = nullptr;

void PlayerSettingsHandOverCursor(const PlayerSettings& settings)
{
    gCursorRecord.hotspot = settings.cursorHotspot;
    if (Object* texture = ResolveObjectRef(settings.defaultCursor.GetInstanceID()))
    {
        gCursorRecord.defaultCursor = texture->GetInstanceID();
        gCursorRecord.currentCursor = texture->GetInstanceID();
        gCursorRecord.changed = true;
    }
}
} // namespace

const CursorRecord& GetCursorRecord()
{
    return gCursorRecord;
}

void ResetCursorRecord()
{
    gCursorRecord = CursorRecord{};
}

void SetPlayerSettingsGraphicsQuery(bool (*isGfxDevicePresent)())
{
    gPlayerSettingsGraphicsQuery = isGfxDevicePresent;
}

void PlayerSettings::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if ((mode == 1 || mode == 2) && gPlayerSettingsGraphicsQuery != nullptr && gPlayerSettingsGraphicsQuery())
        PlayerSettingsHandOverCursor(*this);
}

void PlayerSettings::InitializeClassWithGraphics()
{
    if (const PlayerSettings* settings = FindPlayerSettings())
        PlayerSettingsHandOverCursor(*settings);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::IsAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

ColorSpace PlayerSettings::GetDesiredColorSpace() const
{
    return SupportsSRGBReadWrite() ? static_cast<ColorSpace>(m_ActiveColorSpace) : kGammaColorSpace;
}

void PlayerSettings::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::PlayerSettings, sizeof(PlayerSettings), &ProduceObject<PlayerSettings>);
}

void PlayerSettings::InitializeClass()
{
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

PlayerSettings* FindPlayerSettings()
{
    return static_cast<PlayerSettings*>(GetManagerContext().GetManager(kPlayerSettingsSlot));
}

PlayerSettings& GetPlayerSettings()
{
    return *FindPlayerSettings();
}

bool PlayerSettingsColorSpaceSource(ColorSpace& outColorSpace)
{
    const PlayerSettings* settings = FindPlayerSettings();
    if (settings == nullptr)
        return false;
    outColorSpace = static_cast<ColorSpace>(settings->m_ActiveColorSpace);
    return true;
}
