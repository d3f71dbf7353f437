// WebCamTexture: a video texture whose pictures come from a device camera through the shell's capture. Each frame
// is the shell's native texture bound behind this texture's ID; the pixels are read back only when asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/BaseVideoTexture.h"

// Shared with the shell, which gets its address as the capture's user data and hands it back with every frame.
struct WebCamCaptureRecord
{
    void* controller = nullptr;
    uintptr_t nativeTexture = 0;
    GpuTextureId textureID;
    bool newFrame = false;
    bool pixelsRead = false;
};

// One camera as the device list shows it: its unique name and whether it faces the user.
struct WebCamDeviceEntry
{
    std::string name;
    bool frontFacing = false;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;

    void SetDevice(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDevice() const { return m_DeviceName; }
    void SetRequestedWidth(int32_t width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int32_t height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }

protected:
    std::string m_DeviceName;
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
};

class WebCamTexture final : public BaseWebCamTexture
{
public:
    static constexpr int32_t kClassID = ClassIDs::WebCamTexture;

    WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTexture() override;
    static void RegisterClass();
    int32_t GetClassID() const override { return ClassIDs::WebCamTexture; }
    DECLARE_OBJECT_SERIALIZE()

    uint32_t* GetImageBuffer() override;
    void UpdateFrame() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int32_t GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int32_t GetBufferFormat() const override { return 14; }
    bool CanSetReadable(bool readable) const override;
    bool IsCapturing() const { return m_IsCapturing; }

    // The shell's entry for every camera frame, on the main thread.
    static void OnCaptureFrame(uintptr_t nativeTexture, void* record);
    // The cameras with unique names ("N", "N 1", "N 1 2" for three named N), built afresh for every call.
    static std::vector<WebCamDeviceEntry> ListDevices();
    // The index of the named camera (the first for an empty name), or -1 with the error logged.
    static int32_t FindDevice(const std::string& name);

private:
    void StartCapture();
    void StopCapture();

    bool m_IsCapturing = false;
    WebCamCaptureRecord* m_Capture = nullptr;
};
