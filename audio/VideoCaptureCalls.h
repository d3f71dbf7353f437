// VideoCaptureCalls: what web-cam textures need of the shell, which sits above the audio module: its camera
// capture functions and two facts. The executable's one registration place sets them before the engine starts.
#pragma once

#include <cstdint>

struct VideoCaptureCalls
{
    void (*listDevices)(void* userData, void (*callback)(void* userData, const char* name, bool frontFacing)) = nullptr;
    // A capture controller, or null when the capture cannot be made.
    void* (*create)(int32_t deviceIndex, int32_t width, int32_t height, int32_t fps, void* userData) = nullptr;
    void (*start)(void* capture) = nullptr;
    void (*pause)(void* capture) = nullptr;
    void (*destroy)(void* capture) = nullptr;
    void (*frameSize)(void* capture, int32_t* outWidth, int32_t* outHeight) = nullptr;
    // BGRA rows, bottom row first, width x 4 bytes each.
    void (*readToMemory)(void* capture, void* destination, int32_t width, int32_t height) = nullptr;
    int32_t (*rotationDeg)(void* capture) = nullptr;
    bool (*isFlipped)(void* capture) = nullptr;
    // 4 is Metal.
    int32_t (*selectedRenderingAPI)() = nullptr;
    bool (*isTextureCacheSupported)() = nullptr;
    // Metal: the device's stand-in texture for the texture ID until the camera's frames arrive.
    void (*createPlaceholderTexture)(uint32_t textureID) = nullptr;
};

void SetVideoCaptureCalls(const VideoCaptureCalls& calls);
const VideoCaptureCalls& GetVideoCaptureCalls();
