// ScreenshotCapture: the pending request, the read-back of the frame and the PNG writer thread.
#include "gfx/ScreenshotCapture.h"

#include "core/ImageBlitter.h"
#include "core/ImagePNG.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "core/Thread.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// C strings from malloc, freed once taken.
char* s_ScreenshotPath = nullptr;
int32_t s_ScreenshotSuperSize = 0;
Thread s_ScreenshotWriter;

struct ScreenshotJob
{
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // bottom row first, as read back
};

// The frame as RGB24 (alpha dropped), encoded and written whole.
bool ScreenshotWritePNG(const ScreenshotJob& job)
{
    const PixelImageView frame(job.width, job.height, job.width * 4, kTexFormatRGBA32,
                               const_cast<uint8_t*>(job.rgba.data()));
    PixelImage rgb(job.width, job.height, kTexFormatRGB24);
    rgb.View().BlitFrom(frame, kBlitCopy);
    return WriteImageAsPNGFile(rgb.View(), job.path);
}

void* ScreenshotWriterMain(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    if (!ScreenshotWritePNG(*job))
        ErrorString("Failed to store screen shot");
    delete job;
    return nullptr;
}
} // namespace

void RequestScreenshot(const char* path, int32_t superSize)
{
    std::free(s_ScreenshotPath);
    s_ScreenshotPath = path != nullptr ? strdup(path) : nullptr;
    s_ScreenshotSuperSize = superSize;
}

bool IsScreenshotPending()
{
    return s_ScreenshotPath != nullptr;
}

void CapturePendingScreenshot()
{
    if (s_ScreenshotPath == nullptr)
        return;
    // Super-sampling re-renders the cameras with shifted projections; without them the frame is taken at
    // screen size.
    ScreenshotJob* job = nullptr;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    RenderSurfaceBase* target = device != nullptr ? device->GetActiveColorSurface(0) : nullptr;
    if (target != nullptr && target->width > 0 && target->height > 0)
    {
        job = new ScreenshotJob{s_ScreenshotPath, target->width, target->height, {}};
        job->rgba.resize(static_cast<size_t>(job->width) * job->height * 4);
        if (!device->ReadbackPixels(GfxRectInt{0, 0, job->width, job->height}, job->rgba.data()))
        {
            delete job;
            job = nullptr;
        }
    }
    if (job != nullptr)
    {
        s_ScreenshotWriter.WaitForExit(true);
        s_ScreenshotWriter.Run(&ScreenshotWriterMain, job);
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    std::free(s_ScreenshotPath);
    s_ScreenshotPath = nullptr;
    s_ScreenshotSuperSize = 0;
}

void WaitForScreenshotWriter()
{
    s_ScreenshotWriter.WaitForExit(true);
}
