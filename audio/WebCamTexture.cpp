// WebCamTexture: captures started, paused and stopped through the shell; frames bound behind the texture's ID.
#include "audio/WebCamTexture.h"

#include "audio/VideoCaptureCalls.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The one table for the whole process. Any entry may be null, so each use checks its entry first
// and falls back to a neutral result: no cameras, no controller, or an answer such as 0 or false.
VideoCaptureCalls s_Calls;

constexpr int32_t kRenderingAPIMetal = 4;

bool RenderingIsMetal()
{
    return s_Calls.selectedRenderingAPI != nullptr && s_Calls.selectedRenderingAPI() == kRenderingAPIMetal;
}

void AddListedDevice(void* userData, const char* name, bool frontFacing)
{
    // userData is the vector local to ListDevices, so the shell has to make its callbacks before
    // listDevices returns.
    auto& entries = *static_cast<std::vector<WebCamDeviceEntry>*>(userData);
    std::string unique = name != nullptr ? name : "";
    // Each clash appends the try number to the name built so far: N, N 1, N 1 2.
    for (int32_t attempt = 1;; ++attempt)
    {
        // The whole list is searched again for each new name, since a suffixed name may itself be
        // taken: with "Cam" and "Cam 1" listed, another "Cam" ends as "Cam 1 2".
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const WebCamDeviceEntry& entry) { return entry.name == unique; });
        if (!taken)
            break;
        unique += FormatString(" %d", attempt);
    }
    // Entries stay in the shell's order, because FindDevice returns a position in this list and
    // StartCapture passes it to create as the device index.
    entries.push_back(WebCamDeviceEntry{unique, frontFacing});
}
} // namespace

void SetVideoCaptureCalls(const VideoCaptureCalls& calls)
{
    s_Calls = calls;
}

const VideoCaptureCalls& GetVideoCaptureCalls()
{
    return s_Calls;
}

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    // Stop ends the shell's capture while the record still exists, and leaves m_Capture null, so
    // the delete below then does nothing.
    if (m_IsCapturing)
        Stop();
    delete m_Capture;
    m_Capture = nullptr;
}

void WebCamTexture::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::WebCamTexture, sizeof(WebCamTexture), &ProduceObject<WebCamTexture>);
}

template <class TransferFunction>
void WebCamTexture::Transfer(TransferFunction& transfer)
{
    // Only the base class's fields are transferred. The device name and the requested size and
    // rate are not stored with the texture.
    BaseVideoTexture::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(WebCamTexture)

std::vector<WebCamDeviceEntry> WebCamTexture::ListDevices()
{
    std::vector<WebCamDeviceEntry> entries;
    if (s_Calls.listDevices != nullptr)
        s_Calls.listDevices(&entries, &AddListedDevice);
    return entries;
}

// Compares with the names as ListDevices made them unique, so at most one entry matches. The list
// is fetched anew here, so an index is good only while the set of cameras stays the same.
int32_t WebCamTexture::FindDevice(const std::string& name)
{
    const std::vector<WebCamDeviceEntry> entries = ListDevices();
    if (!name.empty())
    {
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (entries[i].name == name)
                return static_cast<int32_t>(i);
        }
        ErrorString(("Cannot find webcam device " + name + ".").c_str());
        return -1;
    }
    if (entries.empty())
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    return 0;
}

// Makes a fresh record and asks the shell for a controller; m_IsCapturing ends up true only if
// there is one. Play calls this only while nothing is captured, so a record replaced here owns no
// live controller. If no device is found, it returns before allocating anything.
void WebCamTexture::StartCapture()
{
    SetReadable(false);
    const int32_t device = FindDevice(m_DeviceName);
    if (device == -1)
        return;
    auto* record = new WebCamCaptureRecord();
    // Truncated towards zero; rates outside the integer range become 0 (the device's choice).
    const float fps = std::trunc(m_RequestedFPS);
    // The upper test is strict because float(INT32_MAX) rounds up to 2147483648, which no longer
    // fits; the lower bound is exact and may be equal. So 29.97 gives 29, while NaN, infinity and
    // 3e9 give 0.
    const int32_t wholeFPS = std::isfinite(fps) && fps >= float(std::numeric_limits<int32_t>::min()) &&
                                     fps < float(std::numeric_limits<int32_t>::max())
                                 ? static_cast<int32_t>(fps)
                                 : 0;
    // The record has to exist before this call, as its address is the user data that comes back to
    // OnCaptureFrame.
    record->controller =
        s_Calls.create != nullptr ? s_Calls.create(device, m_RequestedWidth, m_RequestedHeight, wholeFPS, record) : nullptr;
    record->textureID = textureID;
    if (RenderingIsMetal() && s_Calls.createPlaceholderTexture != nullptr)
        s_Calls.createPlaceholderTexture(textureID.value);
    delete m_Capture;
    m_Capture = record;
    m_IsCapturing = record->controller != nullptr;
    // With m_IsCapturing false, Stop reaches the second branch of StopCapture, which frees the
    // record without calling destroy.
    if (!m_IsCapturing)
        Stop();
}

void WebCamTexture::Play()
{
    // A paused capture still counts as capturing, so Play after Pause starts the same controller
    // again, while Play after Stop makes a new one.
    if (!m_IsCapturing)
        StartCapture();
    if (m_IsCapturing && s_Calls.start != nullptr)
        s_Calls.start(m_Capture->controller);
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_IsCapturing && s_Calls.pause != nullptr)
        s_Calls.pause(m_Capture->controller);
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    StopCapture();
    BaseVideoTexture::Stop();
}

// Either branch leaves m_Capture null and m_IsCapturing false, so a second call in a row does
// nothing.
void WebCamTexture::StopCapture()
{
    if (m_IsCapturing)
    {
        // The controller goes before the record: it was given the record's address, and a frame
        // delivered after the delete would write to freed memory.
        if (s_Calls.destroy != nullptr)
            s_Calls.destroy(m_Capture->controller);
        delete m_Capture;
        m_Capture = nullptr;
        m_IsCapturing = false;
        ReleaseVideoMemory();
    }
    else if (m_Capture != nullptr)
    {
        // A record whose capture could not be created holds no controller.
        delete m_Capture;
        m_Capture = nullptr;
    }
}

int32_t WebCamTexture::GetVideoRotationAngle() const
{
    return m_IsCapturing && s_Calls.rotationDeg != nullptr ? s_Calls.rotationDeg(m_Capture->controller) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return m_IsCapturing && s_Calls.isFlipped != nullptr ? s_Calls.isFlipped(m_Capture->controller) : false;
}

// Turning readability on is allowed whenever the texture is not playing. Turning it off also needs
// texture cache support, and a missing isTextureCacheSupported entry counts as none.
bool WebCamTexture::CanSetReadable(bool readable) const
{
    if (IsPlaying())
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    if (readable)
        return true;
    if (s_Calls.isTextureCacheSupported != nullptr && s_Calls.isTextureCacheSupported())
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

void WebCamTexture::OnCaptureFrame(uintptr_t nativeTexture, void* userData)
{
    auto* record = static_cast<WebCamCaptureRecord*>(userData);
    if (record == nullptr)
        return;
    record->nativeTexture = nativeTexture;
    record->newFrame = true;
    // Makes the next GetImageBuffer read this frame instead of returning the pixels of the
    // previous one.
    record->pixelsRead = false;
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->RegisterNativeTexture(record->textureID, nativeTexture);
}

void WebCamTexture::UpdateFrame()
{
    // newFrame is a flag, not a count: several camera frames between two updates give one update,
    // with the latest texture bound.
    if (!m_IsCapturing || !m_Capture->newFrame)
        return;
    int32_t width = 0;
    int32_t height = 0;
    if (s_Calls.frameSize != nullptr)
        s_Calls.frameSize(m_Capture->controller, &width, &height);
    SetVideoSize(width, height);
    // Filled in here only while still unset; a later change of frame size reaches these fields
    // through GetImageBuffer.
    if (m_DataWidth == 0 || m_DataHeight == 0)
        SetDataAndPaddedSize(width, height);
    if (!RenderingIsMetal())
    {
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        {
            device->SetTexture(2, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
            device->SetTextureParams(textureID, 2, 1, 1, 1, false);
        }
    }
    SetDidUpdateThisFrame(true);
    m_Capture->newFrame = false;
}

// Reads the pixels back at most once per camera frame: pixelsRead marks the buffer as current
// until OnCaptureFrame clears it.
uint32_t* WebCamTexture::GetImageBuffer()
{
    if (!m_IsCapturing)
        return BaseVideoTexture::GetImageBuffer();
    if (m_Capture->pixelsRead)
        return BaseVideoTexture::GetImageBuffer();
    int32_t width = 0;
    int32_t height = 0;
    if (s_Calls.frameSize != nullptr)
        s_Calls.frameSize(m_Capture->controller, &width, &height);
    SetVideoSize(width, height);
    // pixelsRead stays false on this path, so a later call asks for the size again.
    if (width <= 0 || height <= 0)
        return BaseVideoTexture::GetImageBuffer();
    uint32_t* buffer = BaseVideoTexture::GetImageBuffer();
    // The buffer is kept from frame to frame while the size matches and is replaced only when it
    // is absent or the size has changed.
    if (buffer == nullptr || m_PaddedWidth != width || m_PaddedHeight != height)
    {
        SetDataAndPaddedSize(width, height);
        ReleaseVideoMemory();
        // Widened before multiplying, so a large frame does not overflow 32-bit arithmetic; 640 x
        // 480 gives 1228800 bytes.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        buffer = static_cast<uint32_t*>(TAVIX_MALLOC(kMemTexture, bytes));
        // Both pointers are the same because this buffer has no extra row in front of the image.
        AdoptImageBuffer(buffer, buffer);
        // The null was adopted and pixelsRead is still false, so the next call tries the
        // allocation again.
        if (buffer == nullptr)
            return nullptr;
    }
    if (s_Calls.readToMemory != nullptr)
        s_Calls.readToMemory(m_Capture->controller, buffer, width, height);
    m_Capture->pixelsRead = true;
    return buffer;
}
