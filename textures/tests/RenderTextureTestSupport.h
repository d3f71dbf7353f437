// The fixture of the render-texture tests: a recording device with render-texture capabilities, back-buffer
// surfaces, stand-in camera queries and the log entries (text, mode, instance ID) written meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "tests/support/LogCapture.h"
#include "textures/tests/TextureTestSupport.h"

// Puts a recording device, a log hook and camera answers in place around each test, so that tests
// compare recorded calls and messages as plain text. SetUp builds on the base fixture: it installs
// the device and capabilities, then the hook and the camera queries, and TearDown takes these out
// again. The hook and the queries capture nothing, so what they share with the tests lives in
// static members that SetUp resets.
struct LoggedEntry
{
    std::string text; // without the trailing newline
    LogMode mode = 0;
    InstanceID instanceID = 0;
};

class RenderTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        console = std::make_unique<LogCapture>();
        UseDevice(RecordingGfxCapabilities{});
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.npotRenderTextureSupport = 2;
        caps.hasRenderToCubemap = true;
        for (bool& supported : caps.renderTextureFormatSupported)
            supported = true;
        s_Entries.clear();
        SetLogAfterPrintHook([](const std::string& text, int32_t, const char*, int32_t, LogMode mode,
                                InstanceID instanceID, int32_t) {
            // One trailing newline is dropped, so expected texts can be written without it. The
            // empty check comes first because back() on an empty string is undefined.
            std::string line = text;
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            s_Entries.push_back(LoggedEntry{line, mode, instanceID});
        });
        s_CameraWidth = 1024;
        s_CameraHeight = 768;
        s_HasCamera = true;
        RenderTextureCameraQueries queries;
        queries.currentCameraPixelSize = [](int32_t& outWidth, int32_t& outHeight) {
            outWidth = s_CameraWidth;
            outHeight = s_CameraHeight;
            return s_HasCamera;
        };
        queries.backBufferViewport = [](GfxRectInt& outRect) {
            outRect = GfxRectInt{0, 0, s_CameraWidth, s_CameraHeight};
            return true;
        };
        SetRenderTextureCameraQueries(queries);
    }
    void TearDown() override
    {
        // The pool goes while the device is still in place. The hook is removed before the base
        // tear-down, so messages from there are not recorded, while the capture ends last and
        // still covers them.
        DeleteTempRenderTexturePool();
        SetRenderTextureCameraQueries(RenderTextureCameraQueries());
        SetLogAfterPrintHook(nullptr);
        TextureTest::TearDown();
        console.reset();
    }

    // A new recording device with the capabilities, and back-buffer surfaces of 1024 x 768.
    void UseDevice(const RecordingGfxCapabilities& capabilities)
    {
        // Assigning the new device destroys the old one, so the global pointer is cleared first
        // and does not dangle in between.
        SetMainGfxDevice(nullptr);
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
        for (RenderSurfaceBase* surface : {&backColor, &backDepth})
        {
            surface->backBuffer = 1;
            surface->width = 1024;
            surface->height = 768;
        }
        backColor.colorSurface = 1;
        device->SetBackBufferColorSurface(&backColor);
        device->SetBackBufferDepthSurface(&backDepth);
        device->ClearCalls();
    }

    // A render texture as code makes one: run-time ID, sizes and formats, then its after-load step.
    static RenderTexture* NewRenderTexture(int32_t width, int32_t height, int32_t colorFormat = kRTFormatARGB32,
                                           int32_t depthFormat = kRTDepth24)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(colorFormat);
        texture->SetDepthFormat(depthFormat);
        // Runs last because it works from the fields set above. It raises a width of -5 to 1, for
        // example, so a test that wants a bad size sets it after this helper returns.
        texture->OnAfterLoad(4);
        return texture;
    }

    // Returns entries of any mode, warnings included, in the order logged since the last clear.
    std::vector<std::string> ErrorTexts() const
    {
        std::vector<std::string> texts;
        for (const LoggedEntry& entry : s_Entries)
            texts.push_back(entry.text);
        return texts;
    }

    std::unique_ptr<LogCapture> console; // keeps the expected errors off the test output
    RenderSurfaceBase backColor;
    RenderSurfaceBase backDepth;
    static inline std::vector<LoggedEntry> s_Entries;
    static inline int32_t s_CameraWidth = 0;
    static inline int32_t s_CameraHeight = 0;
    static inline bool s_HasCamera = false;
};
